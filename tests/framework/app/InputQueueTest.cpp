/*
 * Tests how TestApp defers window messages: Send puts each one on mDeferredMessages, and
 * ProcessDeferredMessages later hands them to the widgets. Some tests inspect the queue directly
 * to see which messages were merged or dropped on arrival. Others drain the queue and check what a
 * probe widget received. Each test builds a FakeClockScope before the TestApp so both run on the
 * fake clock. Each probe added with AddFocusedProbe is removed with RemoveProbe before the app
 * goes out of scope.
 */
#include "tests/framework/app/TestApp.h"

#include "platform/window/VirtualKeys.h"

#include <gtest/gtest.h>

using namespace AppTest;
using namespace Platform;
using namespace Zorva;

namespace {

// Keeps only the message ids, in queue order, so a test can compare the sequence without the
// wParam and lParam values.
std::vector<uint32_t> QueuedKinds(const TestApp& app)
{
    std::vector<uint32_t> kinds;
    for (const QueuedMessage& m : app.mDeferredMessages)
        kinds.push_back(m.message);
    return kinds;
}

// Calls ProcessDeferredMessages until it reports false; the close test shows it returns true while
// a message is handled and false once the close has shut the app down.
void DrainQueue(TestApp& app)
{
    while (app.ProcessDeferredMessages(true)) {
    }
}

} // namespace

// A timer is dropped when the last queued entry is already a timer, but the key press breaks the
// run, so five sends leave three entries.
TEST(InputQueueTest, TimerFloodQueuesOnceInARow)
{
    FakeClockScope time;
    TestApp app;
    app.Send(WM_TIMER, ZorvaAppBase::kTimerId);
    app.Send(WM_TIMER, ZorvaAppBase::kTimerId);
    app.Send(WM_KEYDOWN, 'A');
    app.Send(WM_TIMER, ZorvaAppBase::kTimerId);
    app.Send(WM_TIMER, ZorvaAppBase::kTimerId);
    EXPECT_EQ(QueuedKinds(app), (std::vector<uint32_t>{WM_TIMER, WM_KEYDOWN, WM_TIMER}));
}

// While a colour change is queued, a later display or colour change is dropped, even with a key
// press between them.
TEST(InputQueueTest, OneColourOrDisplayChangeWaitsAtATime)
{
    FakeClockScope time;
    TestApp app;
    app.Send(WM_SYSCOLORCHANGE);
    app.Send(WM_KEYDOWN, 'A');
    app.Send(WM_DISPLAYCHANGE);
    app.Send(WM_SYSCOLORCHANGE);
    EXPECT_EQ(QueuedKinds(app), (std::vector<uint32_t>{WM_SYSCOLORCHANGE, WM_KEYDOWN}));
}

// Once WM_CLOSE is queued, every later message is refused, so 'B' and the clicks never reach the
// probe.
TEST(InputQueueTest, NothingIsQueuedAfterAClose)
{
    FakeClockScope time;
    TestApp app;
    ProbeWidget* probe = app.AddFocusedProbe();
    app.Send(WM_KEYDOWN, 'A');
    app.Send(WM_CLOSE);
    app.Send(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(5, 5));
    app.Send(WM_LBUTTONUP, 0, MakeLParam(5, 5));
    app.Send(WM_KEYDOWN, 'B');
    EXPECT_EQ(QueuedKinds(app), (std::vector<uint32_t>{WM_KEYDOWN, WM_CLOSE}));

    // The first call delivers the key press and returns true; the second handles the close, sets
    // mShutdown and returns false.
    EXPECT_TRUE(app.ProcessDeferredMessages(true));
    EXPECT_FALSE(app.mShutdown);
    EXPECT_FALSE(app.ProcessDeferredMessages(true));
    EXPECT_TRUE(app.mShutdown); // the close ends the application at its turn
    EXPECT_TRUE(app.mCloseRequested);
    EXPECT_EQ(probe->keysDown, std::vector<int>{'A'});
    app.RemoveProbe(probe);
}

TEST(InputQueueTest, AltEnterSwitchesScreenModeUnlessRefused)
{
    // forced, fellBack and windowed set the app's state, and switches is the expected outcome;
    // either refusal flag means Alt+Enter stays an ordinary key pair.
    struct Case { bool forced, fellBack, windowed; bool switches; };
    const Case cases[] = {
        {false, false, true, true},
        {false, false, false, true},
        {true, false, false, false},
        {false, true, true, false},
    };
    for (const Case& c : cases) {
        FakeClockScope time;
        TestApp app;
        ProbeWidget* probe = app.AddFocusedProbe();
        app.mForcedFullScreen = c.forced;
        app.mFellBackToWindowed = c.fellBack;
        app.mWindowed = c.windowed;
        app.Send(WM_SYSKEYDOWN, VK_MENU);
        app.Send(WM_SYSKEYDOWN, VK_RETURN);
        EXPECT_TRUE(app.mAltDown);
        DrainQueue(app);
        if (c.switches) {
            ASSERT_EQ(app.switches.size(), 1u);
            // The first element is the windowed flag requested: from a window (windowed true) the
            // switch asks for false.
            EXPECT_EQ(app.switches[0].first, !c.windowed);
            EXPECT_FALSE(app.switches[0].second);
            // The held keys are forgotten; Enter never reaches the widgets.
            EXPECT_FALSE(app.mAltDown);
            EXPECT_FALSE(app.mWidgetManager->mKeyDown[VK_MENU]);
            EXPECT_EQ(probe->keysDown, std::vector<int>{VK_MENU});
        } else {
            EXPECT_TRUE(app.switches.empty());
            EXPECT_EQ(probe->keysDown, (std::vector<int>{VK_MENU, VK_RETURN}));
        }
        app.RemoveProbe(probe);
    }
    // Enter without Alt is an ordinary key.
    FakeClockScope time;
    TestApp app;
    ProbeWidget* probe = app.AddFocusedProbe();
    app.Send(WM_KEYDOWN, VK_RETURN);
    DrainQueue(app);
    EXPECT_TRUE(app.switches.empty());
    EXPECT_EQ(probe->keysDown, std::vector<int>{VK_RETURN});
    app.RemoveProbe(probe);
}

TEST(InputQueueTest, SystemCharactersAndGlobalKeys)
{
    struct GlobalApp : TestApp {
        // Ctrl+Q counts as a global key, so Send handles it at once and never queues it.
        bool HandleGlobalKey(int key, bool ctrl, bool) override { return key == 'Q' && ctrl; }
    };
    FakeClockScope time;
    GlobalApp app;
    // HandleSysChar accepts 13, 'r' and 'R' and rejects 'x'.
    EXPECT_TRUE(app.HandleSysChar(13));
    EXPECT_TRUE(app.HandleSysChar('r'));
    EXPECT_TRUE(app.HandleSysChar('R'));
    EXPECT_FALSE(app.HandleSysChar('x'));
    app.Send(WM_KEYDOWN, VK_CONTROL);
    app.Send(WM_KEYDOWN, 'Q');
    app.Send(WM_KEYUP, VK_CONTROL);
    app.Send(WM_KEYDOWN, 'Q');
    // Four sends leave three entries because the Ctrl+Q press was taken by HandleGlobalKey;
    // mCtrlDown is already false because the key-up is tracked as it arrives.
    EXPECT_EQ(QueuedKinds(app), (std::vector<uint32_t>{WM_KEYDOWN, WM_KEYUP, WM_KEYDOWN}));
    EXPECT_FALSE(app.mCtrlDown);
}

TEST(InputQueueTest, CtrlAltDTogglesDebugKeys)
{
    FakeClockScope time;
    TestApp app;
    ProbeWidget* probe = app.AddFocusedProbe();
    // Each round sends the same chord: the first turns mDebugKeys on and the second turns it off
    // again.
    for (int round = 0; round < 2; ++round) {
        app.Send(WM_KEYDOWN, VK_CONTROL);
        app.Send(WM_KEYDOWN, VK_MENU);
        app.Send(WM_KEYDOWN, 'D');
        app.Send(WM_KEYUP, 'D');
        app.Send(WM_KEYUP, VK_MENU);
        app.Send(WM_KEYUP, VK_CONTROL);
        DrainQueue(app);
        EXPECT_EQ(app.mDebugKeys, round == 0);
    }
    app.RemoveProbe(probe);
}

// At half sensitivity, moves of 3 pixels advance the cursor 1, 2, 1, 2 ... as the half
// pixels add up; a move that ends where the last one did is not queued.
TEST(InputQueueTest, MouseSensitivityKeepsFractionalRemainders)
{
    FakeClockScope time;
    TestApp app;
    app.mMouseSensitivity = 0.5f;
    // The first move has no earlier position to scale against, so it is queued unscaled.
    app.Send(WM_MOUSEMOVE, 0, MakeLParam(100, 100)); // first position: taken as it is
    ASSERT_EQ(app.mDeferredMessages.size(), 1u);
    EXPECT_EQ(LowWordSigned(app.mDeferredMessages.back().lParam), 100);
    app.mMouseInWindow = true;

    int x = 100;
    std::vector<int> steps;
    for (int i = 0; i < 6; ++i) {
        // Trace: 3 × 0.5 = 1.5 moves 1 pixel and keeps 0.5; the next 1.5 + 0.5 = 2.0 moves 2
        // pixels and keeps 0.
        app.Send(WM_MOUSEMOVE, 0, MakeLParam(x + 3, 100));
        const int newX = LowWordSigned(app.mDeferredMessages.back().lParam);
        steps.push_back(newX - x);
        x = newX;
    }
    EXPECT_EQ(steps, (std::vector<int>{1, 2, 1, 2, 1, 2}));

    // Records the queue length so the echo below can be shown to add nothing.
    const size_t queued = app.mDeferredMessages.size();
    app.Send(WM_MOUSEMOVE, 0, MakeLParam(x, 100)); // the echo of the cursor move
    EXPECT_EQ(app.mDeferredMessages.size(), queued);
}

TEST(InputQueueTest, WheelDeltasBecomeWholeNotches)
{
    FakeClockScope time;
    TestApp app;
    ProbeWidget* probe = app.AddFocusedProbe();
    for (int delta : {240, -120, 60, -360})
        app.Send(WM_MOUSEWHEEL, uintptr_t(uint16_t(int16_t(delta))) << 16, 0);
    DrainQueue(app);
    EXPECT_EQ(probe->wheel, (std::vector<int>{2, -1, 0, -3}));
    app.RemoveProbe(probe);
}

TEST(InputQueueTest, ClicksReachTheWidgetUnderTheMouseAsClickCodes)
{
    struct ClickProbe : ProbeWidget {
        std::vector<std::pair<int, int>> downs; // (button, count)
        std::vector<std::pair<int, int>> ups;
        using ProbeWidget::MouseDown;
        using ProbeWidget::MouseUp;
        // The using declarations above keep the base class's other MouseDown and MouseUp overloads
        // visible next to these overrides.
        void MouseDown(int, int, int button, int count) override { downs.push_back({button, count}); }
        void MouseUp(int, int, int button, int count) override { ups.push_back({button, count}); }
    };
    FakeClockScope time;
    TestApp app;
    auto* probe = new ClickProbe();
    probe->Resize(10, 10, 50, 50);
    app.mWidgetManager->AddWidget(probe);
    // Sets the screen rects so that (20, 20) falls inside the probe, which spans 10 to 60.
    app.mWidgetManager->SetScreenRects(Rect(0, 0, 640, 480), Rect(0, 0, 640, 480));

    const intptr_t at = MakeLParam(20, 20);
    // Left, right and middle become buttons 0, 1 and 2; a double click is reported as a down with
    // count 2, and every up has count 1.
    for (uint32_t m : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP, WM_RBUTTONDOWN, WM_RBUTTONUP,
                       WM_RBUTTONDBLCLK, WM_RBUTTONUP, WM_MBUTTONDOWN, WM_MBUTTONUP})
        app.Send(m, 0, at);
    DrainQueue(app);
    const std::vector<std::pair<int, int>> downs = {{0, 1}, {0, 2}, {1, 1}, {1, 2}, {2, 1}};
    const std::vector<std::pair<int, int>> ups = {{0, 1}, {0, 1}, {1, 1}, {1, 1}, {2, 1}};
    EXPECT_EQ(probe->downs, downs);
    EXPECT_EQ(probe->ups, ups);
    EXPECT_TRUE(app.mMouseInWindow);
    app.mWidgetManager->RemoveWidget(probe);
    delete probe;
}

TEST(InputQueueTest, FocusFollowsActivationAndMinimising)
{
    FakeClockScope time;
    TestApp app;
    struct FocusProbe : ProbeWidget {
        int gained = 0, lost = 0;
        void GotFocus() override { ProbeWidget::GotFocus(); ++gained; }
        void LostFocus() override { ProbeWidget::LostFocus(); ++lost; }
    };
    auto* probe = new FocusProbe();
    app.mWidgetManager->AddWidget(probe);
    app.mWidgetManager->SetFocus(probe);

    // wParam 0 means the app is deactivated: once the queue drains, the focus is lost and the app
    // is muted once.
    app.Send(WM_ACTIVATEAPP, 0);
    EXPECT_FALSE(app.mActive); // set at once by the window procedure
    DrainQueue(app);
    EXPECT_FALSE(app.mHasFocus);
    EXPECT_EQ(app.mMuteCount, 1);
    EXPECT_EQ(app.mAutoMuteCount, 1);
    EXPECT_EQ(probe->lost, 1);

    app.Send(WM_ACTIVATEAPP, 1);
    // The minimise arrives while the activation is still queued, so after draining the app stays
    // without focus.
    app.Send(WM_SIZE, SIZE_MINIMIZED);
    EXPECT_TRUE(app.mMinimizedNow);
    DrainQueue(app);
    EXPECT_TRUE(app.mMinimized);
    EXPECT_FALSE(app.mHasFocus);
    EXPECT_EQ(app.mMuteCount, 2); // muted for being minimised and for losing the focus
    EXPECT_EQ(app.mAutoMuteCount, 2);

    app.Send(WM_SIZE, SIZE_RESTORED);
    DrainQueue(app);
    EXPECT_TRUE(app.mHasFocus);
    EXPECT_EQ(app.mMuteCount, 0);
    EXPECT_EQ(app.mAutoMuteCount, 0);
    EXPECT_EQ(probe->gained, 3); // when it took the focus, on activation, on restoring

    app.Send(WM_SIZE, SIZE_MAXIMIZED);
    DrainQueue(app);
    ASSERT_EQ(app.switches.size(), 1u); // maximising the frame means full screen
    EXPECT_FALSE(app.switches[0].first);
    app.mWidgetManager->RemoveWidget(probe);
    delete probe;
}

TEST(InputQueueTest, CharactersAndKeysOfOtherWindowsAreNotQueued)
{
    FakeClockScope time;
    TestApp app;
    ProbeWidget* probe = app.AddFocusedProbe();
    // A handle other than Main() is treated as another window, so its key press is never queued.
    app.MainWindowProc(app.Main() + 1000, WM_KEYDOWN, 'A', 0);
    // The character 0xE9 reaches the probe as a single char with that value.
    app.Send(WM_CHAR, 0xE9);
    DrainQueue(app);
    EXPECT_TRUE(probe->keysDown.empty());
    EXPECT_EQ(probe->chars, std::vector<char>{char(0xE9)});
    app.RemoveProbe(probe);
}
