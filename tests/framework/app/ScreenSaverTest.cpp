#include "framework/app/ScreenSaver.h"

#include "framework/files/PathFunctions.h"

#include "platform/window/ScreenSaver.h"
#include "platform/window/VirtualKeys.h"
#include "tests/framework/app/TestApp.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/ScopedSetting.h"

#include <gtest/gtest.h>

#include <climits>
#include <regex>
#include <unistd.h>

using namespace AppTest;
using namespace Platform;
using namespace Zorva;

namespace {

// The desktop's screen saver as a test wants it; installed for the object's lifetime.
class FakeScreenSaverSystem : public ScreenSaverSystem {
public:
    ScreenSaverSettings settings{60, true};
    bool running = false;
    std::vector<bool> allowed;

    FakeScreenSaverSystem() : mPrevious(SetScreenSaverSystem(this)) {}
    ~FakeScreenSaverSystem() override { SetScreenSaverSystem(mPrevious); }
    ScreenSaverSettings Settings() override { return settings; }
    bool IsRunning() override { return running; }
    void AllowDesktopSaver(bool allow) override { allowed.push_back(allow); }

private:
    ScreenSaverSystem* mPrevious;
};

// The close the saver posts when it ends, if one is waiting.
bool ClosePosted(TestApp& app)
{
    WindowMessage message;
    bool posted = false;
    while (app.Events().PeekMessage(message))
        posted = posted || (message.message == WM_CLOSE && message.window == app.Main());
    return posted;
}

// An application in screen-saver mode whose main window was just made, the mouse at (0, 0).
struct SaverApp : TestApp {
    SaverApp()
    {
        mScreenSaverMode = true;
        mScreenSaver->mLogPath = folder.File("ScrError.txt");
        intptr_t result = 0;
        ScreenSaverFilter(0, 0, Main(), WM_CREATE, result);
    }
    void Move(int x, int y) { Send(WM_MOUSEMOVE, 0, MakeLParam(x, y)); }
};

} // namespace

// Two seconds before the desktop's saver, and never less than a second: a time-out of two
// seconds or less must not wrap round to a limit that is never reached.
TEST(ScreenSaverTest, IdleLimitIsSignedAndAtLeastOneSecond)
{
    const struct { int32_t timeout; uint32_t limit; } cases[] = {
        {60, 58000}, {10, 8000}, {3, 1000}, {2, 1000}, {1, 1000}, {0, 1000}, {-7, 1000}, {INT32_MAX, INT32_MAX},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScreenSaver::IdleLimitForTimeout(c.timeout), c.limit) << c.timeout;
}

// Suspended once idle passes the limit: no update tick, no drawing, no present. The next
// input brings the program back with everything dirty, unless the desktop's saver shows.
TEST(ScreenSaverTest, IdleSuspensionStopsUpdatesAndDrawingUntilInput)
{
    FakeClockScope time;
    FakeScreenSaverSystem desktop;
    desktop.settings = {1, true}; // limit 1000 ms
    TestApp app;
    ProbeWidget* probe = app.AddFocusedProbe();
    auto check = [&](uint32_t advance) {
        time.clock.Advance(advance);
        app.CheckScreenSaverIdle(time.clock.TickCount());
    };
    app.mLastInputTime = time.clock.TickCount();

    check(1000);
    EXPECT_FALSE(app.IsIdleSuspended());
    check(1);
    ASSERT_TRUE(app.IsIdleSuspended());
    EXPECT_FALSE(app.TryTickUpdate());
    probe->mDirty = true;
    EXPECT_FALSE(app.DrawIfNeeded());
    EXPECT_EQ(app.presents, 0);
    EXPECT_EQ(app.mUpdateCount, 0);

    // Input while the desktop's saver shows: still suspended.
    app.mLastInputTime = time.clock.TickCount();
    desktop.running = true;
    check(100);
    EXPECT_TRUE(app.IsIdleSuspended());
    desktop.running = false;
    probe->mDirty = false;
    check(100);
    EXPECT_FALSE(app.IsIdleSuspended());
    EXPECT_TRUE(probe->mDirty);
    EXPECT_TRUE(app.TryTickUpdate());
    app.RemoveProbe(probe);
}

// The draw step runs the idle test at most once a second.
TEST(ScreenSaverTest, DrawStepChecksOnceASecond)
{
    FakeClockScope time;
    FakeScreenSaverSystem desktop;
    desktop.settings = {1, true};
    TestApp app;
    app.mLastInputTime = time.clock.TickCount();
    app.DrawIfNeeded(); // checks: not idle yet
    time.clock.Advance(1500);
    app.DrawIfNeeded(); // checks: idle 1500 ms
    EXPECT_TRUE(app.IsIdleSuspended());
    time.clock.Advance(500);
    app.mLastInputTime = time.clock.TickCount();
    app.DrawIfNeeded(); // too soon for another check
    EXPECT_TRUE(app.IsIdleSuspended());
    time.clock.Advance(600);
    app.DrawIfNeeded();
    EXPECT_FALSE(app.IsIdleSuspended());
}

// A disabled desktop saver, full screen, screen-saver mode and this system's own answer
// (no screen saver) all keep the program running; a suspended program resumes when the
// settings read again find the saver disabled.
TEST(ScreenSaverTest, NoSuspensionWithoutADesktopSaverInAWindow)
{
    FakeClockScope time;
    const uint32_t start = time.clock.TickCount();
    {
        TestApp app; // the real back end: Linux desktops report no screen saver
        app.mLastInputTime = start;
        app.CheckScreenSaverIdle(start + 3600000);
        EXPECT_FALSE(app.IsIdleSuspended());
    }
    FakeScreenSaverSystem desktop;
    desktop.settings = {1, true};
    const struct { const char* name; bool windowed; bool saverMode; bool enabled; } cases[] = {
        {"disabled", true, false, false}, {"full screen", false, false, true}, {"screen-saver mode", true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        desktop.settings.enabled = c.enabled;
        TestApp app;
        app.mWindowedNow = c.windowed;
        app.mScreenSaverMode = c.saverMode;
        app.mLastInputTime = start;
        app.CheckScreenSaverIdle(start + 100000);
        EXPECT_FALSE(app.IsIdleSuspended());
    }

    desktop.settings.enabled = true;
    TestApp app;
    app.mLastInputTime = start;
    app.CheckScreenSaverIdle(start + 5000);
    ASSERT_TRUE(app.IsIdleSuspended());
    desktop.settings.enabled = false;
    app.CheckScreenSaverIdle(start + 10000); // settings not read again yet
    EXPECT_TRUE(app.IsIdleSuspended());
    app.CheckScreenSaverIdle(start + 15001);
    EXPECT_FALSE(app.IsIdleSuspended());
}

// Three moves to new positions are swallowed (a move to the same place does not count);
// the fourth ends the saver: it is passed on and a close is posted, which ends the run.
TEST(ScreenSaverTest, FourthMoveEndsTheSaver)
{
    FakeClockScope time;
    SaverApp app;
    app.Move(10, 10);
    app.Move(20, 10);
    app.Move(20, 10); // no move
    app.Move(20, 30);
    EXPECT_TRUE(app.mDeferredMessages.empty());
    EXPECT_FALSE(ClosePosted(app));

    app.Move(25, 30);
    ASSERT_EQ(app.mDeferredMessages.size(), 1u);
    EXPECT_EQ(app.mDeferredMessages.back().message, WM_MOUSEMOVE);
    EXPECT_TRUE(app.mScreenSaver->HasEnded());

    // The posted close goes the ordinary way; from now on every message passes.
    app.Move(1, 1);
    EXPECT_EQ(app.mDeferredMessages.size(), 2u);
    app.PumpWindowMessages();
    while (app.ProcessDeferredMessages(true)) {
    }
    EXPECT_TRUE(app.mShutdown);
}

// Key presses, clicks, a close and losing the activation end the saver at once; other
// messages, activation and messages of other windows do not. Some system commands are
// swallowed.
TEST(ScreenSaverTest, WhatEndsTheSaver)
{
    FakeClockScope time;
    const struct { const char* name; uint32_t message; uintptr_t wParam; bool ends; bool swallowed; } cases[] = {
        {"key", WM_KEYDOWN, 'A', true, false},
        {"system key", WM_SYSKEYDOWN, VK_MENU, true, false},
        {"left click", WM_LBUTTONDOWN, MK_LBUTTON, true, false},
        {"right click", WM_RBUTTONDOWN, MK_RBUTTON, true, false},
        {"middle click", WM_MBUTTONDOWN, MK_MBUTTON, true, false},
        {"close", WM_CLOSE, 0, true, false},
        {"deactivation", WM_ACTIVATEAPP, 0, true, false},
        {"activation", WM_ACTIVATEAPP, 1, false, false},
        {"key up", WM_KEYUP, 'A', false, false},
        {"character", WM_CHAR, 'a', false, false},
        {"wheel", WM_MOUSEWHEEL, 0, false, false},
        {"screen saver command", WM_SYSCOMMAND, SC_SCREENSAVE, false, true},
        {"close command", WM_SYSCOMMAND, SC_CLOSE | 2, false, true},
        {"next window command", WM_SYSCOMMAND, SC_NEXTWINDOW, false, true},
        {"monitor power command", WM_SYSCOMMAND, SC_MONITORPOWER, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SaverApp app;
        intptr_t result = 7;
        const bool answered = app.ScreenSaverFilter(0, c.wParam, app.Main(), c.message, result);
        EXPECT_EQ(answered, c.swallowed);
        EXPECT_EQ(result, answered ? 0 : 7);
        EXPECT_EQ(app.mScreenSaver->HasEnded(), c.ends);
        EXPECT_EQ(ClosePosted(app), c.ends);

        SaverApp other;
        other.MainWindowProc(other.mInvisibleWindow->Id(), c.message, c.wParam, 0);
        EXPECT_FALSE(other.mScreenSaver->HasEnded());
    }
}

// For a second after a monitor-power command, moves and activation changes do not end the
// saver (waking the monitor makes them), but a click does.
TEST(ScreenSaverTest, MonitorPowerGracePeriod)
{
    FakeClockScope time;
    SaverApp app;
    app.Send(WM_SYSCOMMAND, SC_MONITORPOWER, 2);
    for (int i = 1; i <= 5; ++i)
        app.Move(i * 10, 0);
    app.Send(WM_ACTIVATEAPP, 0);
    EXPECT_FALSE(app.mScreenSaver->HasEnded());
    time.clock.Advance(999);
    app.Move(100, 100);
    EXPECT_FALSE(app.mScreenSaver->HasEnded());
    time.clock.Advance(1);
    app.Move(110, 100);
    EXPECT_TRUE(app.mScreenSaver->HasEnded());
    EXPECT_TRUE(ClosePosted(app));

    SaverApp clicked;
    clicked.Send(WM_SYSCOMMAND, SC_MONITORPOWER, 2);
    clicked.Send(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(5, 5));
    EXPECT_TRUE(clicked.mScreenSaver->HasEnded());
}

// Message boxes and fatal errors are logged instead of shown, one line each with the local
// time and the tick count; the next run starts the file anew.
TEST(ScreenSaverTest, MessagesGoToTheLogFile)
{
    FakeClockScope time;
    std::string path;
    {
        SaverApp app;
        path = app.folder.File("old.txt");
        app.mScreenSaver->mLogPath = path;
        EXPECT_EQ(app.ShowMessageBox("first box", "Caption", MB_YESNO), IDOK);
        time.clock.Advance(250);
        app.ShowFatalError("fatal one");
        const std::string log = app.folder.ReadFile("old.txt");
        const std::regex lines("first box \\d\\d:\\d\\d:\\d\\d 1000\nfatal one \\d\\d:\\d\\d:\\d\\d 1250\n");
        EXPECT_TRUE(std::regex_match(log, lines)) << log;

        SaverApp next;
        next.mScreenSaver->mLogPath = path;
        EXPECT_EQ(next.ShowMessageBoxW(StringToWide("wide box"), StringToWide("Caption"), MB_OK), IDOK);
        const std::string fresh = app.folder.ReadFile("old.txt");
        EXPECT_TRUE(std::regex_match(fresh, std::regex("wide box \\d\\d:\\d\\d:\\d\\d 1250\n"))) << fresh;
    }
    // A log that cannot be opened loses the line and nothing else happens.
    SaverApp app;
    app.mScreenSaver->mLogPath = app.folder.File("missing/ScrError.txt");
    EXPECT_EQ(app.ShowMessageBox("lost", "Caption", MB_OK), IDOK);
}

// A headless run started with "-screensaver": one copy of many, no cursor, the desktop's own
// saver held off; mouse moves are swallowed and a key ends the run the ordinary way.
TEST(ScreenSaverTest, HeadlessRunAsAScreenSaverEndsOnAKey)
{
    TestSupport::TempDir home;
    TestSupport::ScopedEnvironment environment;
    environment.Set("XDG_DATA_HOME", home.Path());
    auto dataFolder = TestSupport::ScopedSetting::Keep(GetAppDataFolder, SetAppDataFolder); // the application sets it
    FakeScreenSaverSystem desktop;
    ZorvaAppBase app;
    app.mProductName = "ZorvaSaverTest" + std::to_string(::getpid());
    app.SetSettingsFile(home.File("registry.dat"));
    const char* argv[] = {"program", "-screensaver"};
    app.SetArguments(2, argv);
    app.Initialize();
    ASSERT_NE(app.mMainWindow, nullptr);
    EXPECT_TRUE(app.mScreenSaverMode);
    EXPECT_FALSE(app.mOnlyOneInstance);
    EXPECT_EQ(app.mCursorKind, 11);
    EXPECT_TRUE(app.mCursors.IsHidden()); // also before the mouse is seen in the window
    EXPECT_EQ(desktop.allowed, std::vector<bool>{false});

    ProbeWidget probe;
    probe.Resize(0, 0, app.mWidth, app.mHeight);
    app.mWidgetManager->AddWidget(&probe);
    app.mWidgetManager->SetFocus(&probe);
    const WindowId main = app.mMainWindow->Id();
    int mouseXBeforeKey = 0;
    probe.onUpdate = [&] {
        if (app.mUpdateCount == 5) {
            for (int i = 1; i <= 3; ++i)
                app.Events().PostMessage({main, WM_MOUSEMOVE, 0, MakeLParam(100 + i, 100)});
        } else if (app.mUpdateCount == 10) {
            mouseXBeforeKey = app.mWidgetManager->mLastMouseX;
            app.Events().PostMessage({main, WM_KEYDOWN, 'A', 0});
        } else if (app.mUpdateCount >= 1000) {
            app.Shutdown(); // the key never ended the saver
        }
    };
    app.Run();
    app.mWidgetManager->RemoveWidget(&probe);
    EXPECT_TRUE(app.mCloseRequested);
    EXPECT_LT(app.mUpdateCount, 1000);
    EXPECT_LT(mouseXBeforeKey, 100); // the swallowed moves never reached the widgets
    EXPECT_EQ(probe.keysDown, std::vector<int>{'A'});
}
