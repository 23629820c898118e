/*
 * Steps the slide values and reports each frame's outcome as a SlideStep.
 */
#include "game/ui/HudSlide.h"

#include "game/effects/FastMath.h"

namespace {
SlideStep SlideReport(const LiveValue& value)
{
    if (value.IsMoving())
        return SlideStep::Moving;
    // On the arrival frame, a value of 0 reports AtRest and any other value reports Hidden.
    if (value.JustArrived())
        return value.mCurrent == 0.0f ? SlideStep::AtRest : SlideStep::Hidden;
    return SlideStep::Idle;
}
} // namespace

void PlainSlide::Start(float target, bool animated)
{
    mValue.mTarget = target;
    if (!animated)
        mValue.mCurrent = mValue.mPrevious = target;
}

SlideStep PlainSlide::Step(float step)
{
    mValue.Update(step);
    return SlideReport(mValue);
}

void EasedSlide::Start(float target, float delay, bool animated)
{
    if (!animated) {
        mDelay.mCurrent = mDelay.mTarget = mDelay.mPrevious = delay;
        mValue.mCurrent = mValue.mTarget = mValue.mPrevious = target;
        return;
    }
    // When animated, the delay counts up again from 0 while the value keeps its current position.
    mDelay.mCurrent = mDelay.mPrevious = 0.0f;
    mDelay.mTarget = delay;
    mValue.mTarget = target;
}

SlideStep EasedSlide::Step(float step)
{
    mDelay.Update(step);
    // While the delay runs, the value is not stepped; a slide already under way still reports
    // Moving.
    if (mDelay.IsMoving())
        return mValue.IsMoving() ? SlideStep::Moving : SlideStep::Idle;
    mValue.Update(step);
    return SlideReport(mValue);
}

int EasedSlide::Offset(float travel) const
{
    // With value 0.5 and travel 100, cos(0.785) is about 0.707, giving int(29.3) = 29.
    return int((1.0f - FastCos(mValue.mCurrent * 1.5707963f)) * travel);
}
