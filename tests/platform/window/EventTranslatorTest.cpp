/*
 * Tests how SDL events become Windows-style window messages. Small builders make SDL events
 * addressed to kWindow, and Translate feeds a list of them through one EventTranslator, collecting
 * everything it appends into one vector. The translator carries state from event to event, such as
 * buttons and Ctrl still held, so tests that need a clean start build a fresh one. The cases cover
 * virtual key numbers, key message flags, the characters made by control and Alt combinations,
 * code page 1252 text, clicks and double clicks, wheel steps and window events.
 */
#include "platform/window/EventTranslator.h"
#include "platform/window/VirtualKeys.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>

using namespace Platform;

namespace {

constexpr WindowId kWindow = 7;

// The modifier mask is passed exactly as given, so each case states the modifier state the
// translator sees with the key.
SDL_Event Key(bool down, SDL_Keycode sym, SDL_Scancode scancode, Uint16 mod = KMOD_NONE, bool repeat = false)
{
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = kWindow;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = scancode;
    e.key.keysym.mod = mod;
    return e;
}

SDL_Event Text(const char* utf8)
{
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = kWindow;
    // Copying one byte less than the buffer keeps its last byte at the zero left by the {}
    // initialisation, so an overlong text is cut but stays terminated.
    std::strncpy(e.text.text, utf8, sizeof(e.text.text) - 1);
    return e;
}

SDL_Event Button(bool down, Uint8 button, Uint8 clicks, int x, int y)
{
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = kWindow;
    e.button.button = button;
    e.button.clicks = clicks;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event Wheel(int y, bool flipped = false)
{
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.windowID = kWindow;
    e.wheel.y = y;
    // The whole and fractional wheel amounts are set to agree, so the result does not depend on
    // which one the translator reads.
    e.wheel.preciseY = float(y);
    e.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
    return e;
}

SDL_Event WindowEvent(Uint8 kind, int data1 = 0, int data2 = 0)
{
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = kWindow;
    e.window.event = kind;
    e.window.data1 = data1;
    e.window.data2 = data2;
    return e;
}

// One event can add no message, one or several, so the result's size and positions show exactly
// what each event produced.
std::vector<WindowMessage> Translate(EventTranslator& t, std::initializer_list<SDL_Event> events)
{
    std::vector<WindowMessage> out;
    for (const SDL_Event& e : events)
        t.Translate(e, out);
    return out;
}

} // namespace

TEST(VirtualKeysTest, KeysMapToTheirVirtualNumbers)
{
    // numLock decides what a keypad digit means: keypad 5 with Num Lock on is the numpad digit,
    // while keypad 8 with it off is the up arrow.
    struct Case { SDL_Keycode sym; SDL_Scancode scan; bool numLock; int vk; };
    const Case cases[] = {
        {SDLK_a, SDL_SCANCODE_A, false, 'A'},
        {SDLK_z, SDL_SCANCODE_Z, false, 'Z'},
        {SDLK_0, SDL_SCANCODE_0, false, '0'},
        {SDLK_7, SDL_SCANCODE_7, false, '7'},
        {SDLK_RETURN, SDL_SCANCODE_RETURN, false, VK_RETURN},
        {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, false, VK_RETURN},
        {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, false, VK_ESCAPE},
        {SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, false, VK_BACK},
        {SDLK_TAB, SDL_SCANCODE_TAB, false, VK_TAB},
        {SDLK_SPACE, SDL_SCANCODE_SPACE, false, VK_SPACE},
        {SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, false, VK_SHIFT},
        {SDLK_RCTRL, SDL_SCANCODE_RCTRL, false, VK_CONTROL},
        {SDLK_RALT, SDL_SCANCODE_RALT, false, VK_MENU},
        {SDLK_F1, SDL_SCANCODE_F1, false, VK_F1},
        {SDLK_F4, SDL_SCANCODE_F4, false, VK_F4},
        {SDLK_F12, SDL_SCANCODE_F12, false, 0x7B},
        {SDLK_LEFT, SDL_SCANCODE_LEFT, false, VK_LEFT},
        {SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, false, VK_NEXT},
        {SDLK_DELETE, SDL_SCANCODE_DELETE, false, VK_DELETE},
        {SDLK_KP_5, SDL_SCANCODE_KP_5, true, VK_NUMPAD0 + 5},
        {SDLK_KP_8, SDL_SCANCODE_KP_8, false, VK_UP},
        {SDLK_KP_PLUS, SDL_SCANCODE_KP_PLUS, false, VK_ADD},
        {SDLK_SEMICOLON, SDL_SCANCODE_SEMICOLON, false, VK_OEM_1},
        {SDLK_SLASH, SDL_SCANCODE_SLASH, false, VK_OEM_2},
        {SDLK_LEFTBRACKET, SDL_SCANCODE_LEFTBRACKET, false, VK_OEM_4},
        // A letter of another alphabet goes by its place on the keyboard.
        {0xE4, SDL_SCANCODE_APOSTROPHE, false, VK_OEM_7},
        {SDLK_UNKNOWN, SDL_SCANCODE_UNKNOWN, false, 0},
    };
    // An unknown keycode and scancode map to 0.
    for (const Case& c : cases)
        EXPECT_EQ(VirtualKeyFromSdl(c.sym, c.scan, c.numLock), c.vk) << "keycode " << c.sym;
}

TEST(EventTranslatorTest, KeyPressAndReleaseCarryTheVirtualKey)
{
    EventTranslator t;
    auto out = Translate(t, {Key(true, SDLK_a, SDL_SCANCODE_A), Key(true, SDLK_a, SDL_SCANCODE_A, KMOD_NONE, true),
                       Key(false, SDLK_a, SDL_SCANCODE_A)});
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].message, WM_KEYDOWN);
    EXPECT_EQ(out[0].wParam, uintptr_t('A'));
    EXPECT_EQ(out[0].window, kWindow);
    // Shifting by 30 leaves the two top lParam bits, previous state and transition: 0 for a first
    // press, bit 30 set for an auto-repeat, and 3 for a release.
    EXPECT_EQ(uint32_t(out[0].lParam) >> 30, 0u);
    EXPECT_EQ(out[1].message, WM_KEYDOWN);
    EXPECT_EQ((uint32_t(out[1].lParam) >> 30) & 1, 1u); // auto-repeat: the key was down
    EXPECT_EQ(out[2].message, WM_KEYUP);
    EXPECT_EQ(uint32_t(out[2].lParam) >> 30, 3u);
}

TEST(EventTranslatorTest, ControlCharactersFollowTheirKeys)
{
    struct Case { SDL_Keycode sym; SDL_Scancode scan; Uint16 mod; uint32_t message; int character; };
    const Case cases[] = {
        {SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, KMOD_NONE, WM_CHAR, 8},
        {SDLK_TAB, SDL_SCANCODE_TAB, KMOD_NONE, WM_CHAR, 9},
        {SDLK_TAB, SDL_SCANCODE_TAB, KMOD_LSHIFT, WM_CHAR, 9},
        {SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_NONE, WM_CHAR, 13},
        {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, KMOD_NONE, WM_CHAR, 13},
        {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, KMOD_NONE, WM_CHAR, 27},
        {SDLK_a, SDL_SCANCODE_A, KMOD_LCTRL, WM_CHAR, 1},
        {SDLK_c, SDL_SCANCODE_C, KMOD_RCTRL, WM_CHAR, 3},
        {SDLK_z, SDL_SCANCODE_Z, KMOD_LCTRL | KMOD_LSHIFT, WM_CHAR, 26},
        {SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT, WM_SYSCHAR, 13},
        {SDLK_r, SDL_SCANCODE_R, KMOD_LALT, WM_SYSCHAR, 'r'},
        {SDLK_r, SDL_SCANCODE_R, KMOD_LALT | KMOD_LSHIFT, WM_SYSCHAR, 'R'},
    };
    // Each case gets a fresh translator so no earlier key is still held. A press yields the key
    // message first, then the character, so the character is out[1].
    for (const Case& c : cases) {
        EventTranslator t;
        auto out = Translate(t, {Key(true, c.sym, c.scan, c.mod)});
        // Ctrl with a letter gives the letter's place in the alphabet (a gives 1, c gives 3, z
        // gives 26) whatever Shift does, while Alt gives a WM_SYSCHAR carrying the letter, upper
        // case with Shift.
        ASSERT_EQ(out.size(), 2u) << "keycode " << c.sym;
        EXPECT_EQ(out[1].message, c.message) << "keycode " << c.sym;
        EXPECT_EQ(out[1].wParam, uintptr_t(c.character)) << "keycode " << c.sym;
    }
    // Plain letters get their character from the text input, not from the key.
    EventTranslator t;
    // A plain letter press yields only WM_KEYDOWN; its WM_CHAR is left to the text event.
    EXPECT_EQ(Translate(t, {Key(true, SDLK_a, SDL_SCANCODE_A)}).size(), 1u);
}

TEST(EventTranslatorTest, AltMakesSystemKeysAndAltEnterReachesTheWindow)
{
    EventTranslator t;
    auto out = Translate(t, {Key(true, SDLK_LALT, SDL_SCANCODE_LALT, KMOD_LALT),
                       Key(true, SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT),
                       Key(false, SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT),
                       Key(false, SDLK_LALT, SDL_SCANCODE_LALT, KMOD_NONE),
                       Key(true, SDLK_F10, SDL_SCANCODE_F10)});
    // Six messages: Alt down, Enter down, the WM_SYSCHAR for Enter, Enter up, Alt up, and the F10
    // press.
    ASSERT_EQ(out.size(), 6u);
    EXPECT_EQ(out[0].message, WM_SYSKEYDOWN);
    EXPECT_EQ(out[0].wParam, uintptr_t(VK_MENU));
    EXPECT_EQ(out[1].message, WM_SYSKEYDOWN);
    EXPECT_EQ(out[1].wParam, uintptr_t(VK_RETURN));
    // Bit 29 of lParam is set for the key pressed while Alt is held.
    EXPECT_EQ((uint32_t(out[1].lParam) >> 29) & 1, 1u);
    EXPECT_EQ(out[2].message, WM_SYSCHAR);
    EXPECT_EQ(out[3].message, WM_SYSKEYUP);
    EXPECT_EQ(out[4].message, WM_SYSKEYUP);
    EXPECT_EQ(out[4].wParam, uintptr_t(VK_MENU));
    EXPECT_EQ(out[5].message, WM_SYSKEYDOWN); // F10 is a system key on its own
    // Ctrl+Alt (AltGr) keys are ordinary keys.
    EventTranslator g;
    // Left Ctrl with right Alt counts as AltGr: the key is an ordinary WM_KEYDOWN and the text
    // event supplies the character.
    auto altGr = Translate(g, {Key(true, SDLK_q, SDL_SCANCODE_Q, KMOD_LCTRL | KMOD_RALT), Text("@")});
    ASSERT_EQ(altGr.size(), 2u);
    EXPECT_EQ(altGr[0].message, WM_KEYDOWN);
    EXPECT_EQ(altGr[1].message, WM_CHAR);
    EXPECT_EQ(altGr[1].wParam, uintptr_t('@'));
}

TEST(EventTranslatorTest, TextBecomesCodePage1252Characters)
{
    EventTranslator t;
    auto out = Translate(t, {Text("a\xC3\xA9\xE2\x82\xAC\xE4\xB8\xAD")}); // a, e acute, euro, a CJK sign
    // Each UTF-8 sequence becomes one WM_CHAR. A character outside code page 1252 becomes '?'.
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[0].wParam, uintptr_t('a'));
    EXPECT_EQ(out[1].wParam, 0xE9u);
    EXPECT_EQ(out[2].wParam, 0x80u);
    EXPECT_EQ(out[3].wParam, uintptr_t('?'));
    for (const WindowMessage& m : out)
        EXPECT_EQ(m.message, WM_CHAR);
    // While Ctrl alone is held the key press made the character; the text is dropped.
    auto ctrl = Translate(t, {Key(true, SDLK_LCTRL, SDL_SCANCODE_LCTRL, KMOD_LCTRL), Text("a")});
    // Only the Ctrl key-down remains; the text "a" produces nothing while Ctrl alone is held.
    ASSERT_EQ(ctrl.size(), 1u);
    auto released = Translate(t, {Key(false, SDLK_LCTRL, SDL_SCANCODE_LCTRL, KMOD_NONE), Text("b")});
    // Releasing Ctrl gives the key-up at index 0, and text after the release comes through again
    // as index 1.
    ASSERT_EQ(released.size(), 2u);
    EXPECT_EQ(released[1].wParam, uintptr_t('b'));
}

TEST(EventTranslatorTest, ClicksAndDoubleClicks)
{
    EventTranslator t;
    // Ten events give nine messages. A press with 2 clicks becomes a double click, a third click
    // becomes a plain press again, releases stay plain ups whatever the click count, and the X1
    // button makes nothing.
    auto out = Translate(t, {Button(true, SDL_BUTTON_LEFT, 1, 10, 20), Button(false, SDL_BUTTON_LEFT, 1, 10, 20),
                       Button(true, SDL_BUTTON_LEFT, 2, 10, 20), Button(false, SDL_BUTTON_LEFT, 2, 10, 20),
                       Button(true, SDL_BUTTON_LEFT, 3, 10, 20), Button(true, SDL_BUTTON_RIGHT, 1, -5, 300),
                       Button(true, SDL_BUTTON_RIGHT, 2, 1, 1), Button(true, SDL_BUTTON_MIDDLE, 1, 1, 1),
                       Button(false, SDL_BUTTON_MIDDLE, 1, 1, 1), Button(true, SDL_BUTTON_X1, 1, 1, 1)});
    const uint32_t expected[] = {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP, WM_LBUTTONDOWN,
                                 WM_RBUTTONDOWN, WM_RBUTTONDBLCLK, WM_MBUTTONDOWN, WM_MBUTTONUP};
    ASSERT_EQ(out.size(), std::size(expected));
    for (size_t i = 0; i < out.size(); ++i)
        EXPECT_EQ(out[i].message, expected[i]) << i;
    EXPECT_EQ(LowWordSigned(out[0].lParam), 10);
    EXPECT_EQ(HighWordSigned(out[0].lParam), 20);
    // The coordinates go in as signed 16-bit words, so a negative x outside the window survives
    // the packing.
    EXPECT_EQ(LowWordSigned(out[5].lParam), -5); // captured mouse left of the window
    EXPECT_EQ(HighWordSigned(out[5].lParam), 300);
    // The left button is still down because its third press was never released, so the right press
    // reports both buttons held.
    EXPECT_EQ(out[5].wParam & (MK_LBUTTON | MK_RBUTTON), MK_LBUTTON | MK_RBUTTON);
}

TEST(EventTranslatorTest, WheelStepsAreMultiplesOf120)
{
    EventTranslator t;
    // Wheel(0) adds no message. Each step is 120 in the high word of wParam (2 gives 240), and a
    // flipped wheel changes the sign, so Wheel(1, true) gives -120.
    auto out = Translate(t, {Wheel(2), Wheel(-1), Wheel(1, true), Wheel(0)});
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(HighWordSigned(intptr_t(out[0].wParam)), 240);
    EXPECT_EQ(HighWordSigned(intptr_t(out[1].wParam)), -120);
    EXPECT_EQ(HighWordSigned(intptr_t(out[2].wParam)), -120);
    for (const WindowMessage& m : out)
        EXPECT_EQ(m.message, WM_MOUSEWHEEL);
}

TEST(EventTranslatorTest, WindowEventsAndQuit)
{
    EventTranslator t;
    // SDL_QUIT has no window of its own, so it becomes WM_CLOSE for the window set here.
    t.SetMainWindow(kWindow);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    // Ten events give nine messages, because the mouse entering the window adds none.
    auto out = Translate(t, {WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST),
                       WindowEvent(SDL_WINDOWEVENT_MINIMIZED), WindowEvent(SDL_WINDOWEVENT_RESTORED),
                       WindowEvent(SDL_WINDOWEVENT_MAXIMIZED), WindowEvent(SDL_WINDOWEVENT_MOVED, 30, -4),
                       WindowEvent(SDL_WINDOWEVENT_EXPOSED), WindowEvent(SDL_WINDOWEVENT_CLOSE), quit,
                       WindowEvent(SDL_WINDOWEVENT_ENTER)});
    struct Expect { uint32_t message; uintptr_t wParam; };
    const Expect expected[] = {{WM_ACTIVATEAPP, 1}, {WM_ACTIVATEAPP, 0}, {WM_SIZE, SIZE_MINIMIZED},
                               {WM_SIZE, SIZE_RESTORED}, {WM_SIZE, SIZE_MAXIMIZED}, {WM_MOVE, 0},
                               {WM_PAINT, 0}, {WM_CLOSE, 0}, {WM_CLOSE, 0}};
    ASSERT_EQ(out.size(), std::size(expected));
    for (size_t i = 0; i < out.size(); ++i) {
        EXPECT_EQ(out[i].message, expected[i].message) << i;
        EXPECT_EQ(out[i].wParam, expected[i].wParam) << i;
        EXPECT_EQ(out[i].window, kWindow) << i;
    }
    // The moved window's position goes into lParam as two signed words: 30 across and -4 down.
    EXPECT_EQ(LowWordSigned(out[5].lParam), 30);
    EXPECT_EQ(HighWordSigned(out[5].lParam), -4);
}
