/*
 * Tests FakeClock installed through SetClock, under which Platform::TickCount reads fake time and
 * Platform::Sleep advances it. It also checks that tick differences survive the 32-bit wrap and
 * that SystemClock's high-resolution counter moves.
 */
#include "platform/system/Clock.h"

#include "tests/support/ScopedSetting.h"

#include <gtest/gtest.h>

TEST(Clock, FakeClockMovesOnlyWhenTold)
{
    Platform::FakeClock fake(1000);
    auto clock = TestSupport::ScopedSetting::Swap(Platform::SetClock, &fake);
    EXPECT_EQ(Platform::TickCount(), 1000u);
    Platform::Sleep(15);
    EXPECT_EQ(Platform::TickCount(), 1015u);
    // Half a millisecond moves the microsecond counter (1015 ms is 1015000 µs, plus 500) but not
    // the millisecond tick.
    fake.AdvanceMicros(500);
    EXPECT_EQ(Platform::TickCount(), 1015u);
    EXPECT_EQ(fake.HighResCounter(), 1015500u);
}

TEST(Clock, TickDifferencesAreWrapSafe)
{
    Platform::FakeClock fake(0xFFFFFFF0u);
    uint32_t before = fake.TickCount();
    fake.Advance(32);
    // From 0xFFFFFFF0, adding 32 wraps the tick to 0x10, yet the unsigned difference 0x10 -
    // 0xFFFFFFF0 is still 32 modulo 2^32.
    EXPECT_EQ(int32_t(fake.TickCount() - before), 32);
}

TEST(Clock, SystemClockAdvances)
{
    Platform::SystemClock clock;
    uint64_t a = clock.HighResCounter();
    clock.Sleep(2);
    EXPECT_GT(clock.HighResCounter(), a);
}
