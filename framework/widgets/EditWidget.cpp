/*
 * Implements a one-line edit field whose editing runs through HandleKey, fed by KeyChar
 * (characters, key 0) and KeyDown (key codes, character 0). HandleKey first snapshots the text,
 * cursor and anchor, then applies one edit or move. It then cuts the text to the character and
 * width limits, clamps and scrolls the cursor, and asks the listener's AcceptText. On a no the
 * snapshot is restored; on a yes it may become the single undo step. Mouse handlers set the cursor
 * and anchor through CharIndexAt and SelectWord. Measuring, copying and word movement use the
 * shown (possibly masked) text, while edits change mText.
 */
#include "framework/widgets/EditWidget.h"

#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/widgets/EditListener.h"
#include "framework/widgets/WidgetFonts.h"
#include "framework/widgets/WidgetHost.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/window/VirtualKeys.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace Zorva {

namespace {

// Virtual keys and the control characters of the edit keys.
constexpr uint8_t kCopyChar = 3;   // Ctrl+C
constexpr uint8_t kPasteChar = 22; // Ctrl+V
constexpr uint8_t kCutChar = 24;   // Ctrl+X
constexpr uint8_t kUndoChar = 26;  // Ctrl+Z

// Falls back to the global host when the manager has no application; callers still check the
// result for null.
WidgetHost* AppOf(WidgetManager* manager)
{
    return manager != nullptr && manager->mApp != nullptr ? manager->mApp : GetWidgetHost();
}

// Gives sizes as int so they compare and clamp directly against the int cursor and anchor.
int Length(const std::string& text)
{
    return int(text.size());
}

} // namespace

// Colours 0 to 4 are set as described for the class: white background, black outline, text and
// selection, white selected text.
EditWidget::EditWidget(int id, EditListener* listener) : mId(id), mEditListener(listener)
{
    const int colors[][3] = {{255, 255, 255}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {255, 255, 255}};
    SetColorsRGB(colors, 5);
}

EditWidget::~EditWidget() = default;

// Callers must handle a null result, since font creation may fail.
Font* EditWidget::EditFont()
{
    if (mFont == nullptr)
        mFont.reset(CreateWidgetFont("Arial Unicode MS", 10, 0));
    return mFont.get();
}

// Without a manager, Shift and Control always count as up.
bool EditWidget::KeyHeld(int key) const
{
    return mWidgetManager != nullptr && mWidgetManager->mKeyDown[key];
}

// Without an application, characters above 127 are allowed.
bool EditWidget::ExtendedCharsAllowed() const
{
    WidgetHost* app = AppOf(mWidgetManager);
    return app == nullptr || app->AllowsExtendedChars();
}

// The mask is rebuilt only when its length differs from the text's.
const std::string& EditWidget::GetDisplayText()
{
    if (mPasswordChar == 0)
        return mText;
    if (mDisplayText.size() != mText.size())
        mDisplayText.assign(mText.size(), mPasswordChar);
    return mDisplayText;
}

// Out-of-range counts are clamped, e.g. -1 measures nothing and a count past the end measures the
// whole shown text.
int EditWidget::ShownWidth(int count)
{
    Font* font = EditFont();
    if (font == nullptr)
        return 0;
    const std::string& shown = GetDisplayText();
    return font->StringWidth(shown.substr(0, size_t(std::clamp(count, 0, Length(shown)))));
}

// Only ASCII letters, digits and underscore count; bytes above 127 never do.
bool EditWidget::IsWordChar(char character)
{
    const auto c = uint8_t(character);
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// Any width limits added earlier are dropped. The limit font is stored with width -1, which
// TrimToWidth reads as mMaxWidth.
void EditWidget::SetFont(Font* font, Font* limitFont)
{
    mFont.reset(font != nullptr ? font->Duplicate() : nullptr);
    ClearWidthLimits();
    if (limitFont != nullptr)
        AddWidthLimit(limitFont, -1);
}

void EditWidget::AddWidthLimit(Font* font, int width)
{
    mWidthLimits.push_back({std::unique_ptr<Font>(font != nullptr ? font->Duplicate() : nullptr), width});
}

void EditWidget::ClearWidthLimits()
{
    mWidthLimits.clear();
}

// The cursor goes to the end and the anchor to 0, e.g. "abc" gets cursor 3 and anchor 0. Neither
// the limits nor the listener are applied here.
void EditWidget::SetText(const std::string& text, bool showFromStart)
{
    mText = text;
    mCursor = Length(mText);
    mAnchor = 0;
    if (showFromStart)
        mFirstVisible = 0;
    else
        ScrollToCursor(true);
    MarkDirty();
}

// When limits exist, each one trims in turn and the field's own font is ignored. A limit whose
// width and mMaxWidth are both 0 or less is skipped. Characters are removed from the end until the
// text fits.
void EditWidget::TrimToWidth()
{
    if (!mWidthLimits.empty()) {
        for (WidthLimit& limit : mWidthLimits) {
            const int width = limit.mWidth > 0 ? limit.mWidth : mMaxWidth;
            if (width <= 0 || limit.mFont == nullptr)
                continue;
            while (!mText.empty() && limit.mFont->StringWidth(mText) > width)
                mText.pop_back();
        }
        return;
    }
    Font* font = EditFont();
    if (mMaxWidth <= 0 || font == nullptr)
        return;
    while (!mText.empty() && font->StringWidth(mText) > mMaxWidth)
        mText.pop_back();
}

// For example, "hello" with cursor 1 and anchor 4, replaced by "X", becomes "hXo" with the cursor
// at 1. A cursor past the end is clamped, so the insert happens at the end.
void EditWidget::ReplaceSelection(const std::string& text)
{
    int from = mCursor;
    int to = mCursor;
    if (mAnchor != -1) {
        from = std::min(mCursor, mAnchor);
        to = std::max(mCursor, mAnchor);
    }
    from = std::clamp(from, 0, Length(mText));
    to = std::clamp(to, from, Length(mText));
    mText = mText.substr(0, size_t(from)) + text + mText.substr(size_t(to));
    mCursor = from;
    mAnchor = -1;
}

void EditWidget::HandleKey(int key, char character)
{
    if (key == Platform::VK_SHIFT || key == Platform::VK_CONTROL)
        return;
    const bool shift = KeyHeld(Platform::VK_SHIFT);
    const bool control = KeyHeld(Platform::VK_CONTROL);
    bool clearSelection = !shift;
    bool recordUndo = false;
    // Starts a selection at the current cursor, so the move that follows extends it.
    if (shift && mAnchor == -1)
        mAnchor = mCursor;
    // This snapshot serves both as the state restored on a listener veto and as the undo record.
    const std::string oldText = mText;
    const int oldCursor = mCursor;
    const int oldAnchor = mAnchor;
    const auto c = uint8_t(character);
    WidgetHost* app = AppOf(mWidgetManager);

    if (c == kCopyChar || c == kCutChar) {
        if (HasSelection()) {
            // Copies from the shown text, so a password field copies its mask.
            const std::string& shown = GetDisplayText();
            const int from = std::clamp(std::min(mCursor, mAnchor), 0, Length(shown));
            const int to = std::clamp(std::max(mCursor, mAnchor), from, Length(shown));
            if (app != nullptr)
                app->CopyToClipboard(shown.substr(size_t(from), size_t(to - from)));
            if (c == kCutChar) {
                ReplaceSelection(std::string());
                recordUndo = true;
            } else {
                clearSelection = false;
            }
        }
    } else if (c == kPasteChar) {
        // Pasting keeps only the first line, and only characters the font can draw and the
        // listener accepts. The cursor is then moved past the inserted text.
        const std::string clipboard = app != nullptr ? app->GetClipboardText() : std::string();
        if (!clipboard.empty()) {
            // One line of it, without the characters that cannot be shown or are refused.
            Font* font = EditFont();
            std::string pasted;
            for (char ch : clipboard) {
                if (ch == '\r' || ch == '\n')
                    break;
                if (font != nullptr && font->CharWidth(ch) != 0
                    && (mEditListener == nullptr || mEditListener->AcceptChar(mId, ch)))
                    pasted += ch;
            }
            ReplaceSelection(pasted);
            mCursor += Length(pasted);
            recordUndo = true;
        }
    } else if (c == kUndoChar) {
        // Swapping lets a second undo take the first back. Resetting the last edit position makes
        // the next typing start a new undo step.
        mLastEditPos = -1;
        std::swap(mText, mUndoText);
        std::swap(mCursor, mUndoCursor);
        std::swap(mAnchor, mUndoAnchor);
        clearSelection = false;
    } else {
        const std::string& shown = GetDisplayText();
        const int length = Length(shown);
        switch (key) {
        case Platform::VK_BACK:
        case Platform::VK_DELETE:
            if (mText.empty())
                break;
            if (HasSelection()) {
                ReplaceSelection(std::string());
                recordUndo = true;
                break;
            }
            // Delete keeps the cursor in place, so repeated deletes at one position record undo
            // only once.
            if (key == Platform::VK_DELETE) {
                if (mCursor >= 0 && mCursor < Length(mText))
                    mText.erase(size_t(mCursor), 1);
                if (mCursor != mLastEditPos)
                    recordUndo = true;
                mLastEditPos = mCursor;
                break;
            }
            // Backspace sets mLastEditPos one below the new cursor, so a run of backspaces forms
            // one undo step. From cursor 5: the cursor goes to 4, 4 differs from the last position
            // and undo is recorded, then the last position becomes 3. The next backspace moves the
            // cursor to 3, which matches, so nothing is recorded. At cursor 0 the cursor drops to
            // -1, and the clamp below restores 0.
            if (mCursor > 0 && mCursor <= Length(mText))
                mText.erase(size_t(mCursor - 1), 1);
            --mCursor;
            mAnchor = -1;
            if (mCursor != mLastEditPos)
                recordUndo = true;
            mLastEditPos = mCursor - 1;
            break;
        case Platform::VK_HOME:
            mCursor = 0;
            break;
        case Platform::VK_END:
            mCursor = Length(mText);
            break;
        case Platform::VK_LEFT:
            if (control) {
                // To the start of the word before the cursor.
                while (mCursor > 0 && mCursor <= length && !IsWordChar(shown[size_t(mCursor - 1)]))
                    --mCursor;
                while (mCursor > 0 && mCursor <= length && IsWordChar(shown[size_t(mCursor - 1)]))
                    --mCursor;
            } else if (!shift && mAnchor != -1) {
                // Without Shift, an existing selection collapses to its left end instead of
                // moving.
                mCursor = std::min(mCursor, mAnchor);
            } else {
                // May reach -1; the clamp below fixes it.
                --mCursor;
            }
            break;
        case Platform::VK_RIGHT:
            // Looks at the character after the cursor, then adds one more step below. For "ab cd"
            // from 0: the word loop reaches 1, the gap loop reaches 2, and the extra step gives 3,
            // the start of "cd".
            if (control) {
                while (mCursor >= 0 && mCursor < length - 1 && IsWordChar(shown[size_t(mCursor + 1)]))
                    ++mCursor;
                while (mCursor >= 0 && mCursor < length - 1 && !IsWordChar(shown[size_t(mCursor + 1)]))
                    ++mCursor;
            }
            if (!shift && mAnchor != -1)
                mCursor = std::max(mCursor, mAnchor);
            else
                ++mCursor;
            break;
        case Platform::VK_RETURN:
            // Reports the real text, not the mask, and leaves it unchanged.
            if (mEditListener != nullptr)
                mEditListener->OnEditText(mId, mText);
            break;
        default: {
            Font* font = EditFont();
            // Key codes arrive with character 0 and fail the test c >= 32, so keys not handled
            // above end here, change nothing and keep the selection.
            const bool typeable = c >= 32 && (c <= 127 || ExtendedCharsAllowed()) && font != nullptr
                                  && font->CharWidth(character) != 0
                                  && (mEditListener == nullptr || mEditListener->AcceptChar(mId, character));
            if (!typeable) {
                clearSelection = false;
                break;
            }
            // Typing over a selection is always its own undo step. Otherwise a step starts only
            // when the cursor is not right after the last typed character, e.g. typing "ab" from 0
            // records undo only for 'a'.
            if (HasSelection()) {
                recordUndo = true;
            } else {
                mAnchor = -1;
                if (mCursor != mLastEditPos + 1)
                    recordUndo = true;
                mLastEditPos = mCursor;
            }
            ReplaceSelection(std::string(1, character));
            ++mCursor;
            ScrollToCursor(false);
            break;
        }
        }
    }

    // The limits cut from the end.
    if (mMaxChars != -1 && Length(mText) > mMaxChars)
        mText.resize(size_t(std::max(mMaxChars, 0)));
    // Width limits are applied after the character limit, so the text keeps within both.
    TrimToWidth();
    // Brings moves past either end back into range.
    mCursor = std::clamp(mCursor, 0, Length(mText));
    // Restarts the blink, so the caret shows at once after a move.
    if (mCursor != oldCursor) {
        mBlinkCounter = 0;
        mCaretVisible = true;
    }
    ScrollToCursor(true);
    // Without Shift most keys drop the selection. Copy, undo and untypeable keys keep it. An empty
    // selection is always dropped.
    if (clearSelection || mAnchor == mCursor)
        mAnchor = -1;
    // AcceptText is asked after every key, even when nothing changed. A vetoed edit records no
    // undo.
    if (mEditListener != nullptr && !mEditListener->AcceptText(mId, mText)) {
        mText = oldText;
        mCursor = oldCursor;
        mAnchor = oldAnchor;
    } else if (recordUndo) {
        mUndoText = oldText;
        mUndoCursor = oldCursor;
        mUndoAnchor = oldAnchor;
    }
    MarkDirty();
}

// Does nothing when the cursor is at or past the end. For "ab cd" with cursor 1, the anchor moves
// back to 0 and the cursor ends at 2, selecting "ab".
void EditWidget::SelectWord()
{
    const std::string& shown = GetDisplayText();
    const int length = Length(shown);
    if (mCursor < 0 || mCursor >= length)
        return;
    mAnchor = mCursor;
    while (mAnchor > 0 && IsWordChar(shown[size_t(mAnchor - 1)]))
        --mAnchor;
    while (mCursor < length - 1 && IsWordChar(shown[size_t(mCursor + 1)]))
        ++mCursor;
    if (mCursor < length)
        ++mCursor;
}

// Returns the index after the last visible character whose midpoint plus 5 pixels lies at or left
// of x. For example, with 6-pixel characters from position 0, x = 8 gives 1 and x = 14 gives 2.
// The y argument is not used.
int EditWidget::CharIndexAt(int x, int)
{
    Font* font = EditFont();
    const std::string& shown = GetDisplayText();
    if (font == nullptr || mFirstVisible < 0)
        return 0;
    int result = 0;
    int before = 0; // width from the first shown character up to i
    for (int i = mFirstVisible; i < Length(shown); ++i) {
        const int through = font->StringWidth(shown.substr(size_t(mFirstVisible), size_t(i - mFirstVisible + 1)));
        if (x >= (before + through) / 2 + 5)
            result = i + 1;
        before = through;
    }
    return result;
}

void EditWidget::ScrollToCursor(bool bigSteps)
{
    // Scrolls left until the cursor is visible. Then it scrolls right while the cursor is at least
    // the inner width (mWidth - 8) past the first visible character. Fields narrower than 9 pixels
    // never scroll right.
    const int step = bigSteps ? 10 : 1;
    while (mCursor < mFirstVisible) {
        mFirstVisible = std::max(0, mFirstVisible - step);
        MarkDirty();
    }
    if (EditFont() == nullptr)
        return;
    const int last = Length(GetDisplayText()) - 1;
    while (mWidth >= 9 && ShownWidth(mCursor) - ShownWidth(mFirstVisible) >= mWidth - 8) {
        // A character wider than the field cannot be scrolled into view: stop at it.
        const int next = std::min(mFirstVisible + step, last);
        if (next <= mFirstVisible)
            break;
        mFirstVisible = next;
        MarkDirty();
    }
}

void EditWidget::Update()
{
    Widget::Update();
    if (!mHasFocus)
        return;
    // With the delay of 40, the caret toggles once every 41 updates. It blinks only while focused.
    if (++mBlinkCounter > mBlinkDelay) {
        MarkDirty();
        mCaretVisible = !mCaretVisible;
        mBlinkCounter = 0;
    }
}

void EditWidget::Draw(Graphics* g)
{
    Font* font = EditFont();
    g->SetColor(GetColor(0));
    g->FillRect(0, 0, mWidth, mHeight);
    if (font != nullptr) {
        const std::string& shown = GetDisplayText();
        const int first = std::clamp(mFirstVisible, 0, Length(shown));
        const std::string visible = shown.substr(size_t(first));
        const int top = (mHeight - font->GetHeight()) / 2;
        const int baseline = top + font->GetAscent();

        // The text is drawn through copies of g, so the clips set here stay off g, which then
        // draws the outline.
        Graphics plain(*g);
        plain.SetFont(font);
        plain.ClipRect(4, 0, mWidth - 8, mHeight);
        plain.SetColor(GetColor(2));
        plain.DrawString(visible, 4, baseline);

        // The caret, or the selection, drawn again over the plain text.
        const int firstX = ShownWidth(first);
        // Without a selection, the marked rect is a 2-pixel caret when the caret is visible and
        // empty otherwise, e.g. cursor x 30 gives a rect at 34 with width 2.
        const int cursorX = ShownWidth(mCursor) - firstX;
        int x2 = HasSelection() ? ShownWidth(mAnchor) - firstX : cursorX + 2;
        int x1 = cursorX + (mCaretVisible ? 0 : 2);
        // Keeps marks within the inner area when the selection reaches past the scrolled edges.
        x1 = std::clamp(x1, 0, std::max(0, mWidth - 8));
        x2 = std::clamp(x2, 0, std::max(0, mWidth - 8));
        const Rect marked(std::min(x1, x2) + 4, top, std::abs(x2 - x1), font->GetHeight());
        Graphics highlight(*g);
        highlight.SetFont(font);
        highlight.ClipRect(marked);
        // Without focus, the second pass uses the plain text colour, so a selection does not show.
        if (mHasFocus) {
            highlight.SetColor(GetColor(3));
            if (marked.mWidth > 0)
                highlight.FillRect(marked);
            highlight.SetColor(GetColor(4));
        } else {
            highlight.SetColor(GetColor(2));
        }
        highlight.DrawString(visible, 4, baseline);
    }
    g->SetColor(GetColor(1));
    g->DrawRect(0, 0, mWidth - 1, mHeight - 1);
}

void EditWidget::MarkDirty()
{
    // An opaque background covers everything below.
    if (GetColor(0).mAlpha == 255)
        Widget::MarkDirty();
    else
        MarkDirtyWithOverlaps();
}

void EditWidget::Resize(int x, int y, int width, int height)
{
    Widget::Resize(x, y, width, height);
    // A new width changes how much text fits, so the view is scrolled again.
    ScrollToCursor(false);
}

void EditWidget::GotFocus()
{
    Widget::GotFocus();
    // Shows the caret at once instead of waiting for a blink.
    mCaretVisible = true;
    mBlinkCounter = 0;
    MarkDirty();
}

void EditWidget::LostFocus()
{
    Widget::LostFocus();
    // Update stops blinking without focus, so the caret stays hidden.
    mCaretVisible = false;
    MarkDirty();
}

void EditWidget::KeyChar(char character)
{
    // Control characters from key combinations reach the copy, cut, paste and undo cases this way.
    HandleKey(0, character);
}

void EditWidget::KeyDown(int key)
{
    // Letter keys come as characters; Z is left to the listener too.
    if (!(key >= 'A' && key <= 'Y') && (mEditListener == nullptr || mEditListener->AcceptKey(mId, key)))
        HandleKey(key, 0);
    // Tab is also passed on to the base widget after HandleKey, which does not type it.
    if (key == Platform::VK_TAB)
        Widget::KeyDown(key);
}

void EditWidget::MouseDown(int x, int y, int, int clickCount)
{
    // A press places the cursor and drops any selection.
    mAnchor = -1;
    mCursor = CharIndexAt(x, y);
    if (clickCount > 1) {
        // The release re-selects the word at the release point.
        mWordSelecting = true;
        SelectWord();
    }
    MarkDirty();
    ScrollToCursor(false);
}

void EditWidget::MouseDrag(int x, int y)
{
    // The first drag step anchors the selection at the press position.
    if (mAnchor == -1)
        mAnchor = mCursor;
    mCursor = CharIndexAt(x, y);
    MarkDirty();
    ScrollToCursor(false);
}

void EditWidget::MouseUp(int x, int y, int, int)
{
    // A click without a drag leaves no empty selection.
    if (mAnchor == mCursor)
        mAnchor = -1;
    if (mWordSelecting) {
        mAnchor = -1;
        mCursor = CharIndexAt(x, y);
        mWordSelecting = false;
        SelectWord();
    }
    MarkDirty();
}

void EditWidget::MouseEnter()
{
    // Shows the text cursor while the mouse is over the field.
    SetAppCursor(kTextCursor);
}

void EditWidget::MouseLeave()
{
    // Restores the arrow cursor when the mouse leaves.
    SetAppCursor(kArrowCursor);
}

} // namespace Zorva
