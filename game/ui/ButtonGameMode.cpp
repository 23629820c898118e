/*
 * Drives a play-mode button with three live values. The charge gates pressing and tints the mode
 * mask from the top. The flash pulses the mask, and the slide lifts the button up to its own
 * height above its rest y. Move records the rest y, so outside placement must go through Move,
 * while the slide repositions with the base Move and keeps the rest y. The charged callback fires
 * when the charge arrives at 1 with the button at its rest y.
 */
#include "game/ui/ButtonGameMode.h"

#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "game/app/GlobalLookups.h"
#include "game/effects/FastMath.h"

#include <cmath>

using namespace Zorva;

namespace {
struct ModeImages {
    const char* normal;
    const char* down;
};
const ModeImages kImages[] = {
    {"IMAGE_GAME_UI_BUTTON_GREEN", "IMAGE_GAME_UI_BUTTON_GREEN_DOWN"},
    {"IMAGE_GAME_UI_BUTTON_PINK", "IMAGE_GAME_UI_BUTTON_PINK_DOWN"},
    {"IMAGE_GAME_UI_BUTTON_BLUE", "IMAGE_GAME_UI_BUTTON_BLUE_DOWN"},
};
} // namespace

ButtonGameMode::ButtonGameMode(int id, ButtonListener* listener) : ButtonBase(id, listener)
{
    // Ids outside 5 to 7 take nothing from the three-entry table. Such a button keeps whatever
    // images the framework gave it, and SizeToImage leaves the size alone without one.
    if (id >= kSwapId && id <= kChainId) {
        const ModeImages& images = kImages[id - kSwapId];
        mButtonImage = GetImageById(images.normal);
        mDownImage = GetImageById(images.down);
        mGlowImage = mButtonImage;
    }
    SizeToImage();
    SetHitMask(mButtonImage);
    mGlowMode = 1;
    mGlowColor = Color(255, 255, 255);
    mRestY = mY;
    // The button starts fully charged, so it is pressable from the start.
    mCharge.mCurrent = 1.0f;
    mModeMask = GetImageById("IMAGE_GAME_UI_BUTTON_MODE_MASK");
}

ButtonGameMode::~ButtonGameMode() = default;

void ButtonGameMode::SetCharge(float value, bool animated)
{
    mCharge.mTarget = value;
    if (!animated) {
        mCharge.mCurrent = value;
        mCharge.Update(1.0f); // settles the previous value: no arrival to report
    }
}

void ButtonGameMode::SlideTo(float target, bool animated)
{
    mSlide.mTarget = target;
    if (animated)
        return;
    mSlide.mCurrent = target;
    mSlide.mPrevious = target;
    // A target of 0 sits at rest, and any other target is lifted by the full height. For example,
    // a rest y of 400 and a height of 60 give 340.
    ButtonBase::Move(mX, target == 0.0f ? mRestY : mRestY - mHeight);
}

void ButtonGameMode::SlideOut(bool animated)
{
    SlideTo(1.0f, animated);
}

void ButtonGameMode::SlideIn(bool animated)
{
    SlideTo(0.0f, animated);
}

void ButtonGameMode::StartFlash()
{
    mFlash.mCurrent = 0.0f;
    mFlash.mTarget = 1.0f;
}

void ButtonGameMode::Update()
{
    ButtonWidget::Update();
    // Recomputed on every update from the charge alone: any charge short of exactly 1 disables the
    // button.
    mDisabled = mCharge.mCurrent != 1.0f;
}

void ButtonGameMode::UpdateFraction(float step)
{
    ButtonBase::UpdateFraction(step);

    mSlide.Update(step);
    // While moving, y follows the fraction: a slide of 0.5 and a height of 60 give rest y minus
    // 30. On arrival, y snaps to the exact end so that truncation leaves no stray pixel.
    if (mSlide.IsMoving())
        ButtonBase::Move(mX, mRestY - int(float(mHeight) * mSlide.mCurrent));
    else if (mSlide.JustArrived())
        ButtonBase::Move(mX, mSlide.mCurrent == 0.0f ? mRestY : mRestY - mHeight);

    mCharge.Update(step);
    // The rest check keeps the callback from firing while the button is slid out.
    if (mCharge.JustArrived() && mCharge.mCurrent == 1.0f && mY == mRestY && mChargedCallback)
        mChargedCallback();

    mFlash.Update(step);
}

void ButtonGameMode::Draw(Graphics* g)
{
    g->PushState();
    const float outer = g->GetAlphaFactor();
    // The clip is the rest rectangle in local coordinates, so any part lifted above the rest top
    // is hidden.
    g->ClipRect(0, mRestY - mY, mWidth, mHeight);
    ButtonBase::Draw(g);

    if (mOpacity != 1.0f) {
        g->SetColorizeImages(true);
        g->SetAlphaFactor(outer * mOpacity);
    }
    if (mCharge.mCurrent != 1.0f && mModeMask != nullptr) {
        g->SetColorizeImages(true);
        g->SetColor(mUnchargedColor);
        // The tinted band shrinks as the charge grows. With a charge of 0.25 and a mask 80 high,
        // the top 60 pixels are tinted.
        g->ClipRect(0, mRestY - mY + 3, mWidth, int((1.0f - mCharge.mCurrent) * float(mModeMask->mHeight)));
        g->DrawImage(mModeMask, 10, 3);
    }
    if (mFlash.IsMoving() && mModeMask != nullptr) {
        // The alpha is 40 minus 40 times cos(4π·flash), which gives two pulses over a flash from 0
        // to 1. Each pulse peaks at 80, for example at a flash of 0.25.
        const int alpha = int(40.0f - 40.0f * FastCos(mFlash.mCurrent * 12.56637f));
        Color color = mUnchargedColor;
        color.mAlpha = alpha;
        // Zero channels are raised to full, so the tint (0, 50, 0) flashes as (255, 50, 255).
        if (color.mRed == 0)
            color.mRed = 255;
        if (color.mGreen == 0)
            color.mGreen = 255;
        if (color.mBlue == 0)
            color.mBlue = 255;
        g->SetColorizeImages(true);
        g->SetColor(color);
        g->SetDrawMode(1);
        g->DrawImage(mModeMask, 10, 3);
    }
    if (mSelected) {
        g->PushState();
        g->SetColorizeImages(true);
        // The alpha is |sin(updates / 30)| × 0.4, scaled by the outer alpha and the opacity. One
        // pulse lasts about 94 updates.
        g->SetAlphaFactor(outer * FastAbs(FastSin(float(mUpdateCount) * 0.033333335f) * 0.4f) * mOpacity);
        g->SetDrawMode(1);
        DrawOverImage(g);
        g->PopState();
    }
    g->PopState();
}

void ButtonGameMode::Move(int x, int y)
{
    ButtonBase::Move(x, y);
    mRestY = y;
}

void ButtonGameMode::PlayEnterSound()
{
    // The enter sound plays only when the button is visible and at its rest y, so a slid-out
    // button stays quiet.
    if (mY == mRestY && mVisible)
        PlaySoundById("SOUND_BUTTON_GAMEMODE_ENTER");
}

void ButtonGameMode::PlayDownSound()
{
    PlaySoundById("SOUND_BUTTON_GAMEMODE_DOWN");
}
