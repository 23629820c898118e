/*
 * Shows mMessage as window text in a small modal box with a centred close button, and closes with
 * result 0 on that button or on Enter, Esc or space.
 */
#include "game/ui/WindowMessage.h"

#include "game/app/GlobalLookups.h"
#include "game/ui/WindowButton.h"
#include "game/ui/WindowConfirmBase.h"
#include "platform/window/VirtualKeys.h"

using namespace Zorva;

namespace {
// Space has no named key constant here, so its code 32 is compared directly.
constexpr int kKeySpace = 32;
constexpr int kButtonY = 210;
} // namespace

WindowMessage::WindowMessage()
    : WindowBase(GetImageById("IMAGE_UI_WINDOW_SMALL"), GetLocalizedString("window_message_caption"), false, kDialogId)
{
    mClips = false;
    mContentInsetLeft = 40;
    mContentInsetTop = 20;
    mContentInsetRight = 40;
    mContentInsetBottom = 20;
    mCloseButton = new WindowButton(kCloseId, this);
    mCloseButton->mLabel = GetLocalizedString("window_message_button_close");
    // Centred exactly, without the 15-pixel shift the larger windows use, at a fixed y of
    // kButtonY.
    mCloseButton->Move((mWidth - mCloseButton->mWidth) / 2, kButtonY);
    AddWidget(mCloseButton);
}

WindowMessage::~WindowMessage() = default; // the button goes with the window's children

void WindowMessage::Draw(Graphics* g)
{
    DrawModalShade(g, this);
    WindowBase::Draw(g);
    DrawWindowText(g, mWidth, mMessage);
}

void WindowMessage::KeyDown(int key)
{
    // Keys are ignored while hidden; otherwise the base class sees each key before the close
    // check.
    if (!mVisible)
        return;
    WindowBase::KeyDown(key);
    if (key == Platform::VK_RETURN || key == Platform::VK_ESCAPE || key == kKeySpace)
        mResult = 0;
}

void WindowMessage::OnShow()
{
    WindowBase::OnShow();
}

void WindowMessage::OnButtonRelease(int id)
{
    WindowBase::OnButtonRelease(id);
    if (id == kCloseId)
        mResult = 0;
}
