/*
 * Generates a repeatable stream of random player input as SDL events: a seeded splitmix64
 * generator drives every choice, so the same seed gives the same stream. Step is called once per
 * tick with a view of the window and its clickable targets; when the queue of pending events is
 * empty it may plan one action, picked by a weighted roll in Plan, whose helpers queue timed
 * events through At relative to the current tick. Step then hands out every queued event that is
 * due. Counts of each kind of action build up in mStats, which Summary prints.
 */
#include "tests/game/e2e/RandomInput.h"

#include <algorithm>
#include <cstring>
#include <sstream>

namespace RandomRun {

namespace {

// One key a random press can use, with its keycode, scancode and typed character.
struct RandomKey {
    SDL_Keycode sym;
    SDL_Scancode scancode;
    char text; // what the key types without modifiers; 0 for none
};

// Keys a player may press: letters, digits, the editing and moving keys, the function keys
// (F4 too: Alt is never held with it) and a few of the keypad.
std::vector<RandomKey> MakeRandomKeys()
{
    std::vector<RandomKey> keys;
    // Letters have consecutive keycodes and scancodes, so one offset serves both.
    for (int i = 0; i < 26; ++i)
        keys.push_back({SDL_Keycode(SDLK_a + i), SDL_Scancode(SDL_SCANCODE_A + i), char('a' + i)});
    // Keycodes run 0 to 9 but scancodes run 1 to 9 then 0: for i equal to 0 the scancode is
    // SDL_SCANCODE_0, for i equal to 3 it is SDL_SCANCODE_1 plus 2, which is SDL_SCANCODE_3.
    for (int i = 0; i < 10; ++i) // the scan codes run 1..9, 0
        keys.push_back({SDL_Keycode(SDLK_0 + i), SDL_Scancode(i == 0 ? SDL_SCANCODE_0 : SDL_SCANCODE_1 + i - 1), char('0' + i)});
    const RandomKey others[] = {
        {SDLK_SPACE, SDL_SCANCODE_SPACE, ' '},
        {SDLK_RETURN, SDL_SCANCODE_RETURN, 0},
        {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 0},
        {SDLK_TAB, SDL_SCANCODE_TAB, 0},
        {SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, 0},
        {SDLK_DELETE, SDL_SCANCODE_DELETE, 0},
        {SDLK_HOME, SDL_SCANCODE_HOME, 0},
        {SDLK_END, SDL_SCANCODE_END, 0},
        {SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, 0},
        {SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, 0},
        {SDLK_LEFT, SDL_SCANCODE_LEFT, 0},
        {SDLK_RIGHT, SDL_SCANCODE_RIGHT, 0},
        {SDLK_UP, SDL_SCANCODE_UP, 0},
        {SDLK_DOWN, SDL_SCANCODE_DOWN, 0},
        {SDLK_INSERT, SDL_SCANCODE_INSERT, 0},
        {SDLK_PAUSE, SDL_SCANCODE_PAUSE, 0},
        {SDLK_MINUS, SDL_SCANCODE_MINUS, '-'},
        {SDLK_PERIOD, SDL_SCANCODE_PERIOD, '.'},
        {SDLK_KP_PLUS, SDL_SCANCODE_KP_PLUS, '+'},
        {SDLK_KP_MINUS, SDL_SCANCODE_KP_MINUS, '-'},
        {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, 0},
    };
    keys.insert(keys.end(), std::begin(others), std::end(others));
    // F1 to F12 have consecutive codes.
    for (int i = 0; i < 12; ++i)
        keys.push_back({SDL_Keycode(SDLK_F1 + i), SDL_Scancode(SDL_SCANCODE_F1 + i), 0});
    return keys;
}

const std::vector<RandomKey>& RandomKeys()
{
    // Built once on first use and shared by every later PlanKey call.
    static const std::vector<RandomKey> keys = MakeRandomKeys();
    return keys;
}

} // namespace

// The event is zero-filled first, so fields not set here, such as repeat, start at 0; PlanKey sets
// repeat itself.
SDL_Event KeyEvent(uint32_t window, bool down, SDL_Keycode sym, SDL_Scancode scancode, uint16_t mod)
{
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = window;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = scancode;
    e.key.keysym.mod = mod;
    return e;
}

// Only the first character is written; the zero fill leaves the text null-terminated after it.
SDL_Event TextEvent(uint32_t window, char c)
{
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_TEXTINPUT;
    e.text.windowID = window;
    e.text.text[0] = c;
    return e;
}

// buttons is the held-button mask, e.g. SDL_BUTTON_LMASK while a drag moves; the relative motion
// fields stay 0.
SDL_Event MotionEvent(uint32_t window, int x, int y, uint32_t buttons)
{
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = window;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.state = buttons;
    return e;
}

// clicks is narrowed to the event's 8-bit field, with 1 for a first click and 2 for the second of
// a double click.
SDL_Event ButtonEvent(uint32_t window, bool down, uint8_t button, int clicks, int x, int y)
{
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = window;
    e.button.button = button;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = uint8_t(clicks);
    e.button.x = x;
    e.button.y = y;
    return e;
}

// rightClicks also counts middle clicks, since PlanClick counts every button other than the left.
std::string InputStats::Summary() const
{
    std::ostringstream s;
    s << clicks << " clicks (" << doubleClicks << " double, " << rightClicks << " right), " << drags << " drags, "
      << moves << " moves, " << wheels << " wheel turns, " << keys << " keys, " << typedText << " typed words, "
      << focusChanges << " focus losses, " << minimizes << " minimises, " << modeToggles << " screen-mode switches, "
      << exposes << " exposes, " << windowMoves << " window moves";
    return s.str();
}

// The seed is mixed with a constant before use, and each seed gives its own stream.
RandomInput::RandomInput(uint64_t seed) : mState(seed ^ 0x9E3779B97F4A7C15ull) {}

uint64_t RandomInput::Next()
{
    // splitmix64: small, fast and the same on every platform.
    uint64_t z = (mState += 0x9E3779B97F4A7C15ull);
    // Two xor-shift-and-multiply rounds scramble the incremented state so consecutive outputs look
    // unrelated.
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

int RandomInput::Below(int limit)
{
    // Gives a value from 0 up to limit minus 1, e.g. Below(1000) gives 0 to 999; a limit of 1 or
    // less always gives 0.
    return limit <= 1 ? 0 : int(Next() % uint64_t(limit));
}

int RandomInput::Between(int low, int high)
{
    // Both ends are included: Between(0, 3) is 0 plus Below(4), so 0 to 3; when high is not above
    // low the result is low.
    return high <= low ? low : low + Below(high - low + 1);
}

void RandomInput::At(int delay, const SDL_Event& event)
{
    // Delays are relative to the current tick, and a negative delay is treated as 0.
    Pending pending{mTick + uint64_t(std::max(delay, 0)), event};
    // Actions are planned in order, so appending keeps the queue sorted unless a delay
    // goes back in time; insert in place then.
    auto place = mPending.end();
    // Walks back only past events due strictly later, so an event planned for the same tick as
    // earlier ones goes after them: with pending ticks 5 and 8, a new tick 6 lands between them,
    // and a second tick 6 lands after the first.
    while (place != mPending.begin() && std::prev(place)->tick > pending.tick)
        --place;
    mPending.insert(place, pending);
}

void RandomInput::Step(const WindowView& view, std::vector<SDL_Event>& out)
{
    // A new action is planned only for a real window of positive size and only once the last
    // action's events have all gone out, so actions never interleave; mActionRate is the chance
    // per thousand ticks.
    if (view.window != 0 && view.width > 0 && view.height > 0 && mPending.empty() && Below(1000) < mActionRate)
        Plan(view);
    // Planning comes before this loop, so events a new action queues with delay 0 go out in this
    // same Step.
    while (!mPending.empty() && mPending.front().tick <= mTick) {
        out.push_back(mPending.front().event);
        mPending.pop_front();
    }
    // The tick advances after the due events are handed out.
    ++mTick;
}

std::vector<SDL_Event> RandomInput::CloseEvents(uint32_t window)
{
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = window;
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    return {e};
}

std::vector<SDL_Event> RandomInput::ComeBackEvents(uint32_t window, bool minimised)
{
    // A minimised window is restored before it gains focus; otherwise focus alone is sent.
    std::vector<SDL_Event> events;
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = window;
    if (minimised) {
        e.window.event = SDL_WINDOWEVENT_RESTORED;
        events.push_back(e);
    }
    e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    events.push_back(e);
    return events;
}

void RandomInput::PickPoint(const WindowView& view, int& x, int& y)
{
    // Most clicks aim at something on screen; some land anywhere, edges included.
    if (!view.targets.empty() && Below(100) < 70) {
        const Target& t = view.targets[size_t(Below(int(view.targets.size())))];
        // The target is clamped into the window, and right and bottom never fall below left and
        // top: a target at x 900 on a window 800 wide gives left and right both 799.
        const int left = std::clamp(t.x, 0, view.width - 1);
        const int top = std::clamp(t.y, 0, view.height - 1);
        const int right = std::clamp(t.x + t.width - 1, left, view.width - 1);
        const int bottom = std::clamp(t.y + t.height - 1, top, view.height - 1);
        x = Between(left, right);
        y = Between(top, bottom);
        return;
    }
    // Any point in the window, edges included.
    x = Below(view.width);
    y = Below(view.height);
}

void RandomInput::Plan(const WindowView& view)
{
    // Out of 1000: 450 single left clicks, 70 double clicks, 40 right or middle clicks, 90 drags,
    // 90 moves, 30 wheel turns, 130 keys, 50 typed words, 20 focus losses, 12 minimises, 4 mode
    // switches, 7 exposes and 7 window moves; with mModeToggles off the 4 switch rolls fall
    // through to an expose.
    const int roll = Below(1000);
    if (roll < 450)
        PlanClick(view, SDL_BUTTON_LEFT, 1);
    else if (roll < 520)
        PlanClick(view, SDL_BUTTON_LEFT, 2);
    else if (roll < 560)
        PlanClick(view, Below(2) == 0 ? SDL_BUTTON_RIGHT : SDL_BUTTON_MIDDLE, 1);
    else if (roll < 650)
        PlanDrag(view);
    else if (roll < 740)
        PlanMove(view);
    else if (roll < 770)
        PlanWheel(view);
    else if (roll < 900)
        PlanKey(view);
    else if (roll < 950)
        PlanText(view);
    else if (roll < 970)
        PlanFocus(view);
    else if (roll < 982)
        PlanMinimize(view);
    else if (roll < 986 && mModeToggles)
        PlanModeToggle(view);
    else if (roll < 993)
        PlanWindowEvent(view, SDL_WINDOWEVENT_EXPOSED, 0, 0, 0);
    else
        PlanWindowEvent(view, SDL_WINDOWEVENT_MOVED, Below(400), Below(300), 0);
}

void RandomInput::PlanClick(const WindowView& view, uint8_t button, int clicks)
{
    int x, y;
    PickPoint(view, x, y);
    ++mStats.clicks;
    if (clicks > 1)
        ++mStats.doubleClicks;
    if (button != SDL_BUTTON_LEFT)
        ++mStats.rightClicks;
    // Times are offsets from the current tick, growing so each event follows the one before.
    int t = 0;
    At(t, MotionEvent(view.window, x, y, 0));
    // Each click of a double click carries its own click number, 1 then 2.
    for (int i = 1; i <= clicks; ++i) {
        t += Between(0, 3);
        At(t, ButtonEvent(view.window, true, button, i, x, y));
        t += Between(0, 12);
        At(t, ButtonEvent(view.window, false, button, i, x, y));
    }
    // The final motion goes out up to 20 ticks later, keeping the queue busy for that pause before
    // the next plan.
    At(t + Between(1, 20), MotionEvent(view.window, x, y, 0)); // a pause before the next action
}

void RandomInput::PlanDrag(const WindowView& view)
{
    int x0, y0, x1, y1;
    PickPoint(view, x0, y0);
    if (Below(2) == 0) { // short drags from a target, as a player pulls bricks along
        // Either end may fall on the window edge after clamping, since the offset can reach 120
        // pixels either way.
        x1 = std::clamp(x0 + Between(-120, 120), 0, view.width - 1);
        y1 = std::clamp(y0 + Between(-120, 120), 0, view.height - 1);
    } else {
        PickPoint(view, x1, y1);
    }
    ++mStats.drags;
    int t = 0;
    At(t, MotionEvent(view.window, x0, y0, 0));
    // The press comes one tick after the pointer arrives at the start point.
    At(++t, ButtonEvent(view.window, true, SDL_BUTTON_LEFT, 1, x0, y0));
    const int steps = Between(2, 30);
    for (int i = 1; i <= steps; ++i) {
        t += Between(0, 2);
        // The pointer moves in equal steps with the left button held, and the last step lands
        // exactly on the end: with steps 4 from x 100 to 200 it goes 125, 150, 175, 200.
        At(t, MotionEvent(view.window, x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps, SDL_BUTTON_LMASK));
    }
    // The release is at the end point, up to 5 ticks after the last move.
    At(t + Between(0, 5), ButtonEvent(view.window, false, SDL_BUTTON_LEFT, 1, x1, y1));
}

void RandomInput::PlanMove(const WindowView& view)
{
    int x, y;
    PickPoint(view, x, y);
    ++mStats.moves;
    // The pointer jumps straight to the point with no button held.
    At(0, MotionEvent(view.window, x, y, 0));
    // Sometimes the mouse leaves the window's area for a moment.
    if (Below(10) == 0)
        At(Between(1, 10), MotionEvent(view.window, -Between(1, 50), Below(view.height), 0));
}

void RandomInput::PlanWheel(const WindowView& view)
{
    int x, y;
    PickPoint(view, x, y);
    ++mStats.wheels;
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_MOUSEWHEEL;
    e.wheel.windowID = view.window;
    // One notch, up or down with equal chance.
    e.wheel.y = Below(2) == 0 ? 1 : -1;
    e.wheel.preciseY = float(e.wheel.y);
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    e.wheel.mouseX = x;
    e.wheel.mouseY = y;
    // The pointer is placed first, so the wheel turn arrives one tick later over that point.
    At(0, MotionEvent(view.window, x, y, 0));
    At(1, e);
}

void RandomInput::PlanKey(const WindowView& view)
{
    const RandomKey& key = RandomKeys()[size_t(Below(int(RandomKeys().size())))];
    ++mStats.keys;
    // Now and then with Shift, Ctrl or Alt held (Alt never with F4: that is a close).
    struct Modifier {
        SDL_Keycode sym;
        SDL_Scancode scancode;
        uint16_t mod;
    } modifier{0, SDL_SCANCODE_UNKNOWN, 0};
    // Out of 100: 8 with Shift, 6 with Ctrl and 4 with Alt, except that a roll meant for Alt gives
    // no modifier when the key is F4.
    const int roll = Below(100);
    if (roll < 8)
        modifier = {SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT};
    else if (roll < 14)
        modifier = {SDLK_LCTRL, SDL_SCANCODE_LCTRL, KMOD_LCTRL};
    else if (roll < 18 && key.sym != SDLK_F4)
        modifier = {SDLK_LALT, SDL_SCANCODE_LALT, KMOD_LALT};
    int t = 0;
    if (modifier.mod != 0)
        At(t++, KeyEvent(view.window, true, modifier.sym, modifier.scancode, modifier.mod));
    At(t, KeyEvent(view.window, true, key.sym, key.scancode, modifier.mod));
    // The desktop types the key's character after the press unless Ctrl or Alt is held.
    if (key.text != 0 && (modifier.mod & (KMOD_CTRL | KMOD_ALT)) == 0) {
        char c = key.text;
        // Shift capitalises letters only; digits and signs are typed unchanged.
        if ((modifier.mod & KMOD_SHIFT) != 0 && c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
        // The text event shares the press's tick and is queued after it, so it follows the key
        // press.
        At(t, TextEvent(view.window, c));
    }
    // Held keys repeat.
    if (Below(20) == 0) {
        const int repeats = Between(1, 8);
        for (int i = 0; i < repeats; ++i) {
            SDL_Event again = KeyEvent(view.window, true, key.sym, key.scancode, modifier.mod);
            again.key.repeat = 1;
            At(t += 3, again);
        }
    }
    t += Between(0, 8);
    At(t, KeyEvent(view.window, false, key.sym, key.scancode, modifier.mod));
    // The modifier is released one tick after the key, with no modifiers left held.
    if (modifier.mod != 0)
        At(++t, KeyEvent(view.window, false, modifier.sym, modifier.scancode, 0));
    // A last motion to a random point ends the action up to 10 ticks later.
    At(t + Between(1, 10), MotionEvent(view.window, Below(view.width), Below(view.height), 0));
}

void RandomInput::PlanText(const WindowView& view)
{
    // A word typed at a normal pace, as into a name field.
    ++mStats.typedText;
    // Words of 1 to 12 lowercase letters, each pressed, typed and released without modifiers.
    const int length = Between(1, 12);
    int t = 0;
    for (int i = 0; i < length; ++i) {
        const int letter = Below(26);
        const SDL_Keycode sym = SDL_Keycode(SDLK_a + letter);
        const SDL_Scancode scancode = SDL_Scancode(SDL_SCANCODE_A + letter);
        At(t, KeyEvent(view.window, true, sym, scancode, 0));
        At(t, TextEvent(view.window, char('a' + letter)));
        t += Between(1, 6);
        At(t, KeyEvent(view.window, false, sym, scancode, 0));
        t += Between(1, 6);
    }
    // One word in three is confirmed with Return.
    if (Below(3) == 0) {
        At(t, KeyEvent(view.window, true, SDLK_RETURN, SDL_SCANCODE_RETURN, 0));
        At(t + 2, KeyEvent(view.window, false, SDLK_RETURN, SDL_SCANCODE_RETURN, 0));
    }
}

void RandomInput::PlanFocus(const WindowView& view)
{
    ++mStats.focusChanges;
    // The window stays out of focus for 1 to 300 ticks.
    const int away = Between(1, 300);
    PlanWindowEvent(view, SDL_WINDOWEVENT_FOCUS_LOST, 0, 0, 0);
    // Clicks may come while the window is in the background (a player clicking back in).
    if (Below(3) == 0) {
        int x, y;
        PickPoint(view, x, y);
        // The background click lands half-way through the time away, its release one tick later.
        At(away / 2, ButtonEvent(view.window, true, SDL_BUTTON_LEFT, 1, x, y));
        At(away / 2 + 1, ButtonEvent(view.window, false, SDL_BUTTON_LEFT, 1, x, y));
    }
    PlanWindowEvent(view, SDL_WINDOWEVENT_FOCUS_GAINED, 0, 0, away);
}

void RandomInput::PlanMinimize(const WindowView& view)
{
    ++mStats.minimizes;
    // Focus is lost and the window minimised at once; after 1 to 400 ticks it is restored and
    // exposed on the same tick, in that order, and gains focus one tick later.
    const int away = Between(1, 400);
    PlanWindowEvent(view, SDL_WINDOWEVENT_FOCUS_LOST, 0, 0, 0);
    PlanWindowEvent(view, SDL_WINDOWEVENT_MINIMIZED, 0, 0, 0);
    PlanWindowEvent(view, SDL_WINDOWEVENT_RESTORED, 0, 0, away);
    PlanWindowEvent(view, SDL_WINDOWEVENT_EXPOSED, 0, 0, away);
    PlanWindowEvent(view, SDL_WINDOWEVENT_FOCUS_GAINED, 0, 0, away + 1);
}

void RandomInput::PlanModeToggle(const WindowView& view)
{
    // Alt+Enter: full screen and back to a window.
    ++mStats.modeToggles;
    // Alt goes down first and is held while Return is pressed and released, then released last.
    At(0, KeyEvent(view.window, true, SDLK_LALT, SDL_SCANCODE_LALT, KMOD_LALT));
    At(1, KeyEvent(view.window, true, SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT));
    At(3, KeyEvent(view.window, false, SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT));
    At(4, KeyEvent(view.window, false, SDLK_LALT, SDL_SCANCODE_LALT, 0));
    // The switch takes a moment; nothing else comes before it has settled.
    At(Between(50, 200), MotionEvent(view.window, Below(view.width), Below(view.height), 0));
}

void RandomInput::PlanWindowEvent(const WindowView& view, uint8_t kind, int data1, int data2, int delay)
{
    // Only exposes and window moves are counted here; focus changes and minimises are counted by
    // their own planners.
    if (kind == SDL_WINDOWEVENT_EXPOSED)
        ++mStats.exposes;
    if (kind == SDL_WINDOWEVENT_MOVED)
        ++mStats.windowMoves;
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = view.window;
    e.window.event = kind;
    e.window.data1 = data1;
    e.window.data2 = data2;
    At(delay, e);
}

} // namespace RandomRun
