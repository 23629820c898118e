#include "platform/system/Clock.h"
#include "platform/window/EventSource.h"
#include "tests/support/FakeClockScope.h"

#include <gtest/gtest.h>

using namespace Platform;

TEST(EventSourceTest, TimerIsDueOncePerIntervalAndAfterOtherMessages)
{
    TestSupport::FakeClockScope scope;
    EventSource source;
    WindowMessage m;
    source.SetTimer(5, 100, 10);
    EXPECT_FALSE(source.PeekMessage(m));
    scope.clock.Advance(9);
    EXPECT_FALSE(source.PeekMessage(m));
    scope.clock.Advance(1);
    source.PostMessage({5, WM_KEYDOWN, 'A', 0});
    ASSERT_TRUE(source.PeekMessage(m));
    EXPECT_EQ(m.message, WM_KEYDOWN);
    ASSERT_TRUE(source.PeekMessage(m));
    EXPECT_EQ(m.message, WM_TIMER);
    EXPECT_EQ(m.wParam, 100u);
    EXPECT_EQ(m.window, 5u);
    EXPECT_FALSE(source.PeekMessage(m));
    // A timer that fell far behind is due once, not once per missed interval.
    scope.clock.Advance(95);
    ASSERT_TRUE(source.PeekMessage(m));
    EXPECT_EQ(m.message, WM_TIMER);
    EXPECT_FALSE(source.PeekMessage(m));
}

TEST(EventSourceTest, KilledTimersAndForgottenWindowsStayQuiet)
{
    TestSupport::FakeClockScope scope;
    EventSource source;
    WindowMessage m;
    source.SetTimer(5, 100, 10);
    source.SetTimer(6, 100, 10);
    source.PostMessage({6, WM_CLOSE, 0, 0});
    source.KillTimer(5, 100);
    source.ForgetWindow(6);
    scope.clock.Advance(50);
    EXPECT_FALSE(source.PeekMessage(m));
}
