/*
 * Moves an arrow button sideways by its own width with a PlainSlide stepped on each fractional
 * update. Draw clips to the rest rectangle, so the button disappears into the board as it slides.
 * Move records the rest x, so sliding uses the base Move to keep that rest x.
 */
#include "game/ui/ButtonRotate.h"

#include "framework/graphics/Graphics.h"
#include "game/app/GlobalLookups.h"

using namespace Zorva;

ButtonRotate::ButtonRotate(bool left, int id, ButtonListener* listener) : ButtonBase(id, listener), mLeft(left)
{
    mButtonImage = GetImageById(left ? "IMAGE_GAME_UI_BUTTON_ROTATE_ARROW_L" : "IMAGE_GAME_UI_BUTTON_ROTATE_ARROW_R");
    mDownImage = GetImageById(left ? "IMAGE_GAME_UI_BUTTON_ROTATE_ARROW_DOWN_L"
                                   : "IMAGE_GAME_UI_BUTTON_ROTATE_ARROW_DOWN_R");
    // The normal image serves as the glow, and SetHitMask makes it the hit mask as well.
    mGlowImage = mButtonImage;
    SizeToImage();
    SetHitMask(mButtonImage);
    mGlowMode = 1;
    mGlowColor = Color(255, 255, 255);
    mRestX = mX;
}

ButtonRotate::~ButtonRotate() = default;

void ButtonRotate::Move(int x, int y)
{
    ButtonBase::Move(x, y);
    mRestX = x;
}

void ButtonRotate::SlideOut(bool animated)
{
    mSlide.Start(1.0f, animated);
    // Without animation, the button jumps straight to the hidden x.
    if (!animated)
        ButtonBase::Move(HiddenX(), mY);
}

void ButtonRotate::SlideIn(bool animated)
{
    mSlide.Start(0.0f, animated);
    if (!animated)
        ButtonBase::Move(mRestX, mY);
}

void ButtonRotate::UpdateFraction(float step)
{
    ButtonBase::UpdateFraction(step);
    // The left button slides toward +x and the right one toward −x. For example, a left button at
    // rest x 100 with a width of 50 hides at 150.
    const int direction = mLeft ? 1 : -1;
    switch (mSlide.Step(step)) {
    case SlideStep::Moving:
        ButtonBase::Move(mRestX + direction * mSlide.Offset(mWidth), mY);
        break;
    // On arrival, the button snaps to the exact end position; Idle leaves the position alone.
    case SlideStep::AtRest:
        ButtonBase::Move(mRestX, mY);
        break;
    case SlideStep::Hidden:
        ButtonBase::Move(HiddenX(), mY);
        break;
    case SlideStep::Idle:
        break;
    }
}

void ButtonRotate::Draw(Graphics* g)
{
    g->PushState();
    // The clip is the rest rectangle in local coordinates, since mRestX − mX shifts it against the
    // slide.
    g->ClipRect(mRestX - mX, 0, mWidth, mHeight);
    ButtonBase::Draw(g);
    g->PopState();
}

void ButtonRotate::PlayEnterSound()
{
    // Like the mode buttons, the enter sound plays only at rest and when visible.
    if (mX == mRestX && mVisible)
        PlaySoundById("SOUND_BUTTON_ROTATE_ENTER");
}

void ButtonRotate::PlayDownSound()
{
    PlaySoundById("SOUND_BUTTON_ROTATE_DOWN");
}
