#include "framework/app/InputDispatcher.h"

#include "framework/app/ScreenModes.h"
#include "framework/graphics/DDInterface.h"
#include "tests/framework/app/TestApp.h"

#include <gtest/gtest.h>

using namespace AppTest;
using namespace Zorva;
using namespace Platform;

// Every message the window procedure queues reaches a handler, except the close, which
// ends the application at its turn; messages answered at once have none.
TEST(InputDispatcherTest, EveryQueuedMessageButCloseHasAHandler)
{
    const uint32_t queued[] = {
        WM_MOVE, WM_SIZE, WM_SYSCOLORCHANGE, WM_ACTIVATEAPP, WM_DISPLAYCHANGE, WM_KEYDOWN, WM_KEYUP,
        WM_CHAR, WM_SYSKEYDOWN, WM_SYSKEYUP, WM_TIMER, WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP,
        WM_LBUTTONDBLCLK, WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK, WM_MBUTTONDOWN, WM_MBUTTONUP,
        WM_MOUSEWHEEL,
    };
    for (uint32_t message : queued) {
        EXPECT_TRUE(InputDispatcher::IsQueuedMessage(message)) << message;
        EXPECT_TRUE(InputDispatcher::HasHandler(message)) << message;
    }
    EXPECT_TRUE(InputDispatcher::IsQueuedMessage(WM_CLOSE));
    EXPECT_FALSE(InputDispatcher::HasHandler(WM_CLOSE));
    for (uint32_t immediate : {WM_PAINT, WM_SETCURSOR, WM_ENABLE, WM_SYSCHAR, WM_ERASEBKGND}) {
        EXPECT_FALSE(InputDispatcher::IsQueuedMessage(immediate)) << immediate;
        EXPECT_FALSE(InputDispatcher::HasHandler(immediate)) << immediate;
    }
}

// A dispatcher of its own hands messages to the application's widgets without going
// through the queue; a message without a handler changes nothing.
TEST(InputDispatcherTest, DispatchesStraightToTheWidgets)
{
    FakeClockScope time;
    TestApp app;
    EventSource events;
    std::unique_ptr<DDInterface> noDisplay;
    ScreenModes modes(app, events, noDisplay);
    InputDispatcher dispatcher(app, modes);
    ProbeWidget* probe = app.AddFocusedProbe();

    dispatcher.Dispatch({app.Main(), WM_KEYDOWN, 'Q', 0}, true);
    dispatcher.Dispatch({app.Main(), WM_CHAR, 'q', 0}, true);
    dispatcher.Dispatch({app.Main(), WM_MOUSEWHEEL, uintptr_t(-2 * WHEEL_DELTA) << 16, 0}, true);
    dispatcher.Dispatch({app.Main(), WM_CLOSE, 0, 0}, true);
    EXPECT_EQ(probe->keysDown, std::vector<int>{'Q'});
    EXPECT_EQ(probe->chars, std::vector<char>{'q'});
    EXPECT_EQ(probe->wheel, std::vector<int>{-2});
    EXPECT_FALSE(app.mShutdown);
    EXPECT_TRUE(app.mDeferredMessages.empty());
    app.RemoveProbe(probe);
}
