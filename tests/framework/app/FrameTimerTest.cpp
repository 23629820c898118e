#include "framework/app/FrameTimer.h"

#include "platform/system/Clock.h"
#include "tests/support/FakeClockScope.h"

#include <gtest/gtest.h>

#include <string>

using namespace Zorva;
using TestSupport::FakeClockScope;

namespace {

// Records the work the timer asks for: 'U' update, 'F' fractional update, 'D' draw.
class RecordingWork : public FrameTimer::Host {
public:
    std::string log;
    bool holdUpdates = false;
    bool loading = false;
    float lastFraction = 0.0f;
    uint32_t drawCost = 0; // ms a draw takes on the fake clock
    FakeClockScope* time = nullptr;

    bool TryTickUpdate() override
    {
        if (holdUpdates)
            return false;
        log += 'U';
        return true;
    }
    void FractionalUpdate(float fraction) override
    {
        log += 'F';
        lastFraction = fraction;
    }
    bool DrawIfNeeded() override
    {
        log += 'D';
        if (time != nullptr)
            time->clock.Advance(drawCost);
        return true;
    }
    void ProcessSafeDeletes() override {}
    bool IsLoadingInProgress() override { return loading; }
};

} // namespace

// The state after one step from Decide, by the time owed and whether an update ran since
// the last draw. A sleep lasts the whole milliseconds left of the frame, truncated; a step
// that may not sleep refuses only where it would sleep.
TEST(FrameTimerTest, DecideChoosesByTheTimeOwed)
{
    struct Case {
        double pending;
        bool updatedSinceDraw;
        FrameTimer::State next;
        const char* work;
        int sleeps;
        uint32_t sleptMs;
    } cases[] = {
        {0.0, true, FrameTimer::StepDone, "D", 0, 0},  // nothing owed: draw what the updates changed
        {0.0, false, FrameTimer::StepDone, "", 1, 10}, // nothing owed, nothing new: sleep the frame
        {2.3, false, FrameTimer::StepDone, "", 1, 7},  // 7.7 ms left: sleep 7
        {9.0, false, FrameTimer::StepDone, "", 1, 1},
        {9.5, false, FrameTimer::StepDone, "", 0, 0},  // less than a millisecond left: no sleep
        {9.99, false, FrameTimer::StepDone, "", 0, 0},
        {10.0, true, FrameTimer::CatchUp, "U", 0, 0},  // one tick owed: update
        {150.0, false, FrameTimer::CatchUp, "U", 0, 0},
    };
    for (const Case& c : cases) {
        for (const bool allowSleep : {true, false}) {
            FakeClockScope time;
            FrameTimer timer;
            RecordingWork work;
            timer.mLastTimeCheck = Platform::TickCount();
            timer.mPendingTime = c.pending;
            timer.mUpdatedSinceDraw = c.updatedSinceDraw;
            timer.mTimingState = FrameTimer::Decide;
            const bool ran = timer.Step(FrameTimer::Pacing{}, allowSleep, work);
            if (!allowSleep) {
                EXPECT_EQ(ran, c.sleeps == 0) << c.pending;
                EXPECT_EQ(Platform::TickCount(), 1000u) << c.pending;
                continue;
            }
            EXPECT_TRUE(ran) << c.pending;
            EXPECT_EQ(timer.mTimingState, c.next) << c.pending;
            EXPECT_EQ(work.log, c.work) << c.pending;
            EXPECT_EQ(timer.mSleepCount, c.sleeps) << c.pending;
            EXPECT_EQ(Platform::TickCount(), 1000u + c.sleptMs) << c.pending;
        }
    }
}

// A catch-up step pays one tick of the time owed and ends the step.
TEST(FrameTimerTest, CatchUpPaysOneTickAndEndsTheStep)
{
    FakeClockScope time;
    FrameTimer timer;
    RecordingWork work;
    timer.mLastTimeCheck = Platform::TickCount();
    timer.mPendingTime = 35.0;
    timer.mTimingState = FrameTimer::CatchUp;
    EXPECT_TRUE(timer.Step(FrameTimer::Pacing{}, true, work));
    EXPECT_EQ(timer.mTimingState, FrameTimer::StepDone);
    EXPECT_DOUBLE_EQ(timer.mPendingTime, 25.0);
    EXPECT_EQ(work.log, "F"); // unpaced: one update per frame, no extra ticks
    EXPECT_FLOAT_EQ(work.lastFraction, 1.0f);
}

// An update that is held back leaves the timer deciding again.
TEST(FrameTimerTest, HeldBackUpdateStaysInDecide)
{
    FakeClockScope time;
    FrameTimer timer;
    RecordingWork work;
    work.holdUpdates = true;
    timer.mLastTimeCheck = Platform::TickCount();
    timer.mPendingTime = 50.0;
    timer.mTimingState = FrameTimer::Decide;
    EXPECT_TRUE(timer.Step(FrameTimer::Pacing{}, true, work));
    EXPECT_EQ(timer.mTimingState, FrameTimer::Decide);
    EXPECT_TRUE(timer.mUpdatedSinceDraw);
}

// Real time is owed up to 200 ms; the first accumulation only starts the count.
TEST(FrameTimerTest, PendingTimeIsCappedAtTwoHundredMilliseconds)
{
    FakeClockScope time;
    FrameTimer timer;
    timer.AccumulateFrameTime();
    EXPECT_EQ(timer.mPendingTime, 0.0);
    time.clock.Advance(30);
    timer.AccumulateFrameTime();
    EXPECT_EQ(timer.mPendingTime, 30.0);
    time.clock.Advance(5000);
    timer.AccumulateFrameTime();
    EXPECT_EQ(timer.mPendingTime, FrameTimer::kMaxPendingTime);

    timer.ForgetPendingTime();
    EXPECT_EQ(timer.mPendingTime, 0.0);
    time.clock.Advance(7);
    timer.AccumulateFrameTime();
    EXPECT_EQ(timer.mPendingTime, 7.0);
}

// Where the step would sleep and sleeping is not allowed, it refuses and the clock stands.
TEST(FrameTimerTest, RefusesToSleepWhenNotAllowed)
{
    FakeClockScope time;
    FrameTimer timer;
    RecordingWork work;
    timer.mLastTimeCheck = Platform::TickCount();
    timer.mUpdatedSinceDraw = false;
    timer.mTimingState = FrameTimer::Decide;
    EXPECT_FALSE(timer.Step(FrameTimer::Pacing{}, false, work));
    EXPECT_EQ(Platform::TickCount(), 1000u);
    EXPECT_EQ(timer.mSleepCount, 0);
}

// While the loading thread runs, the main thread rests twice the time its step worked.
TEST(FrameTimerTest, LoadingRestsTwiceTheWork)
{
    FakeClockScope time;
    FrameTimer timer;
    RecordingWork work;
    work.loading = true;
    work.time = &time;
    work.drawCost = 20;
    timer.mLastTimeCheck = Platform::TickCount();
    timer.mTimingState = FrameTimer::Decide;
    EXPECT_TRUE(timer.Step(FrameTimer::Pacing{}, true, work));
    EXPECT_EQ(work.log, "D");
    EXPECT_EQ(Platform::TickCount(), 1000u + 20u + 40u);
}

// Paced by a 50 Hz refresh, a 10 ms tick owes two updates per frame: the catch-up step
// runs the second one and hands the frame's fraction (2 ticks) to the widgets.
TEST(FrameTimerTest, VsyncPacedCatchUpRunsTheFramesWorth)
{
    FakeClockScope time;
    FrameTimer timer;
    RecordingWork work;
    FrameTimer::Pacing pacing;
    pacing.vsyncUpdates = true;
    pacing.refreshRate = 50;
    pacing.windowedNow = false;
    pacing.presentsWaitForVBlank = true;
    ASSERT_TRUE(timer.IsVsyncPaced(pacing));
    timer.mTimingState = FrameTimer::CatchUp;
    timer.mPendingTime = 30.0;
    EXPECT_TRUE(timer.Step(pacing, true, work));
    EXPECT_EQ(work.log, "UF");
    EXPECT_FLOAT_EQ(work.lastFraction, 2.0f);
    EXPECT_NEAR(timer.mPendingTime, 30.0 - 20.0 - 0.2, 1e-6);

    pacing.demoPlaying = true; // a replay is never paced by the display
    EXPECT_FALSE(timer.IsVsyncPaced(pacing));
}

// Frames pace the updates only where each present waits for the vertical blank: full
// screen, or a window whose presents wait (not sleep-paced). Presents that return at once
// leave the timed tick in charge in either mode.
TEST(FrameTimerTest, PacedOnlyWhenPresentsWaitForTheBlank)
{
    struct Case {
        bool presentsWait;
        bool windowed;
        bool waitForVSync;
        bool sleepPaced;
        bool paced;
    } cases[] = {
        {true, false, false, true, true},   // full screen
        {true, true, true, false, true},    // a window that waits at each present
        {true, true, true, true, false},    // a window the timer sleeps to the blank
        {true, true, false, false, false},  // a window without the vertical-sync wish
        {false, false, false, true, false}, // full screen, presents return at once
        {false, true, true, false, false},  // window, presents return at once
    };
    for (const Case& c : cases) {
        FrameTimer timer;
        FrameTimer::Pacing pacing;
        pacing.vsyncUpdates = true;
        pacing.refreshRate = 60;
        pacing.presentsWaitForVBlank = c.presentsWait;
        pacing.windowedNow = c.windowed;
        pacing.waitForVSync = c.waitForVSync;
        pacing.sleepPacedVSync = c.sleepPaced;
        EXPECT_EQ(timer.IsVsyncPaced(pacing), c.paced)
            << c.presentsWait << c.windowed << c.waitForVSync << c.sleepPaced;
    }
}
