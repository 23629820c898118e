#include "platform/window/EventTranslator.h"

#include "platform/system/CodePage1252.h"
#include "platform/window/VirtualKeys.h"

#include <SDL.h>

#include <cmath>

namespace Platform {

namespace {

// Key message lParam: repeat count 1, the scan code, the Alt context bit (29), the
// previous key state (30: set for auto-repeats) and the transition bit (31: set on release).
intptr_t KeyLParam(int scancode, bool alt, bool repeat, bool up)
{
    uint32_t value = 1u | (uint32_t(scancode & 0xFF) << 16);
    if (alt)
        value |= 1u << 29;
    if (repeat || up)
        value |= 1u << 30;
    if (up)
        value |= 1u << 31;
    return intptr_t(value);
}

} // namespace

uintptr_t EventTranslator::MouseKeyState() const
{
    uintptr_t state = mButtons;
    if (mShift)
        state |= MK_SHIFT;
    if (mCtrl)
        state |= MK_CONTROL;
    return state;
}

void EventTranslator::Translate(const SDL_Event& event, std::vector<WindowMessage>& out)
{
    switch (event.type) {
    case SDL_KEYDOWN:
        TranslateKey(event, true, out);
        break;
    case SDL_KEYUP:
        TranslateKey(event, false, out);
        break;
    case SDL_TEXTINPUT:
        TranslateText(event, out);
        break;
    case SDL_MOUSEMOTION:
        out.push_back({event.motion.windowID, WM_MOUSEMOVE, MouseKeyState(), MakeLParam(event.motion.x, event.motion.y)});
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        const SDL_MouseButtonEvent& b = event.button;
        const bool down = event.type == SDL_MOUSEBUTTONDOWN;
        // A window class with double clicks gets down, double, down, double... for a
        // run of quick clicks: every second press of a run is the double click.
        const bool dbl = down && b.clicks >= 2 && b.clicks % 2 == 0;
        uint32_t message;
        uintptr_t bit;
        switch (b.button) {
        case SDL_BUTTON_LEFT:
            message = down ? (dbl ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN) : WM_LBUTTONUP;
            bit = MK_LBUTTON;
            break;
        case SDL_BUTTON_RIGHT:
            message = down ? (dbl ? WM_RBUTTONDBLCLK : WM_RBUTTONDOWN) : WM_RBUTTONUP;
            bit = MK_RBUTTON;
            break;
        case SDL_BUTTON_MIDDLE:
            message = down ? (dbl ? WM_MBUTTONDBLCLK : WM_MBUTTONDOWN) : WM_MBUTTONUP;
            bit = MK_MBUTTON;
            break;
        default:
            return;
        }
        if (down)
            mButtons |= bit;
        else
            mButtons &= ~bit;
        out.push_back({b.windowID, message, MouseKeyState(), MakeLParam(b.x, b.y)});
        break;
    }
    case SDL_MOUSEWHEEL: {
        const SDL_MouseWheelEvent& w = event.wheel;
        double steps = w.preciseY != 0.0f ? double(w.preciseY) : double(w.y);
        if (w.direction == SDL_MOUSEWHEEL_FLIPPED)
            steps = -steps;
        const int delta = int(std::lround(steps * WHEEL_DELTA));
        if (delta == 0)
            break;
        // The delta is the signed high word of wParam, the held keys and buttons the low word.
        const uintptr_t wParam = (uintptr_t(uint16_t(int16_t(delta))) << 16) | (MouseKeyState() & 0xFFFF);
        out.push_back({w.windowID, WM_MOUSEWHEEL, wParam, MakeLParam(w.mouseX, w.mouseY)});
        break;
    }
    case SDL_WINDOWEVENT:
        TranslateWindowEvent(event, out);
        break;
    case SDL_QUIT:
        if (mMainWindow != 0)
            out.push_back({mMainWindow, WM_CLOSE, 0, 0});
        break;
    case SDL_DISPLAYEVENT:
        if (mMainWindow != 0)
            out.push_back({mMainWindow, WM_DISPLAYCHANGE, 0, 0});
        break;
    default:
        break;
    }
}

void EventTranslator::TranslateKey(const SDL_Event& event, bool down, std::vector<WindowMessage>& out)
{
    const SDL_KeyboardEvent& k = event.key;
    const int vk = VirtualKeyFromSdl(k.keysym.sym, k.keysym.scancode, (k.keysym.mod & KMOD_NUM) != 0);
    // The modifier keys themselves set the state; other keys take it from the event.
    mShift = vk == VK_SHIFT ? down : (k.keysym.mod & KMOD_SHIFT) != 0;
    mCtrl = vk == VK_CONTROL ? down : (k.keysym.mod & KMOD_CTRL) != 0;
    mAlt = vk == VK_MENU ? down : (k.keysym.mod & KMOD_ALT) != 0;
    if (vk == 0)
        return;

    // With Alt alone (Ctrl+Alt is the AltGr combination) keys are system keys, and F10
    // always is; the Alt key itself counts as held on its own release.
    const bool altContext = (mAlt || (vk == VK_MENU && !down)) && !mCtrl;
    const bool sys = altContext || vk == VK_F10;
    const uint32_t message = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    out.push_back({k.windowID, message, uintptr_t(vk), KeyLParam(k.keysym.scancode, altContext, k.repeat != 0, !down)});
    if (!down)
        return;

    // Characters the text input does not deliver: control characters and Alt combinations.
    int character = -1;
    bool sysChar = false;
    if (mAlt && !mCtrl) {
        sysChar = true;
        if (vk == VK_RETURN)
            character = 13;
        else if (vk >= 'A' && vk <= 'Z')
            character = mShift ? vk : vk - 'A' + 'a';
        else if (vk >= '0' && vk <= '9')
            character = vk;
    } else if (mCtrl && !mAlt) {
        if (vk >= 'A' && vk <= 'Z')
            character = vk - 'A' + 1;
        else if (vk == VK_RETURN)
            character = 10;
        else if (vk == VK_BACK)
            character = 127;
        else if (vk == VK_ESCAPE)
            character = 27;
    } else if (!mCtrl) {
        if (vk == VK_BACK)
            character = 8;
        else if (vk == VK_TAB)
            character = 9;
        else if (vk == VK_RETURN)
            character = 13;
        else if (vk == VK_ESCAPE)
            character = 27;
    }
    if (character >= 0)
        out.push_back({k.windowID, sysChar ? WM_SYSCHAR : WM_CHAR, uintptr_t(character), KeyLParam(k.keysym.scancode, sysChar, k.repeat != 0, false)});
}

void EventTranslator::TranslateText(const SDL_Event& event, std::vector<WindowMessage>& out)
{
    // Ctrl and Alt combinations were turned into characters from their key presses.
    if (mCtrl != mAlt)
        return;
    const std::string text = Utf8ToCodePage1252(event.text.text);
    for (char c : text)
        out.push_back({event.text.windowID, WM_CHAR, uintptr_t(uint8_t(c)), 1});
}

void EventTranslator::TranslateWindowEvent(const SDL_Event& event, std::vector<WindowMessage>& out)
{
    const SDL_WindowEvent& w = event.window;
    switch (w.event) {
    case SDL_WINDOWEVENT_EXPOSED:
        out.push_back({w.windowID, WM_PAINT, 0, 0});
        break;
    case SDL_WINDOWEVENT_MOVED:
        out.push_back({w.windowID, WM_MOVE, 0, MakeLParam(w.data1, w.data2)});
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        out.push_back({w.windowID, WM_SIZE, SIZE_RESTORED, MakeLParam(w.data1, w.data2)});
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        out.push_back({w.windowID, WM_SIZE, SIZE_MINIMIZED, 0});
        break;
    case SDL_WINDOWEVENT_MAXIMIZED:
        out.push_back({w.windowID, WM_SIZE, SIZE_MAXIMIZED, 0});
        break;
    case SDL_WINDOWEVENT_RESTORED:
        out.push_back({w.windowID, WM_SIZE, SIZE_RESTORED, 0});
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        out.push_back({w.windowID, WM_ACTIVATEAPP, 1, 0});
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        // Keys and buttons held when the focus went are released by the application.
        mCtrl = mAlt = mShift = false;
        mButtons = 0;
        out.push_back({w.windowID, WM_ACTIVATEAPP, 0, 0});
        break;
    case SDL_WINDOWEVENT_CLOSE:
        out.push_back({w.windowID, WM_CLOSE, 0, 0});
        break;
    default:
        break;
    }
}

} // namespace Platform
