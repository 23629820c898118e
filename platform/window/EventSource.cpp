#include "platform/window/EventSource.h"

#include "platform/system/Clock.h"

#include <SDL.h>

#include <algorithm>

namespace Platform {

void EventSource::Pump()
{
    if (SDL_WasInit(SDL_INIT_EVENTS) == 0)
        return;
    SDL_PumpEvents();
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
        mScratch.clear();
        mTranslator.Translate(event, mScratch);
        for (const WindowMessage& message : mScratch) {
            // Moves in a row with the same buttons held become one move to the last place, as
            // the framework's window procedure expects of a window system: otherwise a mouse
            // reporting hundreds of moves a second floods the application's input queue,
            // which a paused loop empties at ten messages a second.
            WindowMessage* last = mQueue.empty() ? nullptr : &mQueue.back();
            if (message.message == WM_MOUSEMOVE && last != nullptr && last->message == WM_MOUSEMOVE
                && last->window == message.window && last->wParam == message.wParam) {
                last->lParam = message.lParam;
                continue;
            }
            mQueue.push_back(message);
        }
    }
}

bool EventSource::TakeDueTimer(WindowMessage& out)
{
    const uint32_t now = TickCount();
    for (Timer& timer : mTimers) {
        if (now - timer.last >= timer.interval) {
            timer.last = now;
            out = {timer.window, WM_TIMER, timer.id, 0};
            // Served timers go to the back, so several timers take turns.
            std::rotate(mTimers.begin(), mTimers.begin() + (&timer - mTimers.data()) + 1, mTimers.end());
            return true;
        }
    }
    return false;
}

bool EventSource::PeekMessage(WindowMessage& out)
{
    if (mQueue.empty())
        Pump();
    if (!mQueue.empty()) {
        out = mQueue.front();
        mQueue.pop_front();
        return true;
    }
    return TakeDueTimer(out);
}

void EventSource::PostMessage(const WindowMessage& message)
{
    mQueue.push_back(message);
}

void EventSource::SetTimer(WindowId window, uintptr_t id, uint32_t intervalMs)
{
    KillTimer(window, id);
    mTimers.push_back({window, id, std::max<uint32_t>(intervalMs, 1), TickCount()});
}

bool EventSource::HasTimer(WindowId window, uintptr_t id) const
{
    for (const Timer& timer : mTimers)
        if (timer.window == window && timer.id == id)
            return true;
    return false;
}

void EventSource::KillTimer(WindowId window, uintptr_t id)
{
    std::erase_if(mTimers, [&](const Timer& t) { return t.window == window && t.id == id; });
}

void EventSource::ForgetWindow(WindowId window)
{
    std::erase_if(mTimers, [&](const Timer& t) { return t.window == window; });
    std::erase_if(mQueue, [&](const WindowMessage& m) { return m.window == window; });
}

} // namespace Platform
