/*
 * Implements a modal or modeless dialog with a header, wrapped body lines, a footer and up to two
 * DialogButtons chosen by button mode, drawn on a component image or a plain drawn frame. The
 * dialog listens to its own buttons and passes presses and releases on to its DialogListener with
 * its id; a release also sets mResult. Resize places the buttons along the bottom, and
 * GetPreferredHeight measures the same layout Draw uses. RunUntilResult steps the host's state
 * machine until a result appears, the dialog leaves its manager, or the dialog is deleted, which a
 * shared DeathNotice records.
 */
#include "framework/widgets/Dialog.h"

#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/widgets/DialogButton.h"
#include "framework/widgets/DialogListener.h"
#include "framework/widgets/WidgetFonts.h"
#include "framework/widgets/WidgetHost.h"
#include "framework/widgets/WidgetManager.h"

namespace Zorva {

namespace {

// Metrics of a font that may be missing.
int AscentOf(Font* font) { return font != nullptr ? font->GetAscent() : 0; }
int AscentPaddingOf(Font* font) { return font != nullptr ? font->GetAscentPadding() : 0; }
int HeightOf(Font* font) { return font != nullptr ? font->GetHeight() : 0; }
int LineSpacingOf(Font* font) { return font != nullptr ? font->GetLineSpacing() : 0; }

// The application's listener, for dialogs made without one.
DialogListener* DefaultListener()
{
    WidgetHost* app = GetWidgetHost();
    return app != nullptr ? app->GetDialogListener() : nullptr;
}

} // namespace

Dialog::Dialog(Image* componentImage, Image* buttonComponentImage, int id, bool isModal, const std::string& header,
               const std::string& lines, const std::string& footer, int buttonMode)
    : mDialogListener(DefaultListener()),
      mComponentImage(componentImage),
      mDialogHeader(header),
      mDialogFooter(footer),
      mDialogLines(lines),
      mButtonMode(buttonMode),
      mButtonHeight(buttonComponentImage != nullptr ? buttonComponentImage->mHeight : 24),
      mId(id),
      mIsModal(isModal)
{
    mHasAlpha = true;
    mHasTransparencies = true;
    mPriority = 1;

    const char* yesLabel = nullptr;
    const char* noLabel = nullptr;
    // Mode 1 gives YES and NO, 2 gives OK and CANCEL, and 3 gives one button labelled with the
    // footer, which is then not drawn as text; any other mode has no buttons.
    if (buttonMode == 1) {
        yesLabel = "YES";
        noLabel = "NO";
    } else if (buttonMode == 2) {
        yesLabel = "OK";
        noLabel = "CANCEL";
    } else if (buttonMode == 3) {
        yesLabel = mDialogFooter.c_str();
    }
    if (yesLabel != nullptr) {
        mYesButton = std::make_unique<DialogButton>(buttonComponentImage, kYesButton, this);
        mYesButton->mLabel = yesLabel;
        AddWidget(mYesButton.get());
    }
    if (noLabel != nullptr) {
        mNoButton = std::make_unique<DialogButton>(buttonComponentImage, kNoButton, this);
        mNoButton->mLabel = noLabel;
        AddWidget(mNoButton.get());
    }

    // Button labels are white on image buttons and black on the drawn bevel.
    const int labelShade = buttonComponentImage != nullptr ? 255 : 0;
    // Colours: 0 header, 1 body, 2 footer, 3 and 4 the buttons' label and hover label, 5 frame
    // fill, 6 frame outline.
    SetColor(0, Color(255, 255, 255));
    SetColor(1, Color(255, 255, 0));
    SetColor(2, Color(255, 255, 255));
    SetColor(3, Color(labelShade, labelShade, labelShade));
    SetColor(4, Color(labelShade, labelShade, labelShade));
    SetColor(5, Color(80, 80, 80));
    SetColor(6, Color(255, 255, 255));
}

Dialog::~Dialog()
{
    // RunUntilResult holds a shared pointer to the notice, so the notice outlives the dialog and
    // lets the loop see the deletion and the last result.
    if (mDeathNotice != nullptr) {
        mDeathNotice->destroyed = true;
        mDeathNotice->result = mResult;
    }
    // The buttons are destroyed with their unique_ptrs after this body, so they are taken out of
    // the widget tree first.
    if (mYesButton != nullptr)
        RemoveWidget(mYesButton.get());
    if (mNoButton != nullptr)
        RemoveWidget(mNoButton.get());
}

void Dialog::SetButtonFont(Font* font)
{
    if (mYesButton != nullptr)
        mYesButton->SetFont(font);
    if (mNoButton != nullptr)
        mNoButton->SetFont(font);
}

void Dialog::SetTitleFont(Font* font)
{
    mHeaderFont.reset(font != nullptr ? font->Duplicate() : nullptr);
}

void Dialog::SetBodyFont(Font* font)
{
    mLinesFont.reset(font != nullptr ? font->Duplicate() : nullptr);
}

void Dialog::CreateDefaultFonts()
{
    if (mHeaderFont == nullptr)
        mHeaderFont.reset(CreateWidgetFont("Arial Unicode MS", 14, 0));
    if (mLinesFont == nullptr)
        mLinesFont.reset(CreateWidgetFont("Arial Unicode MS", 12, 0));
}

bool Dialog::IsModal()
{
    return mIsModal;
}

void Dialog::OnReordered()
{
    // Keeps the buttons above the dialog after the manager reorders it.
    if (mWidgetManager == nullptr)
        return;
    if (mYesButton != nullptr)
        mWidgetManager->PlaceAbove(mYesButton.get(), this);
    if (mNoButton != nullptr)
        mWidgetManager->PlaceAbove(mNoButton.get(), this);
}

void Dialog::SetColor(int index, const Color& color)
{
    Widget::SetColor(index, color);
    // The buttons' labels follow the dialog.
    if (index == 3 || index == 4) {
        if (mYesButton != nullptr)
            mYesButton->SetColor(index - 3, color);
        if (mNoButton != nullptr)
            mNoButton->SetColor(index - 3, color);
    }
}

void Dialog::Resize(int x, int y, int width, int height)
{
    Widget::Resize(x, y, width, height);
    // The buttons sit on the bottom edge of the content area.
    const int buttonY = mHeight - mContentInsetBottom - mBackgroundInsetBottom - mButtonHeight;
    if (mYesButton != nullptr && mNoButton != nullptr) {
        // Example: width 300 with all insets and padding 0 and spacing 10 gives (300 - 10) / 2 =
        // 145 per button, with the second at x 155.
        const int buttonWidth = (mWidth - 2 * mButtonSidePadding - mContentInsetRight - mBackgroundInsetRight
                                 - mBackgroundInsetLeft - mContentInsetLeft - mButtonHorzSpacing)
                                / 2;
        const int firstX = mContentInsetLeft + mBackgroundInsetLeft + mButtonSidePadding;
        mYesButton->Resize(firstX, buttonY, buttonWidth, mButtonHeight);
        mNoButton->Resize(firstX + buttonWidth + mButtonHorzSpacing, buttonY, buttonWidth, mButtonHeight);
    } else if (mYesButton != nullptr) {
        // A single button spans the content width without side padding.
        mYesButton->Resize(mContentInsetLeft + mBackgroundInsetLeft, buttonY,
                           mWidth - mContentInsetRight - mBackgroundInsetRight - mBackgroundInsetLeft
                               - mContentInsetLeft,
                           mButtonHeight);
    }
}

int Dialog::GetPreferredHeight(int width)
{
    // Measuring needs the fonts, so the defaults are made here as in Draw.
    CreateDefaultFonts();
    int height = mContentInsetBottom + mContentInsetTop + mBackgroundInsetBottom + mBackgroundInsetTop;
    bool somethingAbove = false;
    if (!mDialogHeader.empty()) {
        // Header height less its ascent padding, matching Draw, which starts the header at ascent
        // minus padding.
        height += HeightOf(mHeaderFont.get()) - AscentPaddingOf(mHeaderFont.get());
        somethingAbove = true;
    }
    if (!mDialogLines.empty()) {
        if (somethingAbove)
            height += mSpaceAfterHeader;
        Graphics g;
        g.SetFont(mLinesFont.get());
        const int textWidth =
            width - mContentInsetRight - mContentInsetLeft - mBackgroundInsetRight - mBackgroundInsetLeft - 4;
        height += MeasureWrappedText(&g, textWidth, mDialogLines, LineSpacingOf(mLinesFont.get()) + mLineSpacingOffset);
        somethingAbove = true;
    }
    // In mode 3 the footer is the button label and takes no line.
    if (!mDialogFooter.empty() && mButtonMode != 3) {
        if (somethingAbove)
            height += 8;
        // The footer is measured with the header font, the font Draw uses for it.
        height += LineSpacingOf(mHeaderFont.get());
        somethingAbove = true;
    }
    if (mYesButton != nullptr) {
        if (somethingAbove)
            height += 8;
        // Adds 8 pixels of space below the buttons.
        height += mButtonHeight + 8;
    }
    return height;
}

void Dialog::Draw(Graphics* g)
{
    CreateDefaultFonts();
    Font* header = mHeaderFont.get();
    Font* lines = mLinesFont.get();
    const Rect frame(mBackgroundInsetLeft, mBackgroundInsetTop, mWidth - mBackgroundInsetLeft - mBackgroundInsetRight,
                     mHeight - mBackgroundInsetTop - mBackgroundInsetBottom);
    if (mComponentImage != nullptr) {
        g->DrawImageBox(frame, mComponentImage);
    } else {
        // The drawn frame ignores the frame insets.
        g->SetColor(GetColor(6));
        // The drawn frame stays 12 pixels in from each side and casts a half-transparent shadow to
        // the right and below.
        g->DrawRect(12, 12, mWidth - 25, mHeight - 25);
        g->SetColor(GetColor(5));
        g->FillRect(13, 13, mWidth - 26, mHeight - 26);
        g->SetColor(Color(0, 0, 0, 128));
        g->FillRect(mWidth - 12, 24, 12, mHeight - 36);
        g->FillRect(24, mHeight - 12, mWidth - 24, 12);
    }

    int y = mContentInsetTop + mBackgroundInsetTop;
    if (!mDialogHeader.empty()) {
        y += AscentOf(header) - AscentPaddingOf(header);
        g->SetFont(header);
        g->SetColor(GetColor(0));
        DrawCenteredText(g, y, mDialogHeader);
        y += HeightOf(header) - AscentOf(header) + mSpaceAfterHeader;
    }
    g->SetFont(lines);
    g->SetColor(GetColor(1));
    const Rect body(mBackgroundInsetLeft + mContentInsetLeft + 2, y,
                    mWidth - mContentInsetRight - mBackgroundInsetLeft - mContentInsetLeft - mBackgroundInsetRight - 4,
                    0);
    // The rectangle has zero height; the returned amount moves y down for the footer.
    y += DrawWrappedText(g, body, mDialogLines, LineSpacingOf(lines) + mLineSpacingOffset, mTextAlign);
    if (!mDialogFooter.empty() && mButtonMode != 3) {
        y += LineSpacingOf(header) + 8;
        g->SetFont(header);
        g->SetColor(GetColor(2));
        DrawCenteredText(g, y, mDialogFooter);
    }
}

void Dialog::MouseDown(int x, int y, int, int clickCount)
{
    // Only a single click starts a drag; double clicks are ignored.
    if (clickCount != 1)
        return;
    SetAppCursor(kDragCursor);
    mDragging = true;
    mDragMouseX = x;
    mDragMouseY = y;
}

void Dialog::MouseDrag(int x, int y)
{
    if (!mDragging || mWidgetManager == nullptr)
        return;
    // Keep at most 8 pixels of the dialog off each screen edge; the lower bound wins on
    // a dialog wider than the screen.
    auto keep = [](int value, int low, int high) { return std::max(low, std::min(value, high)); };
    // Example: on a screen 800 wide, a dialog 300 wide keeps x between -8 and 508.
    const int newX = keep(mX + x - mDragMouseX, -8, mWidgetManager->mWidth - mWidth + 8);
    const int newY = keep(mY + y - mDragMouseY, -8, mWidgetManager->mHeight - mHeight + 8);
    // The grab point becomes the mouse's place in the moved dialog, kept 8 pixels inside it, so
    // after the dialog stops at an edge, moving back moves it at once.
    mDragMouseX = keep(x + mX - newX, 8, mWidth - 9);
    mDragMouseY = keep(y + mY - newY, 8, mHeight - 9);
    Move(newX, newY);
}

void Dialog::MouseUp(int, int, int, int)
{
    if (!mDragging)
        return;
    SetAppCursor(kArrowCursor);
    mDragging = false;
}

void Dialog::OnButtonPress(int id)
{
    // Only the dialog's own two buttons are passed on; other ids are ignored.
    if ((id == kYesButton || id == kNoButton) && mDialogListener != nullptr)
        mDialogListener->OnDialogButtonPress(mId, id);
}

void Dialog::OnButtonRelease(int id)
{
    if (id != kYesButton && id != kNoButton)
        return;
    // Setting mResult ends the loop in RunUntilResult.
    mResult = id;
    if (mDialogListener != nullptr)
        mDialogListener->OnDialogButtonRelease(mId, id);
}

int Dialog::RunUntilResult(bool autoKill)
{
    WidgetHost* app = GetWidgetHost();
    // Made once and kept on the dialog; the local copy keeps it alive if a step deletes the
    // dialog.
    if (mDeathNotice == nullptr)
        mDeathNotice = std::make_shared<DeathNotice>();
    const std::shared_ptr<DeathNotice> notice = mDeathNotice;
    // A step may delete the dialog (killed from inside the loop): its last result is then
    // in the notice and the dialog is not touched again.
    while (!notice->destroyed && mWidgetManager != nullptr && mResult == kNoResult) {
        // A missing host or a failed step ends the wait, possibly still with kNoResult.
        if (app == nullptr || !app->StepStateMachine(nullptr))
            break;
    }
    if (notice->destroyed)
        return notice->result;
    const int result = mResult;
    // The result is read before the host is asked to kill the dialog by id.
    if (autoKill && app != nullptr)
        app->KillDialogById(mId);
    return result;
}

} // namespace Zorva
