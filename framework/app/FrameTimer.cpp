/*
 * Runs the main loop one step at a time. Step picks the next piece of work from mTimingState and
 * the time owed: an update, a catch-up of the updates one frame is worth, or a draw. It hands the
 * work to the Host, then sleeps when idle or while loading. Without refresh pacing, real time
 * collects in mPendingTime through AccumulateFrameTime, and each catch-up step pays one frameTime
 * back, so an Update step is normally followed by a CatchUp step.
 */
#include "framework/app/FrameTimer.h"

#include "platform/system/Clock.h"

#include <algorithm>
#include <cmath>

namespace Zorva {

bool FrameTimer::IsVsyncPaced(const Pacing& pacing) const
{
    return !pacing.demoPlaying && pacing.vsyncUpdates && !mLastDrawSkipped && !mVsyncUnreliable
           && pacing.presentsWaitForVBlank
           && (!pacing.windowedNow || (pacing.waitForVSync && !pacing.sleepPacedVSync));
}

void FrameTimer::AccumulateFrameTime()
{
    const uint32_t t = Platform::TickCount();
    // The first call only starts the clock; the unsigned subtraction below keeps the difference
    // right when the tick count wraps.
    if (mLastTimeCheck == 0) {
        mLastTimeCheck = t;
        return;
    }
    mPendingTime = std::min(mPendingTime + double(uint32_t(t - mLastTimeCheck)), kMaxPendingTime);
    mLastTimeCheck = t;
}

void FrameTimer::ForgetPendingTime()
{
    mLastTimeCheck = Platform::TickCount();
    mPendingTime = 0.0;
}

bool FrameTimer::Step(const Pacing& pacing, bool allowSleep, Host& host)
{
    const bool vsyncPaced = IsVsyncPaced(pacing);
    double updatesPerFrame = 1.0;
    double frameTime = pacing.frameTime / pacing.updateSpeed;
    if (pacing.vsyncUpdates) {
        // Example: 10 ms ticks at 60 Hz give 1000 / 600 ≈ 1.67 updates per frame and a 16.67 ms
        // frame.
        updatesPerFrame = 1000.0 / (double(pacing.frameTime) * pacing.refreshRate);
        frameTime = 1000.0 / pacing.refreshRate / pacing.updateSpeed;
    }

    const uint32_t now = Platform::TickCount();
    int32_t slept = 0;
    if (!vsyncPaced)
        AccumulateFrameTime();

    enum { Update, Draw, RunCatchUp } action;
    if (mTimingState == Decide) {
        ++mUpdatesSinceDraw;
        // At speed 1.0, a draw is forced after 10 updates without one once loading is done; under
        // refresh pacing, a draw also waits while 75% of a frame or more is owed (12 ms of 16.67,
        // truncated).
        if (mUpdatesSinceDraw >= int32_t(std::ceil(pacing.updateSpeed * 10.0)) && pacing.loaded)
            action = Draw;
        else if (vsyncPaced)
            action = (mUpdatedSinceDraw && mPendingTime < double(int32_t(0.75 * frameTime))) ? Draw : Update;
        else
            action = mPendingTime < frameTime ? Draw : Update;
    } else if (mTimingState == CatchUp) {
        action = RunCatchUp;
    } else {
        action = Draw;
    }

    if (action == Update) {
        if (!pacing.demoPlaying && pacing.updateSpeed == 1.0) {
            // About one second of updates running in 800 ms or less, three times in a
            // row: the pacing runs faster than the refresh rate says; give it up.
            if (++mVsyncCheckUpdates >= (pacing.frameTime + 999) / pacing.frameTime) {
                // With 10 ms ticks, one check spans (10 + 999) / 10 = 100 updates.
                if (uint32_t(now - mVsyncCheckTime) > 800) {
                    mVsyncFastChecks = 0;
                } else if (++mVsyncFastChecks >= 3) {
                    mVsyncUnreliable = true;
                }
                mVsyncCheckTime = now;
                mVsyncCheckUpdates = 0;
            }
        }
        // A tick that ran moves to CatchUp, so the next step pays the frame's time back.
        if (host.TryTickUpdate())
            mTimingState = CatchUp;
        mUpdatedSinceDraw = true;
    } else if (action == Draw) {
        mTimingState = StepDone;
        mUpdatesSinceDraw = 0;
        if (mUpdatedSinceDraw) {
            host.DrawIfNeeded();
        } else {
            // Whole milliseconds, truncated: less than one left is not slept.
            const int32_t ms = int32_t(frameTime - mPendingTime);
            if (ms > 0) {
                // mTimingState is already StepDone when false is returned here.
                if (!allowSleep)
                    return false;
                ++mSleepCount;
                Platform::Sleep(uint32_t(ms));
                slept = ms;
            }
        }
    } else {
        mTimingState = StepDone;
        // The Update step has already run one update, so only the rest of updatesPerFrame is owed;
        // without refresh pacing that is 1 - 1 = 0.
        mPendingUpdateFraction += updatesPerFrame - 1.0;
        host.ProcessSafeDeletes();
        while (mPendingUpdateFraction >= 1.0) {
            ++mUpdatesSinceDraw;
            if (!host.TryTickUpdate())
                break;
            host.ProcessSafeDeletes();
            mPendingUpdateFraction -= 1.0;
        }
        host.FractionalUpdate(float(updatesPerFrame));
        host.ProcessSafeDeletes();
        mPendingTime -= frameTime;
        if (vsyncPaced) {
            // Paced frames give back another 0.2 ms, and the debt is never left negative.
            mPendingTime -= double(0.2f);
            if (!(mPendingTime > 0.0))
                mPendingTime = 0.0;
        }
    }

    if (host.IsLoadingInProgress()) {
        // The main thread rests twice as long as it worked, so the loading thread gets
        // the processor whatever the thread priorities do.
        int32_t wait = (int32_t(Platform::TickCount() - now) - slept) * 2 - slept;
        // Example: a 12 ms step that slept 5 ms worked 7 ms, so it waits 7 * 2 - 5 = 9 ms.
        wait = std::min(wait, 250);
        if (wait >= 0) {
            if (!allowSleep)
                return false;
            Platform::Sleep(uint32_t(wait));
        }
    }
    host.ProcessSafeDeletes();
    return true;
}

} // namespace Zorva
