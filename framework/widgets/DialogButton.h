#pragma once

#include "framework/widgets/ButtonWidget.h"

namespace Zorva {

// A button drawn from one stretchable frame image (a nine-part box), or from cels of it
// for each state; without a frame image it draws as a ButtonWidget. The whole drawing
// moves by the pressed shift while the button is pressed. The label is white by default.
class DialogButton : public ButtonWidget {
public:
    Image* mComponentImage; // the frame image, not owned
    int32_t mTranslateX = 1; // pressed shift
    int32_t mTranslateY = 1;
    int32_t mTextOffsetX = 0;
    int32_t mTextOffsetY = 0;

    DialogButton(Image* componentImage, int id, ButtonListener* listener);

    void Draw(Graphics* g) override;
};

} // namespace Zorva
