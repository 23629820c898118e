#pragma once

#include "framework/files/Rect.h"
#include "framework/widgets/Widget.h"

#include <memory>
#include <string>

namespace Zorva {

class ButtonListener;
class Font;
class Image;

// The push button. It reports press, release (a click that ends over the button), hold,
// enter, leave and mouse movement to its listener by id. Without images it draws a bevel;
// with them each state is an image of its own or a cel (a rectangle of the button image).
// The over look can fade in and out by a speed per update tick.
//
// Colours: 0 label, 1 label under the mouse or pressed, 2 dark edge, 3 light edge,
// 4 inner shade, 5 face.
class ButtonWidget : public Widget {
public:
    int32_t mId;
    std::string mLabel;
    int32_t mLabelJustify = 0; // 0 centred, 1 right, anything else left
    int32_t mLabelOffsetX = 0;
    int32_t mLabelOffsetY = 0;
    int32_t mPressedOffsetX = 1; // added to the label position while the button looks pressed
    int32_t mPressedOffsetY = 1;
    std::unique_ptr<Font> mFont; // made on the first draw when there is a label
    Image* mButtonImage = nullptr; // the images are not owned
    Image* mOverImage = nullptr;
    Image* mDownImage = nullptr;
    Image* mDisabledImage = nullptr;
    Rect mNormalRect; // cels of the button image; a width of 0 means none
    Rect mOverRect;
    Rect mDownRect;
    Rect mDisabledRect;
    bool mInverted = false; // the pressed and released looks swapped
    bool mNoDraw = false;
    bool mNoFrame = false; // only the label, no bevel
    ButtonListener* mButtonListener;
    double mOverAlpha = 0.0;     // strength of the over look drawn over the normal one, 0 to 1
    double mFadeOutSpeed = 0.0;  // per update tick while the mouse is away
    double mFadeInSpeed = 0.0;   // per update tick while the mouse is over the button

    ButtonWidget(int id, ButtonListener* listener);
    ~ButtonWidget() override;

    // The cel of the button image when the cel has a width, else the image whole.
    virtual void DrawStateImage(Graphics* g, Image* image, const Rect& cel, int x, int y);
    // Keeps a copy of the font.
    virtual void SetFont(Font* font);
    // Held down with the mouse over it, and enabled.
    virtual bool IsPressed();

    using Widget::MouseDown;
    using Widget::MouseUp;
    void Update() override;
    void Draw(Graphics* g) override;
    void SetDisabled(bool disabled) override;
    void MouseEnter() override;
    void MouseLeave() override;
    void MouseMove(int x, int y) override;
    void MouseDown(int x, int y, int button, int clickCount) override;
    void MouseUp(int x, int y, int button, int clickCount) override;

protected:
    bool HasNormalState() const { return mButtonImage != nullptr || mNormalRect.mWidth != 0; }
    bool HasOverState() const { return mOverImage != nullptr || mOverRect.mWidth != 0; }
    bool HasDownState() const { return mDownImage != nullptr || mDownRect.mWidth != 0; }
    bool HasDisabledState() const { return mDisabledImage != nullptr || mDisabledRect.mWidth != 0; }
    // The label font, made on first use when there is a label.
    Font* LabelFont(int pointSize, int charSet);
};

} // namespace Zorva
