#include "game/app/CustomZorvaAppBase.h"
#include "game/app/GameClock.h"
#include "tests/framework/app/TestApp.h"

#include <gtest/gtest.h>

namespace {

struct ClockApp : CustomZorvaAppBase {
    TestSupport::TempDir folder;
    ClockApp() { SetSettingsFile(folder.File("registry.dat")); }
};

} // namespace

TEST(GameClockTest, StepsFollowTheUpdateCounterAndTheFrameFractions)
{
    ClockApp app;
    app.mVsyncUpdates = true; // fractional updates on
    InstallTimerCallbacks();
    ASSERT_EQ(gModuleTimerHooks.timeStep, &TimerTimeStep);
    ASSERT_TRUE(gModuleTimerHooks.always());

    // The first sample makes the clock and reports steps of 0.
    app.mUpdateCount = 5;
    UpdateTimer();
    EXPECT_EQ(TimerTickStep(), 0);
    EXPECT_DOUBLE_EQ(TimerTimeStep(), 0.0);
    EXPECT_EQ(TimerTickTotal(), 50);
    EXPECT_EQ(TimerEnabledFlag(), 1);

    // A frame of 1.5 ticks after two update ticks.
    app.mUpdateCount = 7;
    app.FractionalUpdate(1.5f);
    EXPECT_EQ(TimerTickStep(), 20);
    EXPECT_NEAR(TimerTimeStep(), 0.015, 1e-9);
    EXPECT_EQ(TimerTickTotal(), 70);

    // Two frames without an update tick between them.
    app.FractionalUpdate(0.25f);
    EXPECT_EQ(TimerTickStep(), 0);
    EXPECT_NEAR(TimerTimeStep(), 0.0025, 1e-9);
    EXPECT_DOUBLE_EQ(app.mAccumulatedUpdateTime, 1.75);

    // While the loop is paused the clock stands still.
    app.mPaused = true;
    app.FractionalUpdate(1.0f);
    EXPECT_DOUBLE_EQ(app.mAccumulatedUpdateTime, 1.75);
    EXPECT_TRUE(ShutdownTimer());
    EXPECT_EQ(zorvaTimer::PeekInstance(), nullptr);
}

TEST(GameClockTest, MillisecondClockCapsLongStepsUnlessSpedUp)
{
    AppTest::FakeClockScope fake;
    MillisecondClock clock;
    clock.InitFrequency();
    clock.Tick();
    fake.clock.Advance(16);
    EXPECT_EQ(clock.Tick(), 16);
    fake.clock.Advance(250);
    EXPECT_EQ(clock.Tick(), 100);
    EXPECT_EQ(clock.mTotal, 116u);
    EXPECT_FLOAT_EQ(clock.mStepSeconds, 0.1f);
    clock.mSpeedMultiplier = 3;
    fake.clock.Advance(250);
    EXPECT_EQ(clock.Tick(), 750);
}
