/*
 * Supplies game time to the module tweens and keeps a separate millisecond clock. zorvaTimer
 * copies the application's update count and accumulated update time, and the hook functions read
 * its previous and current samples. The install, update and shutdown functions wrap the module
 * root's start, tick and shutdown around the timer. MillisecondClock reads the high-resolution
 * counter itself and starts during static initialisation.
 */
#include "game/app/GameClock.h"

#include "game/app/CustomZorvaAppBase.h"
#include "platform/system/Clock.h"

// Previous equals current here, so the first step reads as 0.
zorvaTimer::zorvaTimer()
{
    if (gCustomApp != nullptr) {
        mPreviousTicks = mCurrentTicks = gCustomApp->mUpdateCount;
        mPreviousTime = mCurrentTime = gCustomApp->mAccumulatedUpdateTime;
    }
}

void zorvaTimer::Update()
{
    // Without an application only this shift happens, so the next step reads as 0.
    mPreviousTicks = mCurrentTicks;
    mPreviousTime = mCurrentTime;
    if (gCustomApp != nullptr) {
        mCurrentTicks = gCustomApp->mUpdateCount;
        mCurrentTime = gCustomApp->mAccumulatedUpdateTime;
    }
}

namespace {
bool AlwaysTrue()
{
    return true;
}
zorvaTimer* Timer()
{
    return zorvaTimer::GetInstance();
}
} // namespace

double TimerTimeStep()
{
    // Example: current 130 and previous 128 give 2 * 0.01 = 0.02 seconds.
    return (Timer()->mCurrentTime - Timer()->mPreviousTime) * 0.01;
}

int TimerTickStep()
{
    return (Timer()->mCurrentTicks - Timer()->mPreviousTicks) * 10;
}

int TimerTickTotal()
{
    return Timer()->mCurrentTicks * 10;
}

int TimerEnabledFlag()
{
    return Timer()->mEnabled;
}

bool InstallTimerCallbacks()
{
    gModuleTimerHooks.always = &AlwaysTrue;
    gModuleTimerHooks.timeStep = &TimerTimeStep;
    gModuleTimerHooks.tickStep = &TimerTickStep;
    gModuleTimerHooks.tickTotal = &TimerTickTotal;
    gModuleTimerHooks.enabled = &TimerEnabledFlag;
    return GetModuleRoot().Start();
}

int UpdateTimer()
{
    // Sampling before the tick gives the tick this frame's step.
    zorvaTimer::GetInstance()->Update();
    return GetModuleRoot().Tick();
}

bool ShutdownTimer()
{
    zorvaTimer::DeleteInstance();
    return GetModuleRoot().Shutdown();
}

void MillisecondClock::InitFrequency()
{
    Platform::Clock& clock = Platform::GetClock();
    const uint64_t perSecond = clock.HighResFrequency();
    if (perSecond < 1000)
        throw -1;
    // Example: 3,000,000 counts per second give 3000 counts per millisecond.
    mFrequency = perSecond / 1000;
    mStartCount = clock.HighResCounter();
}

int32_t MillisecondClock::Tick()
{
    if (mFrequency == 0)
        return 0;
    const int32_t now = int32_t((Platform::GetClock().HighResCounter() - mStartCount) / mFrequency);
    mStep = now - mLastTime;
    mLastTime = now;
    // The unsigned comparison also turns a negative step into 100. A multiplier above 1 scales the
    // step with no cap.
    if (mSpeedMultiplier > 1)
        mStep *= mSpeedMultiplier;
    else if (uint32_t(mStep) > 100)
        mStep = 100;
    mTotal += uint32_t(mStep);
    mTotalSeconds = float(mTotal) * 0.001f;
    mStepSeconds = float(mStep) * 0.001f;
    return mStep;
}

namespace {
MillisecondClock StartMillisecondClock()
{
    MillisecondClock clock;
    try {
        clock.InitFrequency();
        clock.Tick();
    } catch (int) {
        // No counter: the clock stays at 0.
    }
    return clock;
}
} // namespace

// When the counter is missing, every field stays 0 and each Tick returns 0.
MillisecondClock gMillisecondClock = StartMillisecondClock();
