#pragma once

#include "platform/window/EventTranslator.h"
#include "platform/window/WindowMessages.h"

#include <cstdint>
#include <deque>
#include <vector>

namespace Platform {

// The message stream of the process: SDL events translated into window messages,
// messages posted by the program itself, and periodic timers. Timer messages come only
// when nothing else is waiting, and a timer that fell behind is due once, not once per
// missed interval. Mouse moves waiting in a row (same window, same buttons and keys) are
// one move to the latest place. A look that finds nothing queued asks the window system
// for new events first. Main thread only (it pumps SDL).
class EventSource {
public:
    // Takes the next message; false when none is waiting.
    bool PeekMessage(WindowMessage& out);
    // Queues a message behind those already waiting.
    void PostMessage(const WindowMessage& message);

    // A timer of the window: WM_TIMER with wParam = id every interval milliseconds of
    // the platform clock. Setting an existing timer again restarts it.
    void SetTimer(WindowId window, uintptr_t id, uint32_t intervalMs);
    void KillTimer(WindowId window, uintptr_t id);
    bool HasTimer(WindowId window, uintptr_t id) const;
    // Forgets everything queued for the window and its timers (the window is gone).
    void ForgetWindow(WindowId window);

    EventTranslator& Translator() { return mTranslator; }

private:
    struct Timer {
        WindowId window;
        uintptr_t id;
        uint32_t interval;
        uint32_t last;
    };

    void Pump();
    bool TakeDueTimer(WindowMessage& out);

    EventTranslator mTranslator;
    std::deque<WindowMessage> mQueue;
    std::vector<WindowMessage> mScratch;
    std::vector<Timer> mTimers;
};

} // namespace Platform
