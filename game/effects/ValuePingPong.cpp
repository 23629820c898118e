/*
 * Moves a value between mStart and mEnd at per-direction speeds and reports arrivals through
 * CheckArrived.
 */
#include "game/effects/ValuePingPong.h"

ValuePingPong::ValuePingPong(float start, float end, float forwardSpeed, float backSpeed)
    : mStart(start), mEnd(end), mValue(start), mForwardSpeed(forwardSpeed), mBackSpeed(backSpeed)
{
}

void ValuePingPong::Update(float dt)
{
    // After this, an arrival is reported again only once the value has moved.
    if (mArrivalState == Reported)
        mArrivalState = Quiet;
    if (mDirection == Stopped)
        return;
    bool forward = mDirection == TowardEnd;
    float goal = forward ? mEnd : mStart;
    double step = double(dt) * double(forward ? mForwardSpeed : mBackSpeed);
    if (mValue < goal) {
        mArrivalState = Moved;
        mValue = float(double(mValue) + step);
        // An overshoot is clamped: from 0 toward 1 at 0.3 per unit, dt 2 gives 0.6, and a further
        // dt 2 stops at 1.
        if (mValue > goal)
            mValue = goal;
    } else if (mValue > goal) {
        mArrivalState = Moved;
        mValue = float(double(mValue) - step);
        if (mValue < goal)
            mValue = goal;
    }
}

bool ValuePingPong::CheckArrived()
{
    if (mArrivalState == Quiet)
        return false;
    float speed = mDirection == TowardEnd ? mForwardSpeed : mBackSpeed;
    // Only reaching mEnd counts as arrival; back at mStart, it reports only when stopped or when
    // the speed is 0.
    if (mValue == mEnd || mDirection == Stopped || speed == 0) {
        mArrivalState = Reported;
        return true;
    }
    return false;
}
