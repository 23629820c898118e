/*
 * Builds and runs the dialog that asks for a player name and a timed or relaxed way of play: a
 * name field, two checkboxes and OK and Cancel buttons, laid out on the shared window picture.
 * Callers fill it through SetName and SetProgressType, may hide Cancel, show it modally, and read
 * GetName and GetProgressType back only when the result is 1. In this file the result is set from
 * Enter, the OK button, a finished edit, Cancel or Escape, and each path to 1 first checks
 * IsAcceptableName. OnCheckboxChanged makes the two checkboxes act as a radio pair.
 */
#include "game/ui/WindowNewProfile.h"

#include "framework/app/ZorvaAppBase.h"
#include "framework/files/Rect.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/GlobalLookups.h"
#include "game/app/VoiceHelper.h"
#include "game/ui/CheckboxCustom.h"
#include "game/ui/EditCustom.h"
#include "game/ui/WindowButton.h"
#include "platform/window/VirtualKeys.h"

using namespace Zorva;

namespace {
// AcceptChar subtracts this from the field width. With a 200-pixel field, the name may grow to at
// most 170 pixels.
constexpr int kWidthMargin = 30; // the name stays this far inside the field
// These set the box each checkbox description wraps in (230 by 45 pixels) and the spacing value
// passed with it to DrawStringWrapped.
constexpr int kCommentWidth = 230;
constexpr int kCommentHeight = 45;
constexpr int kCommentSpacing = 20;
} // namespace

WindowNewProfile::WindowNewProfile()
    : WindowBase(GetImageById("IMAGE_UI_WINDOW"), GetLocalizedString("window_newprofile_caption"), false, kDialogId)
{
    // The same 160/75/150/75 insets are used by the options, pause and profile windows built on
    // the same picture.
    mClips = false;
    mContentInsetLeft = 160;
    mContentInsetTop = 75;
    mContentInsetRight = 150;
    mContentInsetBottom = 75;

    // Either icon may be null; Draw then skips it.
    mTimedIcon = GetImageById("IMAGE_UI_ICON_TIMED");
    mRelaxedIcon = GetImageById("IMAGE_UI_ICON_RELAXED");

    mNameField = new EditCustom(kNameId, this);
    // The field is centred, shifted 10 pixels right. Its own width is needed here, so it is moved
    // only after it is created.
    mNameField->Move((mWidth - mNameField->mWidth) / 2 + 10, 140);
    AddWidget(mNameField);

    mRelaxedBox = new CheckboxCustom(kRelaxedId, this);
    // Relaxed sits 160 pixels below the field's height and starts checked, so the pair begins with
    // exactly one box on.
    mRelaxedBox->Move(165, mNameField->mHeight + 160);
    mRelaxedBox->SetChecked(true, false);
    AddWidget(mRelaxedBox);

    mTimedBox = new CheckboxCustom(kTimedId, this);
    // Timed sits below relaxed: the field height plus the relaxed box height plus 200.
    mTimedBox->Move(165, mNameField->mHeight + mRelaxedBox->mHeight + 200);
    AddWidget(mTimedBox);

    mOkButton = new WindowButton(kOkId, this);
    mOkButton->mLabel = GetLocalizedString("window_newprofile_button_ok");
    mOkButton->Move((mWidth - mOkButton->mWidth) / 2 + 10, 380);
    AddWidget(mOkButton);

    mCancelButton = new WindowButton(kCancelId, this);
    mCancelButton->mLabel = GetLocalizedString("window_newprofile_button_cancel");
    // OK is at y 380, so Cancel's y of 385 plus OK's height puts it 5 pixels below OK's bottom
    // edge.
    mCancelButton->Move((mWidth - mCancelButton->mWidth) / 2 + 10, mOkButton->mHeight + 385);
    AddWidget(mCancelButton);
}

WindowNewProfile::~WindowNewProfile() = default; // the children go with the window

void WindowNewProfile::SetName(const std::string& name)
{
    mNameField->SetText(name);
    // The cursor index equals the text length, so it sits after the last character and typing
    // appends.
    mNameField->mCursor = int(mNameField->mText.size());
    mNameField->mAnchor = -1;
}

std::string WindowNewProfile::GetName() const { return mNameField->mText; }

void WindowNewProfile::SetProgressType(int type)
{
    // Both boxes are set so exactly one is checked. Type 1 checks timed; any other value, 0 or 2
    // included, checks relaxed.
    mTimedBox->SetChecked(type == kPlayTimed, false);
    mRelaxedBox->SetChecked(type != kPlayTimed, false);
}

// Only the relaxed box is read: checked gives 2, otherwise 1. This relies on the radio pair
// keeping exactly one box checked.
int WindowNewProfile::GetProgressType() const { return mRelaxedBox->mChecked ? kPlayRelaxed : kPlayTimed; }

void WindowNewProfile::SetCancelVisible(bool visible)
{
    // Without this check, a repeated call with the same value would swap the two buttons back.
    if (mCancelButton->mVisible == visible)
        return;
    mCancelButton->SetVisible(visible);
    // The buttons trade places. Hiding Cancel moves OK from 380 down to Cancel's 385 plus height
    // and Cancel up to 380; showing it again swaps them back.
    const int okY = mOkButton->mY;
    mOkButton->Move(mOkButton->mX, mCancelButton->mY);
    mCancelButton->Move(mCancelButton->mX, okY);
}

bool WindowNewProfile::IsAcceptableName(const std::string& name)
{
    // True when any character is not a space. An empty name or one of only spaces is refused,
    // while " a" or a name holding a tab is accepted.
    return name.find_first_not_of(' ') != std::string::npos;
}

void WindowNewProfile::Draw(Graphics* g)
{
    // The shade is drawn first, so the window and its widgets sit over the dimmed screen.
    DrawModalShade(g, this);
    WindowBase::Draw(g);
    // Each icon sits 2 pixels right of its box and is centred on it vertically. An icon 10 pixels
    // taller than the box is raised by 5.
    const auto drawIcon = [g](Image* icon, CheckboxCustom* box) {
        if (icon != nullptr)
            g->DrawImage(icon, box->mX + box->mWidth + 2, box->mY - (icon->mHeight - box->mHeight) / 2);
    };
    drawIcon(mTimedIcon, mTimedBox);
    drawIcon(mRelaxedIcon, mRelaxedBox);

    g->PushState();
    // The offset comes from the timed box's width and is used for both labels: 45 pixels past the
    // box's left edge plus that width.
    const int dx = mTimedBox->mWidth + 45;
    g->SetFont(GetFontById("FONT_PROFILE"));
    g->SetColor(Color(255, 255, 255, 255));
    // Titles are drawn 20 pixels below each box's top; their wrapped descriptions start at 25.
    g->DrawString(GetLocalizedString("window_newprofile_label_relaxed"), mRelaxedBox->mX + dx, mRelaxedBox->mY + 20);
    g->DrawString(GetLocalizedString("window_newprofile_label_timed"), mTimedBox->mX + dx, mTimedBox->mY + 20);
    g->SetFont(GetFontById("FONT_WINDOW"));
    g->DrawStringWrapped(Rect(mRelaxedBox->mX + dx, mRelaxedBox->mY + 25, kCommentWidth, kCommentHeight),
                         GetLocalizedString("window_newprofile_label_relaxed_comment"), kCommentSpacing, -1);
    g->DrawStringWrapped(Rect(mTimedBox->mX + dx, mTimedBox->mY + 25, kCommentWidth, kCommentHeight),
                         GetLocalizedString("window_newprofile_label_timed_comment"), kCommentSpacing, -1);
    // PopState restores the font and colour pushed above.
    g->PopState();
}

void WindowNewProfile::GotFocus()
{
    // The base handler runs first; focus then moves to the name field.
    WindowBase::GotFocus();
    // Typing goes straight into the name.
    if (mWidgetManager != nullptr)
        mWidgetManager->SetFocus(mNameField);
}

void WindowNewProfile::KeyDown(int key)
{
    // A hidden window ignores keys.
    if (!mVisible)
        return;
    WindowBase::KeyDown(key);
    // Enter accepts only an acceptable name. Escape cancels only while Cancel is shown, so the
    // first-profile prompt cannot be escaped.
    if (key == Platform::VK_RETURN && IsAcceptableName(GetName()))
        mResult = 1;
    else if (key == Platform::VK_ESCAPE && mCancelButton->mVisible)
        mResult = 0;
}

void WindowNewProfile::OnShow()
{
    WindowBase::OnShow();
    // The name prompt plays one of the VOICE_YOUR_NAME voices each time the window is shown.
    PlayRandomVoice("VOICE_YOUR_NAME", 1, 2, 1.0f);
}

void WindowNewProfile::OnButtonRelease(int id)
{
    WindowBase::OnButtonRelease(id);
    // OK with a blank name changes nothing, and the window stays open.
    if (id == kOkId) {
        if (IsAcceptableName(GetName()))
            mResult = 1;
    } else if (id == kCancelId) {
        mResult = 0;
    }
}

void WindowNewProfile::OnEditText(int, const std::string& text)
{
    // Both the reported text and the field's current text must hold something other than spaces.
    if (IsAcceptableName(text) && IsAcceptableName(GetName()))
        mResult = 1;
}

// Decides whether a typed character is added. The text with the character appended is measured in
// the field's font, or in FONT_PROFILE when the field has none. The character is accepted when no
// font is found at all.
bool WindowNewProfile::AcceptChar(int, char character)
{
    Font* font = mNameField->mFont != nullptr ? mNameField->mFont.get() : GetFontById("FONT_PROFILE");
    if (font == nullptr)
        return true;
    return font->StringWidth(mNameField->mText + character) <= mNameField->mWidth - kWidthMargin;
}

void WindowNewProfile::OnCheckboxChanged(int id, bool checked)
{
    PlaySoundById("SOUND_BUTTON_CHECKBOX");
    // An unknown id still plays the sound but changes nothing.
    CheckboxCustom* box = id == kTimedId ? mTimedBox : id == kRelaxedId ? mRelaxedBox : nullptr;
    if (box == nullptr)
        return;
    // Checking one box unchecks the other. Unchecking a box while the other is also off checks it
    // again, so one box always stays on.
    CheckboxCustom* other = box == mTimedBox ? mRelaxedBox : mTimedBox;
    // A pair of radio buttons that cannot both be off.
    if (checked)
        other->SetChecked(false, false);
    else if (!other->mChecked)
        box->SetChecked(true, false);
}

// Writes name and progressType only for result 1 from a window that still exists; otherwise the
// caller's values stay as they were.
int PromptForFirstProfile(std::string& name, int& progressType)
{
    WindowNewProfile* window = Singleton<WindowNewProfile>::GetInstance();
    window->SetName(name);
    // With Cancel hidden, no handler in this file can give 0, so only an acceptable name closes
    // the window this way.
    window->SetCancelVisible(false);
    const int result = ShowWindow(window, true);
    // A window deleted inside the loop leaves only its result.
    if (result == 1 && Singleton<WindowNewProfile>::PeekInstance() == window) {
        name = window->GetName();
        progressType = window->GetProgressType();
    }
    // The window is killed when it closes; the next use gets a fresh one.
    return result;
}
