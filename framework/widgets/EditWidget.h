#pragma once

#include "framework/widgets/Widget.h"

#include <memory>
#include <string>
#include <vector>

namespace Zorva {

class EditListener;
class Font;

// A one-line text field: a cursor and a selection (the characters between anchor and
// cursor), horizontal scrolling, a one-step undo that a second undo takes back, clipboard
// copy, cut and paste through the application, an optional password character shown
// (and copied) in place of every character, and limits on the number of characters and
// on the text's width. Keys arrive through the keyboard focus; a click gives it the focus.
//
// Colours: 0 background, 1 outline, 2 text, 3 selection and caret, 4 selected text.
class EditWidget : public Widget {
public:
    // A font and a pixel width the text must fit in; a width of 0 or less means the
    // field's maximum width.
    struct WidthLimit {
        std::unique_ptr<Font> mFont;
        int32_t mWidth;
    };

    int32_t mId;
    std::string mText;
    std::string mDisplayText;    // the mask shown for a password field
    std::unique_ptr<Font> mFont; // made on first use when none was set
    std::vector<WidthLimit> mWidthLimits;
    EditListener* mEditListener;
    bool mCaretVisible = false; // the caret's blink phase
    bool mWordSelecting = false; // between the press and the release of a double click
    int32_t mCursor = 0;
    int32_t mAnchor = -1; // where the selection began; -1 without one
    int32_t mBlinkCounter = 0;
    int32_t mBlinkDelay = 40; // update ticks per caret phase
    int32_t mFirstVisible = 0;
    int32_t mMaxChars = -1; // -1: no limit
    int32_t mMaxWidth = -1; // pixels; -1: no limit
    char mPasswordChar = 0; // 0: plain text
    std::string mUndoText;
    int32_t mUndoCursor = 0;
    int32_t mUndoAnchor = 0;
    int32_t mLastEditPos = 0; // where the last edit was, so a run of edits is one undo step

    EditWidget(int id, EditListener* listener);
    ~EditWidget() override;

    // One key (code, character 0) or one character (code 0): the whole editing engine.
    virtual void HandleKey(int key, char character);
    virtual void SelectWord();
    // Keeps a copy of the font; a limit font is kept as a width limit of the maximum width.
    virtual void SetFont(Font* font, Font* limitFont = nullptr);
    // Selects the whole new text.
    virtual void SetText(const std::string& text, bool showFromStart = true);
    virtual bool IsWordChar(char character);
    // The cursor position nearest to x (own coordinates).
    virtual int CharIndexAt(int x, int y);
    virtual void ScrollToCursor(bool bigSteps);

    void AddWidthLimit(Font* font, int width);
    void ClearWidthLimits();
    // The text as shown: the mask of a password field.
    const std::string& GetDisplayText();
    void TrimToWidth();
    // The system caret of a tablet: nothing on this platform.
    void UpdateCaretPos() {}

    void Update() override;
    void Draw(Graphics* g) override;
    void MarkDirty() override;
    void Resize(int x, int y, int width, int height) override;
    bool AcceptsFocus() override { return true; }
    void GotFocus() override;
    void LostFocus() override;
    void KeyChar(char character) override;
    void KeyDown(int key) override;
    using Widget::MouseDown;
    using Widget::MouseUp;
    void MouseDown(int x, int y, int button, int clickCount) override;
    void MouseUp(int x, int y, int button, int clickCount) override;
    void MouseDrag(int x, int y) override;
    void MouseEnter() override;
    void MouseLeave() override;

private:
    // The field's font, made on first use: keys may arrive before the first draw.
    Font* EditFont();
    bool HasSelection() const { return mAnchor != -1 && mAnchor != mCursor; }
    // The width of the first count characters of the shown text.
    int ShownWidth(int count);
    bool KeyHeld(int key) const;
    bool ExtendedCharsAllowed() const;
    // Replaces the selection (or nothing, at the cursor) with text; the cursor goes to
    // the start of the replaced part and the anchor is cleared.
    void ReplaceSelection(const std::string& text);
};

} // namespace Zorva
