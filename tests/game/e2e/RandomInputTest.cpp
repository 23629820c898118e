/*
 * Checks the random input generator without a game or a window: the same seed must replay the same
 * events, long runs must stay balanced and inside the window's bounds, an empty window view must
 * yield nothing, mode switches can be turned off, and the static close and come-back events carry
 * the right window id in the right order. The two helpers give every test the same fixed 800 by
 * 600 view, with window id 7, and a fresh generator stepped a given number of ticks.
 */
#include "tests/game/e2e/RandomInput.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

using RandomRun::RandomInput;
using RandomRun::WindowView;

namespace {

// The press and release checks below expect coordinates inside 800 by 600 even for the second
// target.
WindowView RandomInputTestView()
{
    WindowView view;
    view.window = 7;
    view.width = 800;
    view.height = 600;
    view.targets = {{100, 100, 40, 20}, {700, 550, 200, 200}}; // the second reaches past the window
    return view;
}

// Events from all ticks are appended in order to one vector, so the result is the whole sequence
// of the run.
std::vector<SDL_Event> RandomInputTestRun(uint64_t seed, int ticks)
{
    RandomInput input(seed);
    const WindowView view = RandomInputTestView();
    std::vector<SDL_Event> events;
    for (int i = 0; i < ticks; ++i)
        input.Step(view, events);
    return events;
}

// Compares every byte of the union, padding included, so two events count as equal only when they
// were built byte for byte alike.
bool SameEvent(const SDL_Event& a, const SDL_Event& b)
{
    return std::memcmp(&a, &b, sizeof(SDL_Event)) == 0;
}

} // namespace

TEST(RandomInputTest, TheSameSeedGivesTheSameEventsAndAnotherSeedOthers)
{
    const std::vector<SDL_Event> first = RandomInputTestRun(36, 5000);
    const std::vector<SDL_Event> again = RandomInputTestRun(36, 5000);
    const std::vector<SDL_Event> other = RandomInputTestRun(37, 5000);
    // More than 500 events in 5000 ticks keeps the replay comparison from passing on an almost
    // empty run.
    ASSERT_GT(first.size(), 500u);
    ASSERT_EQ(first.size(), again.size());
    for (size_t i = 0; i < first.size(); ++i)
        ASSERT_TRUE(SameEvent(first[i], again[i])) << "event " << i;
    // A different length already counts as a difference; otherwise the events are compared index
    // by index until the first mismatch.
    bool differs = first.size() != other.size();
    for (size_t i = 0; !differs && i < first.size(); ++i)
        differs = !SameEvent(first[i], other[i]);
    EXPECT_TRUE(differs);
}

// Over a long run: every kind of input comes, all of it for the given window and inside it
// (but the short trips of the mouse off its left edge), every pressed button and key is
// released, every minimise restored and every lost focus regained, and nothing asks to
// close: neither a close of the window nor Alt+F4.
TEST(RandomInputTest, InputIsBalancedInsideTheWindowAndNeverCloses)
{
    RandomInput input(5);
    const WindowView view = RandomInputTestView();
    std::vector<SDL_Event> events;
    for (int i = 0; i < 200000; ++i)
        input.Step(view, events);
    // Stepping on until Busy is false lets the last action finish, so its releases and restores
    // land in the events before the balance is checked.
    while (input.Busy())
        input.Step(view, events);

    std::set<int> buttonsDown;
    std::set<int> keysDown;
    bool alt = false;
    bool minimised = false;
    bool focused = true;
    std::set<uint32_t> types;
    for (const SDL_Event& e : events) {
        types.insert(e.type);
        switch (e.type) {
        case SDL_MOUSEMOTION:
            EXPECT_EQ(e.motion.windowID, 7u);
            EXPECT_LT(e.motion.x, 800);
            EXPECT_GE(e.motion.y, 0);
            EXPECT_LT(e.motion.y, 600);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            EXPECT_EQ(e.button.windowID, 7u);
            EXPECT_GE(e.button.x, 0);
            EXPECT_LT(e.button.x, 800);
            EXPECT_GE(e.button.y, 0);
            EXPECT_LT(e.button.y, 600);
            if (e.type == SDL_MOUSEBUTTONDOWN)
                EXPECT_TRUE(buttonsDown.insert(e.button.button).second || e.button.clicks > 1);
            else
                EXPECT_EQ(buttonsDown.erase(e.button.button), 1u);
            break;
        case SDL_KEYDOWN:
            EXPECT_EQ(e.key.windowID, 7u);
            // Alt+F4 is caught either way: left Alt held down as a key of its own, or Alt set in
            // the modifier bits of the F4 press.
            EXPECT_FALSE(alt && e.key.keysym.sym == SDLK_F4) << "Alt+F4";
            EXPECT_FALSE((e.key.keysym.mod & KMOD_ALT) != 0 && e.key.keysym.sym == SDLK_F4) << "Alt+F4";
            if (e.key.keysym.sym == SDLK_LALT)
                alt = true;
            // A held key may only come down again as a repeat.
            EXPECT_TRUE(keysDown.insert(e.key.keysym.sym).second || e.key.repeat != 0);
            break;
        case SDL_KEYUP:
            if (e.key.keysym.sym == SDLK_LALT)
                alt = false;
            EXPECT_EQ(keysDown.erase(e.key.keysym.sym), 1u);
            break;
        case SDL_WINDOWEVENT:
            EXPECT_EQ(e.window.windowID, 7u);
            EXPECT_NE(e.window.event, SDL_WINDOWEVENT_CLOSE);
            if (e.window.event == SDL_WINDOWEVENT_MINIMIZED)
                minimised = true;
            if (e.window.event == SDL_WINDOWEVENT_RESTORED)
                minimised = false;
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
                focused = false;
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
                focused = true;
            break;
        default:
            break;
        }
        EXPECT_NE(e.type, SDL_QUIT);
    }
    EXPECT_TRUE(buttonsDown.empty());
    EXPECT_TRUE(keysDown.empty());
    EXPECT_FALSE(minimised);
    EXPECT_TRUE(focused);
    // The set holds each type once, so a count of 1 means that type was seen at least once.
    for (uint32_t type : {SDL_MOUSEMOTION, SDL_MOUSEBUTTONDOWN, SDL_MOUSEWHEEL, SDL_KEYDOWN, SDL_TEXTINPUT, SDL_WINDOWEVENT})
        EXPECT_EQ(types.count(type), 1u) << type;
    const RandomRun::InputStats& stats = input.Stats();
    // These kinds of input can't be told apart by event type alone, so the generator's own counts
    // are checked.
    EXPECT_GT(stats.doubleClicks, 0u);
    EXPECT_GT(stats.drags, 0u);
    EXPECT_GT(stats.minimizes, 0u);
    EXPECT_GT(stats.focusChanges, 0u);
    EXPECT_GT(stats.modeToggles, 0u);
}

TEST(RandomInputTest, NothingComesWithoutAWindowAndModeSwitchesCanBeLeftOut)
{
    RandomInput input(9);
    std::vector<SDL_Event> events;
    // A default view has window id 0 and size 0 by 0.
    for (int i = 0; i < 1000; ++i)
        input.Step(WindowView{}, events);
    EXPECT_TRUE(events.empty());

    // Same seed as before, so the one difference from a default run is the switch being off; a
    // nonzero click count shows the generator still acts.
    RandomInput quiet(9);
    quiet.SetModeToggles(false);
    const WindowView view = RandomInputTestView();
    for (int i = 0; i < 100000; ++i)
        quiet.Step(view, events);
    EXPECT_EQ(quiet.Stats().modeToggles, 0u);
    EXPECT_GT(quiet.Stats().clicks, 0u);
}

TEST(RandomInputTest, CloseEventsAskTheWindowToClose)
{
    // Exactly one event: the window's close request for the given id.
    const std::vector<SDL_Event> close = RandomInput::CloseEvents(3);
    ASSERT_EQ(close.size(), 1u);
    EXPECT_EQ(close[0].type, uint32_t(SDL_WINDOWEVENT));
    EXPECT_EQ(close[0].window.windowID, 3u);
    EXPECT_EQ(close[0].window.event, SDL_WINDOWEVENT_CLOSE);
}

TEST(RandomInputTest, ComingBackRestoresAMinimisedWindowBeforeTheFocus)
{
    // Without a minimise, coming back is the focus alone; with one, the restore must come before
    // the focus.
    const std::vector<SDL_Event> focus = RandomInput::ComeBackEvents(3, false);
    ASSERT_EQ(focus.size(), 1u);
    EXPECT_EQ(focus[0].window.event, SDL_WINDOWEVENT_FOCUS_GAINED);
    const std::vector<SDL_Event> restore = RandomInput::ComeBackEvents(3, true);
    ASSERT_EQ(restore.size(), 2u);
    EXPECT_EQ(restore[0].window.event, SDL_WINDOWEVENT_RESTORED);
    EXPECT_EQ(restore[1].window.event, SDL_WINDOWEVENT_FOCUS_GAINED);
    EXPECT_EQ(restore[1].window.windowID, 3u);
}
