#include "tests/framework/app/TestApp.h"

#include "framework/graphics/DDInterface.h"
#include "platform/display/FakeDisplayDevice.h"

#include <gtest/gtest.h>

#include <thread>

using namespace AppTest;
using namespace Zorva;

namespace {

// Steps the loop until the predicate holds (or a generous step limit runs out).
template <typename Predicate>
void StepUntil(TestApp& app, Predicate done, int limit = 100000)
{
    for (int i = 0; i < limit && !done(); ++i)
        app.StepStateMachine(nullptr);
}

// The application on its display, whose device is the fake one: frames go through the
// display to a device whose presents return at once.
class FakeDisplayApp : public TestApp {
public:
    Platform::FakeDisplayDevice* device = nullptr; // owned by the display once it starts
    DDInterface* display;
    bool vsyncHolds = false; // the device's presents wait for the blank once vsync is on

    explicit FakeDisplayApp(bool windowed) : display(new DDInterface(this))
    {
        mWidth = 64;
        mHeight = 48;
        mWindowed = windowed;
        mWindowedNow = windowed;
        display->SetDeviceFactory([this](Platform::Window*, std::string&) {
            auto fake = std::make_unique<Platform::FakeDisplayDevice>();
            fake->vsyncHolds = vsyncHolds;
            device = fake.get();
            return std::unique_ptr<Platform::DisplayDevice>(std::move(fake));
        });
        mDisplay = display; // the application owns its display
    }
    void PresentScreen(const Rect* rect) override
    {
        TestApp::PresentScreen(rect);
        ZorvaAppBase::PresentScreen(rect);
    }
};

} // namespace

// Paced by a 60 Hz display, a 10 ms tick gives 5 updates per 3 frames: 1, 2, 2, and each
// frame carries the fractional update of 1000 / (10 x 60) ticks.
TEST(MainLoopTest, VsyncPacingAt60HzRunsOneTwoTwoUpdatesPerFrame)
{
    FakeClockScope time;
    TestApp app;
    app.mVsyncUpdates = true;
    app.mRefreshRate = 60;
    app.mWindowedNow = false; // full screen on a display whose presents wait for the refresh
    app.mPresentsWaitForVBlank = true;
    app.mLoaded = true;
    ProbeWidget* probe = app.AddFocusedProbe();
    probe->markDirtyOnUpdate = true;

    std::vector<int> perFrame;
    int lastCount = 0;
    app.onPresent = [&] {
        time.clock.AdvanceMicros(16667);
        perFrame.push_back(app.mUpdateCount - lastCount);
        lastCount = app.mUpdateCount;
    };
    StepUntil(app, [&] { return perFrame.size() >= 13; });

    ASSERT_GE(perFrame.size(), 13u);
    EXPECT_EQ(perFrame[0], 0); // the first frame goes out before any update
    const std::vector<int> expected = {1, 2, 2, 1, 2, 2, 1, 2, 2, 1, 2, 2};
    EXPECT_EQ(std::vector<int>(perFrame.begin() + 1, perFrame.begin() + 13), expected);
    EXPECT_EQ(app.mUpdateCount, 20);
    ASSERT_FALSE(probe->fractions.empty());
    for (float f : probe->fractions)
        EXPECT_FLOAT_EQ(f, float(1000.0 / 600.0));
    EXPECT_FALSE(app.mVsyncUnreliable);
    app.RemoveProbe(probe);
}

// Frame-paced updates are wished at 60 Hz (1.67 updates per frame), but only a display
// whose presents wait for the vertical blank may pace them. Where presents return at once,
// in full screen or in a window that asks to wait for the blank, the timed 10 ms tick
// holds: 3 s give 300 updates whether a frame costs nothing or 9 ms (a pace too slow for
// the pacing check to notice). A display that does wait paces the loop without sleeping.
TEST(MainLoopTest, OnlyPresentsThatWaitForTheBlankPaceTheUpdates)
{
    struct Case {
        bool windowed;
        bool presentsWait;
        uint32_t frameMicros; // what one present costs on the clock
    } cases[] = {
        {false, false, 0}, {false, false, 9000}, {true, false, 0}, {true, false, 9000}, {false, true, 16667},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "windowed " << c.windowed << ", presents wait " << c.presentsWait
                                        << ", frame " << c.frameMicros << " us");
        FakeClockScope time;
        FakeDisplayApp app(c.windowed);
        app.mVsyncUpdates = true;
        app.mWaitForVSync = true;
        app.mSleepPacedVSync = false; // windowed too: each present is to wait for the blank
        app.mLoaded = true;
        app.vsyncHolds = c.presentsWait;
        ASSERT_EQ(app.InitDisplay(), ZorvaAppBase::kResultOk);
        app.mWidgetManager->mImage = app.display->GetScreenImage();
        ASSERT_EQ(app.mRefreshRate, 60);
        ASSERT_EQ(app.mPresentsWaitForVBlank, c.presentsWait);
        ProbeWidget* probe = app.AddFocusedProbe();
        probe->markDirtyOnUpdate = true;
        // 3 s of frames: the updates run before the first frame that starts at 3 s or later.
        const uint32_t start = Platform::TickCount();
        int updates = -1;
        app.onPresent = [&] {
            if (updates < 0 && Platform::TickCount() - start >= 3000)
                updates = app.mUpdateCount;
            time.clock.AdvanceMicros(c.frameMicros);
        };
        // Every step of the loop takes a little time (the loop may wait out the last
        // fraction of a millisecond without sleeping).
        for (int i = 0; i < 1000000 && updates < 0 && app.mUpdateCount <= 600; ++i) {
            time.clock.AdvanceMicros(1);
            app.StepStateMachine(nullptr);
        }

        EXPECT_NEAR(updates, 300, 1) << app.mUpdateCount << " updates in " << Platform::TickCount() - start << " ms";
        ASSERT_NE(app.device, nullptr);
        EXPECT_GE(app.device->presents, 150); // the frames went out through the display
        EXPECT_EQ(app.device->presents, app.presents);
        if (c.presentsWait) {
            EXPECT_EQ(app.mSleepCount, 0);
        }
        EXPECT_FALSE(app.mVsyncUnreliable);
        app.RemoveProbe(probe);
    }
}

// Without pacing there is one update for every 10 ms of real time, and the loop sleeps
// for the rest of the tick instead of spinning.
TEST(MainLoopTest, WithoutPacingOneUpdatePerTenMilliseconds)
{
    FakeClockScope time;
    TestApp app;
    std::vector<uint32_t> updateTimes;
    ProbeWidget* probe = app.AddFocusedProbe();
    probe->onUpdate = [&] { updateTimes.push_back(Platform::TickCount()); };

    StepUntil(app, [&] { return updateTimes.size() >= 50; });
    ASSERT_EQ(updateTimes.size(), 50u);
    for (size_t i = 1; i < updateTimes.size(); ++i)
        EXPECT_EQ(updateTimes[i] - updateTimes[i - 1], 10u) << i;
    // Idle (nothing dirty after the first frame): the loop slept between updates.
    EXPECT_GE(app.mSleepCount, 49);
    EXPECT_EQ(app.presents, 1);
    app.RemoveProbe(probe);
}

// A stall of 2 s is owed as 200 ms: 20 updates. Once loading has completed, every tenth
// decision after a draw is a draw; before, the updates run without a forced draw.
TEST(MainLoopTest, StallOwesTwentyUpdatesCappedAtTwoHundredMilliseconds)
{
    for (bool loaded : {true, false}) {
        FakeClockScope time;
        TestApp app;
        app.mLoaded = loaded;
        StepUntil(app, [&] { return app.mUpdateCount >= 5; });
        // Stall right after a draw decision.
        StepUntil(app, [&] { return app.mTimingState == 3 && app.mUpdatesSinceDraw == 0; });

        time.clock.Advance(2000);
        const uint32_t stalledAt = Platform::TickCount();
        app.log.clear();
        // Run until the loop sleeps again: the clock only moves when it does.
        StepUntil(app, [&] { return Platform::TickCount() != stalledAt; });

        const std::string owed = app.log.substr(0, app.log.find_last_of('U') + 1);
        EXPECT_EQ(std::count(owed.begin(), owed.end(), 'U'), 20) << app.log;
        if (loaded)
            EXPECT_EQ(owed, "UUUUUUUUUDUUUUUUUUUDUU");
        else
            EXPECT_EQ(owed, std::string(20, 'U'));
    }
}

// A display that paces faster than the refresh rate says (about 1 s of updates in 700 ms,
// three times in a row) is given up; pacing at the stated rate is kept.
TEST(MainLoopTest, ThreeFastChecksMakeVsyncUnreliable)
{
    for (int frameMicros : {7000, 16667}) {
        FakeClockScope time;
        TestApp app;
        app.mVsyncUpdates = true;
        app.mRefreshRate = 60;
        app.mWindowedNow = false;
        app.mPresentsWaitForVBlank = true;
        app.mLoaded = true;
        ProbeWidget* probe = app.AddFocusedProbe();
        probe->markDirtyOnUpdate = true;
        app.onPresent = [&] { time.clock.AdvanceMicros(frameMicros); };

        // The first check only starts the measurement; three fast ones follow.
        StepUntil(app, [&] { return app.mVsyncUnreliable || app.mUpdateCount >= 1200; });
        if (frameMicros == 7000) {
            EXPECT_TRUE(app.mVsyncUnreliable);
            EXPECT_EQ(app.mVsyncFastChecks, 3);
        } else {
            EXPECT_FALSE(app.mVsyncUnreliable);
        }
        app.RemoveProbe(probe);
    }
}

// Paused: messages are still handled, but nothing updates or draws.
TEST(MainLoopTest, PausedLoopHandlesMessagesOnly)
{
    FakeClockScope time;
    TestApp app;
    ProbeWidget* probe = app.AddFocusedProbe();
    probe->markDirtyOnUpdate = true;
    StepUntil(app, [&] { return app.mUpdateCount >= 3; });

    app.mPaused = true;
    const int updates = app.mUpdateCount;
    const int draws = app.drawAttempts;
    const uint32_t before = Platform::TickCount();
    app.Send(Platform::WM_KEYDOWN, 'A');
    for (int i = 0; i < 20; ++i)
        app.StepStateMachine(nullptr);
    EXPECT_EQ(app.mUpdateCount, updates);
    EXPECT_EQ(app.drawAttempts, draws);
    EXPECT_EQ(probe->keysDown, std::vector<int>{'A'});
    EXPECT_EQ(Platform::TickCount() - before, 2000u); // 100 ms of rest per step

    app.mPaused = false;
    StepUntil(app, [&] { return app.mUpdateCount > updates; });
    EXPECT_GT(app.mUpdateCount, updates);
    app.RemoveProbe(probe);
}

// A widget queued for deletion by the screen that runs a modal loop survives that loop;
// one queued by the modal window's own update is deleted inside it.
TEST(MainLoopTest, SafeDeletesWaitUntilTheirLoopLevelIsLeft)
{
    FakeClockScope time;
    TestApp app;
    bool outerDeleted = false, innerDeleted = false;
    bool innerDeletedDuringModal = false, outerAliveAfterModal = false;
    bool modalRunning = false, done = false;
    int screenUpdates = 0, laterUpdates = 0;

    ProbeWidget* screen = app.AddFocusedProbe();
    ProbeWidget* later = app.AddFocusedProbe(); // a sibling after the screen in the walk
    later->onUpdate = [&] { ++laterUpdates; };
    ProbeWidget* dialog = nullptr;
    screen->onUpdate = [&] {
        ++screenUpdates;
        if (modalRunning || done)
            return;
        modalRunning = true;
        auto* outer = new ProbeWidget();
        outer->deleted = &outerDeleted;
        app.SafeDeleteWidget(outer);

        // The modal window queues a widget from its own update, one loop level deeper.
        dialog = app.AddFocusedProbe();
        dialog->onUpdate = [&] {
            if (dialog->updates == 1) {
                auto* inner = new ProbeWidget();
                inner->deleted = &innerDeleted;
                app.SafeDeleteWidget(inner);
            }
        };
        for (int i = 0; i < 200; ++i)
            app.StepStateMachine(nullptr);
        innerDeletedDuringModal = innerDeleted;
        outerAliveAfterModal = !outerDeleted;
        app.mWidgetManager->RemoveWidget(dialog); // the window closes during the walk
        app.SafeDeleteWidget(dialog);
        modalRunning = false;
        done = true;
    };
    StepUntil(app, [&] { return done && outerDeleted; }, 1000);

    EXPECT_TRUE(innerDeletedDuringModal);
    EXPECT_TRUE(outerAliveAfterModal);
    EXPECT_TRUE(outerDeleted);
    EXPECT_TRUE(app.mSafeDeletes.empty());
    // The walk that ran the modal loop went on with the screen's sibling. Every widget is
    // updated at most once per tick: the sibling's update of the tick that ran the modal
    // loop was taken by the modal loop's own ticks.
    EXPECT_EQ(laterUpdates, screenUpdates - 1);
    app.RemoveProbe(later);
    app.RemoveProbe(screen);
}

// Shutdown from another thread only asks; the main thread carries it out at its next step.
TEST(MainLoopTest, ShutdownFromAnotherThreadTakesEffectWithinOneStep)
{
    FakeClockScope time;
    TestApp app;
    app.mMainThreadId = std::this_thread::get_id();
    std::thread other([&] { app.Shutdown(); });
    other.join();
    EXPECT_TRUE(app.mShutdownRequested);
    EXPECT_FALSE(app.mShutdown);
    EXPECT_EQ(app.shutdownHooks, 0);

    bool updated = true;
    EXPECT_FALSE(app.StepStateMachine(&updated)); // the loop must end
    EXPECT_TRUE(app.mShutdown);
    EXPECT_EQ(app.shutdownHooks, 1);

    app.Shutdown();
    std::thread again([&] { app.Shutdown(); });
    again.join();
    app.StepStateMachine(nullptr);
    EXPECT_EQ(app.shutdownHooks, 1);
}

TEST(MainLoopTest, LoadingThreadCompletesOnTheMainThread)
{
    struct LoadingApp : TestApp {
        std::thread::id loadedOn, completedOn;
        void LoadResources() override
        {
            loadedOn = std::this_thread::get_id();
            mLoadingTotal = 4;
            mLoadingDone = 4;
        }
        void OnLoadingComplete() override { completedOn = std::this_thread::get_id(); }
    };
    LoadingApp app;
    EXPECT_EQ(app.GetLoadingProgress(), 0.0);
    app.StartLoadingThread();
    app.WaitForLoadingThread();
    EXPECT_TRUE(app.mLoadingThreadDone);
    EXPECT_FALSE(app.mLoaded);
    EXPECT_EQ(app.GetLoadingProgress(), 1.0);
    app.mLoadingDone = 2;
    EXPECT_EQ(app.GetLoadingProgress(), 0.5);
    app.mLoadingDone = 9; // more done than planned
    EXPECT_EQ(app.GetLoadingProgress(), 1.0);
    app.mLoadingTotal = 0;
    EXPECT_EQ(app.GetLoadingProgress(), 0.0);

    EXPECT_TRUE(app.TryTickUpdate());
    EXPECT_TRUE(app.mLoaded);
    EXPECT_FALSE(app.mLoadingInProgress);
    EXPECT_NE(app.loadedOn, std::this_thread::get_id());
    EXPECT_EQ(app.completedOn, std::this_thread::get_id());
    EXPECT_EQ(app.GetLoadingProgress(), 1.0);
}
