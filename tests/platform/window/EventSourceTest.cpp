#include "platform/system/Clock.h"
#include "platform/window/EventSource.h"
#include "tests/support/FakeClockScope.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <vector>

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

namespace {

SDL_Event EventSourceTestMotion(uint32_t window, int x, int y)
{
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = window;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

} // namespace

// A burst of mouse moves is one move to the last place; moves on either side of a button
// press, of another window or with other buttons held stay apart.
TEST(EventSourceTest, MovesInARowAreOneMoveToTheLastPlace)
{
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    std::vector<SDL_Event> events;
    for (int i = 0; i < 300; ++i)
        events.push_back(EventSourceTestMotion(4, i, 2 * i));
    SDL_Event down{};
    down.type = SDL_MOUSEBUTTONDOWN;
    down.button.windowID = 4;
    down.button.button = SDL_BUTTON_LEFT;
    down.button.clicks = 1;
    down.button.x = 299;
    down.button.y = 598;
    events.push_back(down);
    events.push_back(EventSourceTestMotion(4, 10, 11)); // dragging: the left button is held
    events.push_back(EventSourceTestMotion(4, 12, 13));
    events.push_back(EventSourceTestMotion(9, 1, 1));   // another window
    events.push_back(EventSourceTestMotion(4, 14, 15));
    for (SDL_Event& e : events)
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();

    EventSource source;
    std::vector<WindowMessage> got;
    WindowMessage m;
    while (source.PeekMessage(m))
        got.push_back(m);
    SDL_QuitSubSystem(SDL_INIT_EVENTS);

    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got[0].message, WM_MOUSEMOVE);
    EXPECT_EQ(got[0].lParam, MakeLParam(299, 598));
    EXPECT_EQ(got[1].message, WM_LBUTTONDOWN);
    EXPECT_EQ(got[2].message, WM_MOUSEMOVE);
    EXPECT_EQ(got[2].wParam, MK_LBUTTON);
    EXPECT_EQ(got[2].lParam, MakeLParam(12, 13));
    EXPECT_EQ(got[3].window, 9u);
    EXPECT_EQ(got[4].window, 4u);
    EXPECT_EQ(got[4].lParam, MakeLParam(14, 15));
}

// What the program pushed into SDL's queue is taken at every look, however soon after the
// last.
TEST(EventSourceTest, EventsPushedBetweenLooksAreTakenAtOnce)
{
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    EventSource source;
    WindowMessage m;
    EXPECT_FALSE(source.PeekMessage(m));
    for (int i = 0; i < 50; ++i) {
        SDL_Event e = EventSourceTestMotion(4, i, i + 1);
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
        ASSERT_TRUE(source.PeekMessage(m)) << "look " << i;
        EXPECT_EQ(m.lParam, MakeLParam(i, i + 1));
        EXPECT_FALSE(source.PeekMessage(m));
    }
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

// Every look that finds nothing queued asks the window system: a request to quit that
// arrives right after a look (SIGTERM, which SDL turns into a quit event when it pumps)
// is the close message of the very next look, however soon it comes.
TEST(EventSourceTest, EveryLookAsksTheWindowSystem)
{
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    struct sigaction current {};
    ASSERT_EQ(sigaction(SIGTERM, nullptr, &current), 0);
    ASSERT_NE(current.sa_handler, SIG_DFL) << "SDL catches SIGTERM once its events start";
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    EventSource source;
    source.Translator().SetMainWindow(7);
    WindowMessage m;
    for (int i = 0; i < 20; ++i) {
        EXPECT_FALSE(source.PeekMessage(m)) << "look " << i;
        ASSERT_EQ(raise(SIGTERM), 0);
        ASSERT_TRUE(source.PeekMessage(m)) << "look " << i;
        EXPECT_EQ(m.window, 7u);
        EXPECT_EQ(m.message, WM_CLOSE);
    }
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}
