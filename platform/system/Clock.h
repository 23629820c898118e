#pragma once

#include <atomic>
#include <cstdint>

namespace Platform {

// The one clock of the program: a millisecond tick count (unsigned 32-bit; compare with
// wrap-safe differences such as int32_t(a - b)), sleeping, and a high-resolution counter.
class Clock {
public:
    virtual ~Clock() = default;
    virtual uint32_t TickCount() = 0;
    virtual void Sleep(uint32_t milliseconds) = 0;
    virtual uint64_t HighResCounter() = 0;
    virtual uint64_t HighResFrequency() = 0; // counts per second
};

// The real clock, on std::chrono::steady_clock.
class SystemClock : public Clock {
public:
    uint32_t TickCount() override;
    void Sleep(uint32_t milliseconds) override;
    uint64_t HighResCounter() override;
    uint64_t HighResFrequency() override { return 1000000000ull; }
};

// A clock that only moves when told to; Sleep advances it. For tests.
class FakeClock : public Clock {
public:
    explicit FakeClock(uint32_t start = 0) : mNowMicros(uint64_t(start) * 1000) {}
    uint32_t TickCount() override { return uint32_t(mNowMicros.load() / 1000); }
    void Sleep(uint32_t milliseconds) override { Advance(milliseconds); }
    uint64_t HighResCounter() override { return mNowMicros.load(); }
    uint64_t HighResFrequency() override { return 1000000ull; }
    void Advance(uint32_t milliseconds) { mNowMicros += uint64_t(milliseconds) * 1000; }
    void AdvanceMicros(uint64_t micros) { mNowMicros += micros; }

private:
    std::atomic<uint64_t> mNowMicros;
};

// The clock in use: the system clock unless a test installed another.
Clock& GetClock();
// Installs a clock (not owned) and returns the previous one; null restores the system clock.
Clock* SetClock(Clock* clock);

// Shorthands for the clock in use.
inline uint32_t TickCount() { return GetClock().TickCount(); }
inline void Sleep(uint32_t milliseconds) { GetClock().Sleep(milliseconds); }

} // namespace Platform
