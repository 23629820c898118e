/*
 * Builds the yes-or-no window on the small window picture, with two small buttons set side by side
 * below the question. Those buttons, Enter and Escape map to results 1 and 0. DrawWindowText lays
 * out the question text in a band above the buttons.
 */
#include "game/ui/WindowConfirmBase.h"

#include "framework/files/Rect.h"
#include "framework/graphics/Graphics.h"
#include "game/app/GlobalLookups.h"
#include "game/ui/WindowButton.h"
#include "platform/window/VirtualKeys.h"

#include <algorithm>

using namespace Zorva;

namespace {

constexpr int kButtonsY = 210;
constexpr int kButtonGap = 10; // half the gap between the two buttons
constexpr int kLineSpacing = 23;
constexpr int kTextTop = 70;
constexpr int kTextBand = 130; // the band above the buttons the text is centred in
constexpr int kTextMaxHeight = 150;

WindowButton* MakeSmallButton(int id, ButtonListener* listener, const std::string& labelKey)
{
    // The button is built with the normal images first, then given the small ones without glow and
    // resized, since its size came from the normal image.
    auto* button = new WindowButton(id, listener);
    button->mButtonImage = GetImageById("IMAGE_UI_BUTTON_SMALL");
    button->mDownImage = GetImageById("IMAGE_UI_BUTTON_SMALL_DOWN");
    button->mGlowImage = nullptr;
    button->SizeToImage();
    button->mLabel = GetLocalizedString(labelKey);
    return button;
}

} // namespace

void DrawWindowText(Graphics* g, int windowWidth, const std::string& text)
{
    g->PushState();
    g->SetColor(Color(255, 255, 255, 255));
    g->SetFont(GetFontById("FONT_WINDOW"));
    // Measured 20 pixels narrower than the box it is drawn into.
    const int height = std::min(g->GetWrappedHeight(windowWidth - 100, text, kLineSpacing), kTextMaxHeight);
    g->DrawStringWrapped(Rect(40, kTextTop + (kTextBand - height) / 2, windowWidth - 80, height), text, kLineSpacing,
                         0);
    g->PopState();
}

WindowConfirmBase::WindowConfirmBase(int dialogId)
    : WindowBase(GetImageById("IMAGE_UI_WINDOW_SMALL"), GetLocalizedString("window_confirm_caption"), false, dialogId)
{
    mClips = false;
    mContentInsetLeft = 40;
    mContentInsetTop = 20;
    mContentInsetRight = 40;
    mContentInsetBottom = 20;

    mYesButton = MakeSmallButton(kYesId, this, "window_confirm_button_yes");
    const int yesWidth = mYesButton->mWidth;
    // With width 400 and 100-wide buttons, yes sits at 90 and no at 210, 20 pixels apart; both
    // offsets use the yes button's width.
    mYesButton->Move((mWidth - yesWidth) / 2 - yesWidth / 2 - kButtonGap, kButtonsY);
    AddWidget(mYesButton);

    mNoButton = MakeSmallButton(kNoId, this, "window_confirm_button_no");
    mNoButton->Move((mWidth - mNoButton->mWidth) / 2 + yesWidth / 2 + kButtonGap, kButtonsY);
    AddWidget(mNoButton);
}

WindowConfirmBase::~WindowConfirmBase() = default; // the buttons go with the window's children

void WindowConfirmBase::Draw(Graphics* g)
{
    DrawModalShade(g, this);
    WindowBase::Draw(g);
    DrawWindowText(g, mWidth, mQuestion);
}

void WindowConfirmBase::KeyDown(int key)
{
    // Hidden behind its appear or disappear effect, the window takes no keys.
    if (!mVisible)
        return;
    WindowBase::KeyDown(key);
    if (key == Platform::VK_ESCAPE)
        mResult = 0;
    else if (key == Platform::VK_RETURN)
        mResult = 1;
}

void WindowConfirmBase::OnShow()
{
    WindowBase::OnShow();
}

void WindowConfirmBase::OnButtonRelease(int id)
{
    WindowBase::OnButtonRelease(id);
    if (id == kYesId)
        mResult = 1;
    else if (id == kNoId)
        mResult = 0;
}

// Distinct dialog ids let both be registered with the app at once.
WindowConfirm::WindowConfirm() : WindowConfirmBase(kDialogId) {}
WindowConfirm::~WindowConfirm() = default;

WindowConfirm2::WindowConfirm2() : WindowConfirmBase(kDialogId) {}
WindowConfirm2::~WindowConfirm2() = default;
