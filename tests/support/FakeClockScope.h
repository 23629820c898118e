#pragma once

#include "platform/system/Clock.h"

namespace TestSupport {

// Installs a fake clock (starting at 1000 ms) for the lifetime of the object.
struct FakeClockScope {
    Platform::FakeClock clock{1000};
    Platform::Clock* previous;
    FakeClockScope() : previous(Platform::SetClock(&clock)) {}
    ~FakeClockScope() { Platform::SetClock(previous); }
    FakeClockScope(const FakeClockScope&) = delete;
    FakeClockScope& operator=(const FakeClockScope&) = delete;
};

} // namespace TestSupport
