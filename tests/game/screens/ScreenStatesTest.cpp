/*
 * Tests the screen state machine: a GameStateManager with two registered TestScreen objects that
 * log their enter and leave hooks to gLog, the fullscreen fades that gate state changes, the
 * two-screen slide fader, and the Singleton re-creation rule. Each test moves time forward with
 * Frame, which runs one fractional update and then the queued safe deletions, and Count then shows
 * whether a fader is still alive. TearDown deletes the manager first, then any faders still
 * registered with the widget manager, and finally flushes the queued deletions.
 */
#include "game/common/Singleton.h"
#include "game/screens/BaseScreen.h"
#include "game/screens/FadderShiftScreens.h"
#include "game/screens/FullscreenFadder.h"
#include "game/screens/GameStateManager.h"
#include "tests/framework/app/TestApp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Zorva;

namespace {

// Shared by all tests and cleared in SetUp; tests compare it with the exact expected order of
// enter and leave events.
std::vector<std::string> gLog;

class TestScreen : public BaseScreen {
public:
    std::string mName;
    std::string mTarget; // where GoToTarget changes to
    explicit TestScreen(std::string name) : mName(std::move(name)) {}
    void OnEnter() override { gLog.push_back("enter " + mName); }
    void OnLeave() override { gLog.push_back("leave " + mName); }
    // Looks the target up by name through FindState; one test sets a name that was never
    // registered to reach the failed-change path.
    void GoToTarget() { mListener->ChangeState(FindState(mTarget)); }
};

// Counts its runs and its deletion.
struct ProbeCallback : baseCallback {
    int* runs;
    bool* deleted;
    ProbeCallback(int* r, bool* d) : runs(r), deleted(d) {}
    ~ProbeCallback() override { *deleted = true; }
    void Invoke() override { ++*runs; }
    // The clone shares the same counters, so a copy's run or deletion shows up in the test's
    // locals.
    baseCallback* Clone() const override { return new ProbeCallback(runs, deleted); }
};

class ScreenStatesTest : public ::testing::Test {
protected:
    AppTest::TestApp app;
    // Created for each test and deleted in TearDown; a test that deletes it itself sets it to
    // nullptr so the second delete does nothing.
    GameStateManager* manager = new GameStateManager();
    TestScreen* a = new TestScreen("A");
    TestScreen* b = new TestScreen("B");

    void SetUp() override
    {
        gLog.clear();
        app.mWidth = 800;
        app.mHeight = 600;
        // Both screens get the full 800 by 600 area, report to the manager as their listener and
        // are registered under their names, so FindState("B") resolves to b.
        for (TestScreen* s : {a, b}) {
            s->Resize(0, 0, 800, 600);
            s->mListener = manager;
            manager->RegisterState(s->mName, s);
        }
    }
    void TearDown() override
    {
        delete manager;
        DeleteFaders();
        // Flushes deletions queued while the manager and faders were torn down.
        app.ProcessSafeDeletes();
    }
    // Faders still running, as the application's end deletes them.
    void DeleteFaders()
    {
        // Collected first, because removing widgets from mWidgets while looping over it would
        // break the loop.
        std::vector<Widget*> faders;
        for (Widget* w : app.mWidgetManager->mWidgets)
            if (dynamic_cast<FullscreenFadder*>(w) != nullptr || dynamic_cast<FadderShiftScreens*>(w) != nullptr)
                faders.push_back(w);
        for (Widget* w : faders) {
            app.mWidgetManager->RemoveWidget(w);
            delete w;
        }
    }
    // One drawn frame of one update tick: fractional updates, then the queued deletions.
    void Frame()
    {
        app.mWidgetManager->UpdateFrameFraction(1.0f);
        app.ProcessSafeDeletes();
    }
    template <typename W>
    int Count()
    {
        int n = 0;
        for (Widget* w : app.mWidgetManager->mWidgets)
            n += dynamic_cast<W*>(w) != nullptr;
        return n;
    }
};

} // namespace

TEST_F(ScreenStatesTest, EnteringAddsFocusesAndFadesInFromBlack)
{
    ASSERT_TRUE(manager->ChangeState(a));
    EXPECT_TRUE(app.mWidgetManager->HasWidget(a));
    EXPECT_EQ(app.mWidgetManager->mFocusWidget, a);
    ASSERT_EQ(Count<FullscreenFadder>(), 1);
    EXPECT_EQ(gLog, std::vector<std::string>({"enter A"}));
    // 28 steps of 0.035 make 0.98, short of the target, so the fade-in is still present; the 29th
    // step makes 1.015 and the fader goes.
    for (int i = 0; i < 28; ++i)
        Frame();
    EXPECT_EQ(Count<FullscreenFadder>(), 1);
    Frame(); // 29 ticks at 0.035 reach the target
    EXPECT_EQ(Count<FullscreenFadder>(), 0);
}

TEST_F(ScreenStatesTest, FadeOutRunsTheGoToCallbackOnceWhenBlack)
{
    manager->ChangeState(a);
    // 30 frames let A's own fade-in finish, so later counts see only the faders started
    // afterwards.
    for (int i = 0; i < 30; ++i)
        Frame();
    a->mTarget = "B";
    // The bound member runs GoToTarget on a once the screen is black.
    a->FadeOutThen(new CB_Callback<TestScreen>(a, &TestScreen::GoToTarget));
    // A second request during the fade is refused and its callback deleted unrun.
    int runs = 0;
    bool deleted = false;
    a->FadeOutThen(new ProbeCallback(&runs, &deleted));
    EXPECT_TRUE(deleted);
    EXPECT_EQ(runs, 0);
    // The fade-out uses the same 29-frame timing: on the 29th frame the callback changes to B,
    // logging A's leave before B's enter.
    for (int i = 0; i < 28; ++i)
        Frame();
    EXPECT_EQ(manager->GetCurrentState(), a);
    Frame();
    EXPECT_EQ(manager->GetCurrentState(), b);
    EXPECT_FALSE(app.mWidgetManager->HasWidget(a));
    EXPECT_TRUE(app.mWidgetManager->HasWidget(b));
    EXPECT_EQ(gLog, std::vector<std::string>({"enter A", "leave A", "enter B"}));
    // After leaving, A's fade state is reset: mLeft is set, it is not fading and it holds no
    // callback.
    EXPECT_TRUE(a->mLeft);
    EXPECT_FALSE(a->mFading);
    EXPECT_EQ(a->mPendingCallback, nullptr);
    EXPECT_EQ(Count<FullscreenFadder>(), 1); // B fades in
}

TEST_F(ScreenStatesTest, UnknownTargetLeavesOnFirstVisitAndStaysOnLater)
{
    manager->ChangeState(a);
    a->mTarget = "Nowhere";
    a->FadeOutThen(new CB_Callback<TestScreen>(a, &TestScreen::GoToTarget));
    // 40 frames exceed the 29 the fade needs, so the callback has run and the change to the
    // unregistered name has failed.
    for (int i = 0; i < 40; ++i)
        Frame();
    // On this first visit A is taken out of the widget tree even though it stays the current
    // state.
    EXPECT_FALSE(app.mWidgetManager->HasWidget(a));
    EXPECT_EQ(manager->GetCurrentState(), a);

    // Entered again (the same object): now a failed change leaves it in the tree.
    manager->ChangeState(b);
    manager->ChangeState(a);
    a->FadeOutThen(new CB_Callback<TestScreen>(a, &TestScreen::GoToTarget));
    for (int i = 0; i < 40; ++i)
        Frame();
    EXPECT_TRUE(app.mWidgetManager->HasWidget(a));
}

TEST_F(ScreenStatesTest, ChangesAreRefusedOnceQuitIsSet)
{
    manager->ChangeState(a);
    manager->SetQuit();
    // After SetQuit both ChangeState and PushState return false, and A stays current.
    EXPECT_FALSE(manager->ChangeState(b));
    EXPECT_FALSE(manager->PushState(b));
    EXPECT_EQ(manager->GetCurrentState(), a);
}

// The manager's end exits the fading screen, whose pending go-to callback then asks for a
// change of state inside the destructor: refused, and nothing is entered.
TEST_F(ScreenStatesTest, PendingGoToCallbackDoesNotChangeStateInTheDestructor)
{
    manager->ChangeState(a);
    a->mTarget = "B";
    a->FadeOutThen(new CB_Callback<TestScreen>(a, &TestScreen::GoToTarget));
    // Five frames leave the fade-out far from its 29-frame end, so the go-to callback is still
    // pending when the manager is deleted.
    for (int i = 0; i < 5; ++i)
        Frame();
    DeleteFaders(); // the faders go first, as at the application's end
    delete manager;
    // Cleared so the delete in TearDown does nothing.
    manager = nullptr;
    EXPECT_EQ(gLog, std::vector<std::string>({"enter A", "leave A"}));
}

TEST_F(ScreenStatesTest, PushAndPop)
{
    manager->ChangeState(a);
    EXPECT_FALSE(manager->PushState(b)); // the default Suspend refuses
    // Popping the only state leaves the stack empty, which sets mQuit and leaves no current state.
    manager->PopState();
    EXPECT_TRUE(manager->mQuit);
    EXPECT_EQ(manager->GetCurrentState(), nullptr);
}

TEST_F(ScreenStatesTest, FadeRequestsDuringShutdownAreDropped)
{
    manager->ChangeState(a);
    // With the shutdown flag set, FadeOutThen deletes the callback at once without running it and
    // does not start fading.
    app.mShutdown = true;
    int runs = 0;
    bool deleted = false;
    a->FadeOutThen(new ProbeCallback(&runs, &deleted));
    EXPECT_TRUE(deleted);
    EXPECT_FALSE(a->mFading);
    // Restored before TearDown runs.
    app.mShutdown = false;
}

TEST_F(ScreenStatesTest, FaderWithoutCallbackRemovesItselfSilently)
{
    // No pointer is kept: the fader goes away by itself within 29 frames, having no callback to
    // run.
    new FullscreenFadder(false);
    for (int i = 0; i < 29; ++i)
        Frame();
    EXPECT_EQ(Count<FullscreenFadder>(), 0);
}

// The slide between two stacked screens: 250 ticks, a cosine ease of the offset, both
// screens updated while detached, and the callback once at the end.
TEST_F(ScreenStatesTest, ShiftSlidesDownInTwoHundredFiftyTicksAndRunsItsCallback)
{
    int runs = 0;
    bool deleted = false;
    // Slides from A down to B; the offset runs from 0 towards 4200 over 250 ticks.
    auto* shift = new FadderShiftScreens(true, a, b, new ProbeCallback(&runs, &deleted));
    EXPECT_EQ(shift->mOffset, 0);
    const int aUpdatesBefore = a->mUpdateCount;
    // Each pass runs one whole UpdateFrame and one fractional frame; at tick 125, half-way, the
    // cosine ease puts the offset near half of 4200, that is 2100.
    for (int i = 0; i < 125; ++i) {
        app.mWidgetManager->UpdateFrame();
        Frame();
    }
    EXPECT_NEAR(shift->mOffset, 2100, 25);
    // A keeps being updated at least once per frame although it is no longer in the widget tree.
    EXPECT_GE(a->mUpdateCount - aUpdatesBefore, 125);
    EXPECT_FALSE(app.mWidgetManager->HasWidget(a));
    for (int i = 0; i < 124; ++i)
        Frame();
    // After 249 ticks the callback has not run and the offset is still below 4200; tick 250 runs
    // it once, deletes it, and the fader removes itself.
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(shift->mOffset < 4200, true);
    const int last = shift->mOffset;
    Frame();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(deleted);
    EXPECT_GT(4201, last);
    EXPECT_EQ(Count<FadderShiftScreens>(), 0);
}

TEST_F(ScreenStatesTest, ShiftUpwardStartsWithTheLowerScreenInView)
{
    auto* shift = new FadderShiftScreens(false, a, b, nullptr);
    // An upward slide starts at the full offset of 4200 and ends in the same 250 ticks; a null
    // callback is accepted.
    EXPECT_EQ(shift->mOffset, 4200);
    for (int i = 0; i < 250; ++i)
        Frame();
    EXPECT_EQ(Count<FadderShiftScreens>(), 0);
}

namespace {
struct Counted : Singleton<Counted> {
    // Counts constructions so the test can tell a fresh instance from the first.
    static inline int made = 0;
    Counted() { ++made; }
};
} // namespace

TEST(SingletonTest, GetInstanceAfterDeletionMakesAFreshOne)
{
    Counted* first = Counted::GetInstance();
    EXPECT_EQ(Counted::GetInstance(), first);
    // DeleteInstance clears the stored instance, so PeekInstance reports null and the next
    // GetInstance constructs again, bringing made to 2.
    Counted::DeleteInstance();
    EXPECT_EQ(Counted::PeekInstance(), nullptr);
    Counted* second = Counted::GetInstance();
    EXPECT_NE(second, nullptr);
    EXPECT_EQ(Counted::made, 2);
    // Deleted again so no instance outlives the test.
    Counted::DeleteInstance();
}
