/*
 * Steps mCurrent toward mTarget by dt times mSpeed, stopping on the target and returning the
 * overshoot.
 */
#include "game/effects/LiveValue.h"

float LiveValue::Update(float dt)
{
    // Recorded even when already on target, so JustArrived turns false on the next Update.
    mPrevious = mCurrent;
    if (mCurrent == mTarget)
        return 0;
    double step = double(dt) * double(mSpeed);
    if (mCurrent < mTarget) {
        // Example: current 9, target 10, step 1.5 gives 10.5, so 0.5 is returned and current stops
        // at 10.
        mCurrent = float(double(mCurrent) + step);
        if (mCurrent > mTarget) {
            float over = mCurrent - mTarget;
            mCurrent = mTarget;
            return over;
        }
    } else if (mCurrent > mTarget) {
        mCurrent = float(double(mCurrent) - step);
        if (mCurrent < mTarget) {
            float over = mCurrent - mTarget;
            mCurrent = mTarget;
            return over;
        }
    }
    return 0;
}
