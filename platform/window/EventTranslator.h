#pragma once

#include "platform/window/WindowMessages.h"

#include <vector>

union SDL_Event;

namespace Platform {

// Turns SDL events into the window messages the framework's window procedure expects:
// virtual-key numbers, characters in code page 1252 with the control characters of
// Backspace (8), Tab (9), Enter (13), Escape (27) and Ctrl+letter (1 to 26), mouse
// messages with double clicks and client coordinates, wheel deltas in steps of 120,
// activation, minimise and maximise, move, close and expose.
// Window ids are SDL's own window ids. Holds the held-key and held-button state that
// the messages carry, so one translator sees the whole event stream.
class EventTranslator {
public:
    // Appends the messages one event stands for (none for events without a counterpart).
    void Translate(const SDL_Event& event, std::vector<WindowMessage>& out);

    // The window that gets a close when the process is asked to quit (SDL_QUIT) and the
    // display-change notices; 0 drops them.
    void SetMainWindow(WindowId window) { mMainWindow = window; }

private:
    void TranslateKey(const SDL_Event& event, bool down, std::vector<WindowMessage>& out);
    void TranslateText(const SDL_Event& event, std::vector<WindowMessage>& out);
    void TranslateWindowEvent(const SDL_Event& event, std::vector<WindowMessage>& out);
    uintptr_t MouseKeyState() const;

    WindowId mMainWindow = 0;
    bool mCtrl = false;
    bool mAlt = false;
    bool mShift = false;
    uintptr_t mButtons = 0; // MK_ button bits held
};

} // namespace Platform
