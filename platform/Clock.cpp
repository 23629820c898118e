/*
 * Supplies a process-wide clock: a SystemClock over std::chrono::steady_clock unless SetClock
 * installs another. The pointer is atomic, so a test clock can be swapped in while other threads
 * read through GetClock.
 */
#include "platform/Clock.h"

#include <chrono>
#include <thread>

namespace Platform {

namespace {
SystemClock gSystemClock;
std::atomic<Clock*> gClock{&gSystemClock};
} // namespace

uint32_t SystemClock::TickCount()
{
    auto now = std::chrono::steady_clock::now().time_since_epoch();
    // Truncating to 32 bits makes the count wrap about every 49.7 days.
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

Clock& GetClock() { return *gClock.load(); }

Clock* SetClock(Clock* clock)
{
    // Null puts the system clock back; the caller gets the previous clock so it can restore it
    // later.
    return gClock.exchange(clock != nullptr ? clock : &gSystemClock);
}

} // namespace Platform
