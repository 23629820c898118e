/*
 * Builds the text-only hint on the shared hint base with its own background, insets and close
 * position.
 */
#include "game/ui/WindowArrowHint2.h"

#include "game/app/GlobalLookups.h"

using namespace Zorva;

namespace {
constexpr int kTextHintCloseY = 115;
} // namespace

WindowArrowHint2::WindowArrowHint2() : WindowArrowHintBase(GetImageById("IMAGE_UI_WINDOW_SMALL2"), kDialogId)
{
    mContentInsetLeft = 40;
    mContentInsetTop = 35;
    mContentInsetRight = 40;
    mContentInsetBottom = 75;
    MoveCloseButton(kTextHintCloseY);
}

WindowArrowHint2::~WindowArrowHint2() = default;

void WindowArrowHint2::Draw(Zorva::Graphics* g)
{
    WindowArrowHintBase::Draw(g);
    // There is no picture room, and the text height is not capped to the room.
    DrawHintText(g, mText, 0, false);
}

WindowArrowHint2* GetWindowArrowHint2()
{
    return WindowArrowHint2::GetInstance();
}
