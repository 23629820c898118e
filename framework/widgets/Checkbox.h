#pragma once

#include "framework/files/Color.h"
#include "framework/files/Rect.h"
#include "framework/widgets/Widget.h"

namespace Zorva {

class CheckboxListener;
class Image;

// A two-state control that flips on a press of any mouse button and reports the new
// state by id. Drawn from a checked and an unchecked image, from two cels of the
// unchecked image, or, without images, as a framed square with a cross when checked.
class Checkbox : public Widget {
public:
    CheckboxListener* mListener; // may be null
    int32_t mId;
    bool mChecked = false;
    Image* mUncheckedImage; // images are not owned
    Image* mCheckedImage;
    Rect mCheckedRect;   // with a width, both states are cels of the unchecked image
    Rect mUncheckedRect;
    Color mOutlineColor = Color(255, 255, 255, 255);
    Color mInsideColor = Color(80, 80, 80, 255);
    Color mCheckColor = Color(255, 255, 0, 255);

    Checkbox(Image* uncheckedImage, Image* checkedImage, int id, CheckboxListener* listener);

    // Tells the listener only when notify is set.
    virtual void SetChecked(bool checked, bool notify = true);
    virtual bool IsChecked();

    using Widget::MouseDown;
    void Draw(Graphics* g) override;
    void MouseDown(int x, int y, int button, int clickCount) override;
};

} // namespace Zorva
