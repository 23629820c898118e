/*
 * Slides the menu button diagonally, up and to the right by its own width and height, out past the
 * corner with a PlainSlide. Move records the rest position, and the slide moves the button with
 * the base Move so that the rest position survives. Drawing and sounds are ButtonBase's.
 */
#include "game/ui/ButtonSun.h"

#include "game/app/GlobalLookups.h"

using namespace Zorva;

ButtonSun::ButtonSun(int id, ButtonListener* listener) : ButtonBase(id, listener)
{
    mButtonImage = GetImageById("IMAGE_GAME_UI_BUTTON_MENU");
    mDownImage = GetImageById("IMAGE_GAME_UI_BUTTON_MENU_DOWN");
    mGlowImage = GetImageById("IMAGE_GAME_UI_BUTTON_MENU_MASK");
    mOverlayImage = GetImageById("IMAGE_LABEL_GAME_MENU");
    mGlowMode = 1;
    mGlowColor = Color(180, 180, 0);
    mPressedOffsetX = 1;
    mPressedOffsetY = -1;
    // The mask picture is the hit mask here, not the normal image. It must be set after mGlowImage
    // is assigned.
    SetHitMask(mGlowImage);
    SizeToImage();
    // Records the construction position as the rest position until Move is called.
    mRestX = mX;
    mRestY = mY;
}

ButtonSun::~ButtonSun() = default;

void ButtonSun::Move(int x, int y)
{
    ButtonBase::Move(x, y);
    mRestX = x;
    mRestY = y;
}

void ButtonSun::SlideOut(bool animated)
{
    mSlide.Start(1.0f, animated);
    // The hidden position is one size up and to the right: a rest of (700, 20) with an 80 by 60
    // button hides at (780, −40).
    if (!animated)
        ButtonBase::Move(mRestX + mWidth, mRestY - mHeight);
}

void ButtonSun::SlideIn(bool animated)
{
    mSlide.Start(0.0f, animated);
    if (!animated)
        ButtonBase::Move(mRestX, mRestY);
}

void ButtonSun::UpdateFraction(float step)
{
    ButtonBase::UpdateFraction(step);
    switch (mSlide.Step(step)) {
    case SlideStep::Moving:
        // Offset is applied with opposite signs, so the button rises as it moves right along the
        // diagonal.
        ButtonBase::Move(mRestX + mSlide.Offset(mWidth), mRestY - mSlide.Offset(mHeight));
        break;
    case SlideStep::AtRest:
        ButtonBase::Move(mRestX, mRestY);
        break;
    case SlideStep::Hidden:
        ButtonBase::Move(mRestX + mWidth, mRestY - mHeight);
        break;
    case SlideStep::Idle:
        break;
    }
}
