#pragma once

#include <SDL.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace RandomRun {

// A rectangle of the window's client area that random clicks aim at now and then (a
// widget on screen); the rest of the clicks land anywhere in the window.
struct Target {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// What the generator knows of the window at a tick.
struct WindowView {
    uint32_t window = 0; // SDL's id of the game window
    int width = 0;       // client size in window pixels
    int height = 0;
    std::vector<Target> targets;
};

// SDL events of the game window, as the desktop sends them.
SDL_Event KeyEvent(uint32_t window, bool down, SDL_Keycode sym, SDL_Scancode scancode, uint16_t mod);
SDL_Event TextEvent(uint32_t window, char c);
SDL_Event MotionEvent(uint32_t window, int x, int y, uint32_t buttons);
SDL_Event ButtonEvent(uint32_t window, bool down, uint8_t button, int clicks, int x, int y);

// Counts of what was sent, for the run's summary.
struct InputStats {
    uint64_t clicks = 0;
    uint64_t doubleClicks = 0;
    uint64_t rightClicks = 0;
    uint64_t drags = 0;
    uint64_t moves = 0;
    uint64_t wheels = 0;
    uint64_t keys = 0;
    uint64_t typedText = 0;
    uint64_t focusChanges = 0;
    uint64_t minimizes = 0;
    uint64_t modeToggles = 0;
    uint64_t exposes = 0;
    uint64_t windowMoves = 0;

    std::string Summary() const;
};

// Random player input as SDL events, one tick at a time, from a fixed seed: the same
// seed and the same window views give the same events. Input comes in actions (a click,
// a drag over several ticks, a key press with its release and text, a spell out of focus
// or minimised and back, a switch between windowed and full screen); one action runs at a
// time, so every press is released and every minimise restored before the next action.
// Close requests are never made here (Alt+F4 included) except by CloseEvents.
class RandomInput {
public:
    explicit RandomInput(uint64_t seed);

    // Appends the events due at this tick (one call per update tick).
    void Step(const WindowView& view, std::vector<SDL_Event>& out);
    // Whether an action is under way (a button or key held, the window away).
    bool Busy() const { return !mPending.empty(); }
    // What ends the run: the window's close request.
    static std::vector<SDL_Event> CloseEvents(uint32_t window);
    // A player coming back to the window (restoring it first when it is minimised).
    static std::vector<SDL_Event> ComeBackEvents(uint32_t window, bool minimised);

    const InputStats& Stats() const { return mStats; }
    // How likely a new action is at an idle tick, in 1/1000.
    void SetActionRate(int perMille) { mActionRate = perMille; }
    // Allow or forbid the switch between windowed and full screen (slow on some drivers).
    void SetModeToggles(bool on) { mModeToggles = on; }

private:
    struct Pending {
        uint64_t tick;
        SDL_Event event;
    };

    uint64_t Next();
    int Below(int limit); // 0 .. limit-1
    int Between(int low, int high); // low .. high
    void Plan(const WindowView& view);
    void At(int delay, const SDL_Event& event);
    void PickPoint(const WindowView& view, int& x, int& y);

    void PlanClick(const WindowView& view, uint8_t button, int clicks);
    void PlanDrag(const WindowView& view);
    void PlanMove(const WindowView& view);
    void PlanWheel(const WindowView& view);
    void PlanKey(const WindowView& view);
    void PlanText(const WindowView& view);
    void PlanFocus(const WindowView& view);
    void PlanMinimize(const WindowView& view);
    void PlanModeToggle(const WindowView& view);
    void PlanWindowEvent(const WindowView& view, uint8_t kind, int data1, int data2, int delay);

    uint64_t mState;
    uint64_t mTick = 0;
    int mActionRate = 250;
    bool mModeToggles = true;
    std::deque<Pending> mPending; // in tick order
    InputStats mStats;
};

} // namespace RandomRun
