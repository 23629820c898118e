#include "platform/system/Clock.h"

#include <chrono>
#include <thread>

namespace Platform {

namespace {
// Never destroyed: threads still running while the process exits (after an X connection
// is lost, say) may ask for the time after static destructors have run.
SystemClock& TheSystemClock()
{
    static SystemClock* clock = new SystemClock;
    return *clock;
}
std::atomic<Clock*> gClock{nullptr};
} // namespace

uint32_t SystemClock::TickCount()
{
    auto now = std::chrono::steady_clock::now().time_since_epoch();
    return uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

void SystemClock::Sleep(uint32_t milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

uint64_t SystemClock::HighResCounter()
{
    auto now = std::chrono::steady_clock::now().time_since_epoch();
    return uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
}

Clock& GetClock()
{
    Clock* clock = gClock.load();
    return clock != nullptr ? *clock : TheSystemClock();
}

Clock* SetClock(Clock* clock)
{
    Clock* previous = gClock.exchange(clock);
    return previous != nullptr ? previous : &TheSystemClock();
}

} // namespace Platform
