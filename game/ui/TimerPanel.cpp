/*
 * Runs the time bottle from mUsed, a share from 0 to 1 advanced in every update. The total time is
 * kept only as its forward speed, 0.01 / seconds, and remaining time is worked back from that
 * share and speed. Sliding waits out mDelay, then eases the widget sideways along mSlide. Draw
 * crops the fill from the top by the used share.
 */
#include "game/ui/TimerPanel.h"

#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "game/app/GlobalLookups.h"
#include "game/app/ProfileManager.h"
#include "game/effects/FastMath.h"

#include <algorithm>
#include <cmath>

using namespace Zorva;

int GetProfileIntHud(const std::string& key)
{
    return GetProfileInt(key);
}

TimerPanel::TimerPanel()
{
    mMouseVisible = false;
    mBottleImage = GetImageById("IMAGE_GAME_UI_BOTTLE");
    mFillImage = GetImageById("IMAGE_GAME_UI_BOTTLE_FILL");
    Resize(mRestX, 5, mBottleImage != nullptr ? mBottleImage->mWidth : 0,
           mBottleImage != nullptr ? mBottleImage->mHeight : 0);
}

TimerPanel::~TimerPanel()
{
    RemoveAllWidgets(false, false);
}

bool TimerPanel::SetTotalSeconds(float seconds)
{
    if (!std::isfinite(seconds) || seconds <= 0.0f)
        return false;
    // The bottle empties in 100 × seconds step units: 660 s gives 66000.
    mUsed.SetForwardSpeed(0.01f / seconds);
    return true;
}

float TimerPanel::GetTotalSeconds() const
{
    return 0.01f / mUsed.mForwardSpeed;
}

void TimerPanel::SetRemainingSeconds(float seconds)
{
    if (std::isnan(seconds))
        return;
    // Clamping keeps the share in range: with a total of 660 and 165 remaining, used is 0.75; 900
    // remaining gives 0.
    mUsed.mValue = 1.0f - std::clamp(seconds / GetTotalSeconds(), 0.0f, 1.0f);
}

float TimerPanel::GetRemainingSeconds() const
{
    // This is the inverse of SetRemainingSeconds: used 0.75 with a total of 660 gives 165.
    return (1.0f - mUsed.mValue) / mUsed.mForwardSpeed * 0.01f;
}

void TimerPanel::Restart(bool animated)
{
    if (animated) {
        // The share runs back to 0 at refill speed, and UpdateFraction turns it forward again when
        // it gets there.
        mUsed.SetDirection(ValuePingPong::TowardStart);
        return;
    }
    mUsed.mValue = 0.0f;
    mUsed.SetDirection(ValuePingPong::TowardEnd);
}

void TimerPanel::SlideTo(float target, float delay, bool animated)
{
    if (!animated) {
        // All three values are made equal, so neither the delay nor the slide reports movement,
        // and the widget is placed directly.
        mDelay.mCurrent = mDelay.mTarget = mDelay.mPrevious = delay;
        mSlide.mCurrent = mSlide.mTarget = mSlide.mPrevious = target;
        Move(target == 0.0f ? mRestX : HiddenX(), mY);
        return;
    }
    // The delay counts up from 0, and the slide only starts once the delay has stopped moving.
    mDelay.mCurrent = 0.0f;
    mDelay.mPrevious = 0.0f;
    mDelay.mTarget = delay;
    mSlide.mTarget = target;
}

void TimerPanel::SlideIn(float delay, bool animated)
{
    if (mActive)
        SlideTo(0.0f, delay, animated);
}

void TimerPanel::SlideOut(float delay, bool animated)
{
    SlideTo(1.0f, delay, animated);
    if (!animated)
        mActive = GetProfileIntHud("progress_type") != 2;
}

void TimerPanel::UpdateFraction(float step)
{
    if (!mActive)
        return;
    mDelay.Update(step);
    if (!mDelay.IsMoving()) {
        mSlide.Update(step);
        const float travel = float(mRestX + mWidth);
        if (mSlide.IsMoving())
            Move(mRestX - int((1.0f - FastCos(mSlide.mCurrent * 1.5707963f)) * travel), mY);
        else if (mSlide.JustArrived())
            Move(mSlide.mCurrent == 0.0f ? mRestX : HiddenX(), mY);
    }
    // A pause stops the clock but not the slide.
    if (mPaused)
        return;
    mUsed.Update(step);
    // This turns the share forward again once a refill reaches 0, or once it has stopped.
    if (mUsed.mValue == 0.0f || mUsed.mDirection == ValuePingPong::Stopped)
        mUsed.SetDirection(ValuePingPong::TowardEnd);
}

void TimerPanel::Draw(Graphics* g)
{
    if (!mActive || mBottleImage == nullptr)
        return;
    g->DrawImage(mBottleImage, 0, 0);
    if (mFillImage == nullptr)
        return;
    const int h = mFillImage->mHeight;
    const float full = std::clamp(1.0f - mUsed.mValue, 0.0f, 1.0f);
    // For h 100 and used 0.3, f is 70, so the source starts at row 30 and the level sinks from the
    // top.
    const int f = std::clamp(int(float(h) * full), 0, h);
    if (f > 0)
        g->DrawImage(mFillImage, kFillX, kFillY + h - f, Rect(0, h - f, mFillImage->mWidth, f));
}
