/*
 * Turns an SDL key into a Windows virtual-key number. The checks run in a fixed order: keypad keys
 * first, so Num Lock decides between digits and movement keys. Function keys and named keys come
 * next, then the character of an ASCII keycode, then the key's physical position as a last resort.
 * Checking the character before the scancode lets the layout's printed character decide the key.
 * The scancode only counts when the keycode has no mapping.
 */
#include "platform/window/VirtualKeys.h"

#include <SDL.h>

namespace Platform {

namespace {

// Printable keys by their character (the keycode of a printable key is its character).
int VirtualKeyFromCharacter(int32_t c)
{
    // Lower-case letters become their upper-case code: 'q' (0x71) gives 'Q' (0x51).
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 'A';
    if (c >= '0' && c <= '9')
        return c;
    switch (c) {
    case ' ': return VK_SPACE;
    // The two characters of one key map to the same virtual key, for example ';' and ':' both give
    // VK_OEM_1.
    case ';': case ':': return VK_OEM_1;
    case '=': case '+': return VK_OEM_PLUS;
    case ',': case '<': return VK_OEM_COMMA;
    case '-': case '_': return VK_OEM_MINUS;
    case '.': case '>': return VK_OEM_PERIOD;
    case '/': case '?': return VK_OEM_2;
    case '`': case '~': return VK_OEM_3;
    case '[': case '{': return VK_OEM_4;
    case '\\': case '|': return VK_OEM_5;
    case ']': case '}': return VK_OEM_6;
    case '\'': case '"': return VK_OEM_7;
    default: return 0;
    }
}

// Keys whose keycode names no character of the table above: by physical position.
int VirtualKeyFromScancode(int scancode)
{
    // SDL numbers the letter scancodes A to Z in one run: SDL_SCANCODE_C gives 'A' + 2 = 'C'.
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        return 'A' + (scancode - SDL_SCANCODE_A);
    // SDL places the 0 scancode after 9, so 1 to 9 form a run and 0 is handled on its own below.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
        return '1' + (scancode - SDL_SCANCODE_1);
    switch (scancode) {
    case SDL_SCANCODE_0: return '0';
    case SDL_SCANCODE_MINUS: return VK_OEM_MINUS;
    case SDL_SCANCODE_EQUALS: return VK_OEM_PLUS;
    case SDL_SCANCODE_LEFTBRACKET: return VK_OEM_4;
    case SDL_SCANCODE_RIGHTBRACKET: return VK_OEM_6;
    case SDL_SCANCODE_BACKSLASH: return VK_OEM_5;
    // The non-US hash key shares VK_OEM_5 with the backslash key.
    case SDL_SCANCODE_NONUSHASH: return VK_OEM_5;
    case SDL_SCANCODE_SEMICOLON: return VK_OEM_1;
    case SDL_SCANCODE_APOSTROPHE: return VK_OEM_7;
    case SDL_SCANCODE_GRAVE: return VK_OEM_3;
    case SDL_SCANCODE_COMMA: return VK_OEM_COMMA;
    case SDL_SCANCODE_PERIOD: return VK_OEM_PERIOD;
    case SDL_SCANCODE_SLASH: return VK_OEM_2;
    case SDL_SCANCODE_NONUSBACKSLASH: return VK_OEM_102;
    default: return 0;
    }
}

// Returns -1 rather than 0 for a non-keypad key, so the caller can tell "not a keypad key" from a
// real result.
int KeypadKey(int32_t keycode, bool numLock)
{
    // Digits with Num Lock on; the movement keys printed on them otherwise.
    struct Pad { int32_t keycode; int digit; int movement; };
    static const Pad pads[] = {
        {SDLK_KP_0, VK_NUMPAD0 + 0, VK_INSERT}, {SDLK_KP_1, VK_NUMPAD0 + 1, VK_END},
        {SDLK_KP_2, VK_NUMPAD0 + 2, VK_DOWN},   {SDLK_KP_3, VK_NUMPAD0 + 3, VK_NEXT},
        {SDLK_KP_4, VK_NUMPAD0 + 4, VK_LEFT},   {SDLK_KP_5, VK_NUMPAD0 + 5, VK_CLEAR},
        {SDLK_KP_6, VK_NUMPAD0 + 6, VK_RIGHT},  {SDLK_KP_7, VK_NUMPAD0 + 7, VK_HOME},
        {SDLK_KP_8, VK_NUMPAD0 + 8, VK_UP},     {SDLK_KP_9, VK_NUMPAD0 + 9, VK_PRIOR},
        {SDLK_KP_PERIOD, VK_DECIMAL, VK_DELETE},
    };
    for (const Pad& pad : pads)
        if (pad.keycode == keycode)
            return numLock ? pad.digit : pad.movement;
    return -1;
}

} // namespace

int VirtualKeyFromSdl(int32_t keycode, int scancode, bool numLock)
{
    int pad = KeypadKey(keycode, numLock);
    if (pad >= 0)
        return pad;
    // SDL has two separate keycode runs for F1 to F12 and F13 to F24, so each needs its own range;
    // F13 gives VK_F1 + 12 = 0x7C.
    if (keycode >= SDLK_F1 && keycode <= SDLK_F12)
        return VK_F1 + int(keycode - SDLK_F1);
    if (keycode >= SDLK_F13 && keycode <= SDLK_F24)
        return VK_F1 + 12 + int(keycode - SDLK_F13);
    switch (keycode) {
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_TAB: return VK_TAB;
    // Keypad Enter reports the same key as the main Return key.
    case SDLK_RETURN: case SDLK_KP_ENTER: case SDLK_RETURN2: return VK_RETURN;
    case SDLK_ESCAPE: return VK_ESCAPE;
    // Left and right modifier keys collapse into one virtual key each.
    case SDLK_LSHIFT: case SDLK_RSHIFT: return VK_SHIFT;
    case SDLK_LCTRL: case SDLK_RCTRL: return VK_CONTROL;
    case SDLK_LALT: case SDLK_RALT: return VK_MENU;
    case SDLK_LGUI: return VK_LWIN;
    case SDLK_RGUI: return VK_RWIN;
    case SDLK_APPLICATION: return VK_APPS;
    case SDLK_PAUSE: return VK_PAUSE;
    case SDLK_CAPSLOCK: return VK_CAPITAL;
    case SDLK_PAGEUP: return VK_PRIOR;
    case SDLK_PAGEDOWN: return VK_NEXT;
    case SDLK_END: return VK_END;
    case SDLK_HOME: return VK_HOME;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_UP: return VK_UP;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_SELECT: return VK_SELECT;
    case SDLK_EXECUTE: return VK_EXECUTE;
    case SDLK_PRINTSCREEN: return VK_SNAPSHOT;
    case SDLK_INSERT: return VK_INSERT;
    case SDLK_DELETE: return VK_DELETE;
    case SDLK_HELP: return VK_HELP;
    case SDLK_SLEEP: return VK_SLEEP;
    case SDLK_KP_MULTIPLY: return VK_MULTIPLY;
    case SDLK_KP_PLUS: return VK_ADD;
    case SDLK_KP_MINUS: return VK_SUBTRACT;
    case SDLK_KP_DIVIDE: return VK_DIVIDE;
    case SDLK_KP_COMMA: return VK_SEPARATOR;
    case SDLK_NUMLOCKCLEAR: return VK_NUMLOCK;
    case SDLK_SCROLLLOCK: return VK_SCROLL;
    case SDLK_CLEAR: return VK_CLEAR;
    default: break;
    }
    // Only ASCII keycodes reach the character table; SDL's keycodes for keys without a character
    // are far above 0x7F.
    if (keycode > 0 && keycode < 0x80) {
        int vk = VirtualKeyFromCharacter(keycode);
        if (vk != 0)
            return vk;
    }
    // Returns 0 when the scancode has no mapping either.
    return VirtualKeyFromScancode(scancode);
}

} // namespace Platform
