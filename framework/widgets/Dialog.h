#pragma once

#include "framework/widgets/ButtonListener.h"
#include "framework/widgets/Widget.h"

#include <memory>
#include <string>

namespace Zorva {

class DialogButton;
class DialogListener;
class Font;
class Image;

// The framework's message box and the base of modal windows: a header line, a wrapped
// body, a footer line and up to two buttons, drawn from a stretchable frame image or as
// a framed rectangle with a shadow, and dragged by the mouse. Button presses and releases
// go to the dialog listener (the application by default) as (dialog id, button id); a
// release also records the button as the result. Dialogs are added and killed through
// the application's registry.
//
// Colours: 0 header, 1 body, 2 footer, 3 button label, 4 button label under the mouse,
// 5 frame fill, 6 frame outline.
class Dialog : public Widget, public ButtonListener {
public:
    static constexpr int kYesButton = 1000; // yes, OK or the one button
    static constexpr int kNoButton = 1001;  // no or cancel
    static constexpr int kNoResult = 2147483647;

    DialogListener* mDialogListener; // the application when there is one
    Image* mComponentImage;          // the frame image, not owned; none: the drawn frame
    std::unique_ptr<DialogButton> mYesButton;
    std::unique_ptr<DialogButton> mNoButton;
    std::string mDialogHeader;
    std::string mDialogFooter;
    std::string mDialogLines; // the body
    int32_t mButtonMode;
    std::unique_ptr<Font> mHeaderFont;
    std::unique_ptr<Font> mLinesFont;
    int32_t mTextAlign = 0;         // justification of the body
    int32_t mLineSpacingOffset = 0; // added to the body font's line spacing
    int32_t mButtonHeight;
    // Where the frame lies within the widget.
    int32_t mBackgroundInsetLeft = 0;
    int32_t mBackgroundInsetTop = 0;
    int32_t mBackgroundInsetRight = 0;
    int32_t mBackgroundInsetBottom = 0;
    // Margins of text and buttons within the frame.
    int32_t mContentInsetLeft = 24;
    int32_t mContentInsetTop = 24;
    int32_t mContentInsetRight = 24;
    int32_t mContentInsetBottom = 24;
    int32_t mSpaceAfterHeader = 10;
    bool mDragging = false;
    int32_t mDragMouseX = 0; // the point of the dialog held by the mouse
    int32_t mDragMouseY = 0;
    int32_t mId;
    bool mIsModal;
    int32_t mResult = kNoResult;
    int32_t mButtonHorzSpacing = 8;
    int32_t mButtonSidePadding = 0;

    Dialog(Image* componentImage, Image* buttonComponentImage, int id, bool isModal, const std::string& header,
           const std::string& lines, const std::string& footer, int buttonMode);
    ~Dialog() override;

    // The fonts are copied.
    virtual void SetButtonFont(Font* font);
    virtual void SetTitleFont(Font* font);
    virtual void SetBodyFont(Font* font);
    // The height that shows everything at that width.
    virtual int GetPreferredHeight(int width);
    virtual bool IsModal();
    // Runs main-loop steps until a button sets the result, the dialog leaves the tree or
    // the loop ends; kills the dialog afterwards when asked. Returns the result.
    virtual int RunUntilResult(bool autoKill);

    void OnReordered() override;
    void SetColor(int index, const Color& color) override;
    void Resize(int x, int y, int width, int height) override;
    void Draw(Graphics* g) override;
    using Widget::MouseDown;
    using Widget::MouseUp;
    void MouseDown(int x, int y, int button, int clickCount) override;
    void MouseUp(int x, int y, int button, int clickCount) override;
    void MouseDrag(int x, int y) override;

    using ButtonListener::OnButtonPress;
    void OnButtonPress(int id) override;
    void OnButtonRelease(int id) override;

    // Makes the header and body fonts that were not set.
    void CreateDefaultFonts();

private:
    // Told by the destructor, so that a RunUntilResult whose loop step deleted the dialog
    // notices it and does not touch the dialog again.
    struct DeathNotice {
        bool destroyed = false;
        int32_t result = kNoResult;
    };
    std::shared_ptr<DeathNotice> mDeathNotice;
};

} // namespace Zorva
