#include "platform/display/DisplayDevice.h"
#include "platform/system/Clock.h"

#include "tests/support/ScopedSetting.h"

#include <gtest/gtest.h>

namespace {

// Presents that wait for the monitor come about one a refresh and clearly slower than
// free ones; anything else leaves the frames to the timed tick.
TEST(DisplayDeviceTest, PresentsKeepToRefreshOnlyAtAboutOneARefresh)
{
    struct Case {
        double freeMs;
        double tiedMs;
        int refreshRate;
        bool holds;
    } cases[] = {
        {0.3, 16.6, 60, true},   // a monitor at 60 Hz
        {0.3, 13.0, 60, true},   // a present that was already part-way into the frame
        {0.3, 6.9, 144, true},   // a faster monitor
        {0.3, 16.6, 0, true},    // an unknown rate counts as 60 Hz
        {0.3, 0.4, 60, false},   // the setting was taken and ignored
        {0.3, 10.0, 60, false},  // faster than the monitor
        {0.3, 33.3, 60, false},  // every other refresh: not the monitor's pace
        {15.0, 16.6, 60, false}, // presents as slow free as tied: nothing waited
        {-1.0, 16.6, 60, true},  // no free measurement
        {0.3, -1.0, 60, false},  // no tied measurement
    };
    for (const Case& c : cases)
        EXPECT_EQ(Platform::PresentsKeepToRefresh(c.freeMs, c.tiedMs, c.refreshRate), c.holds)
            << c.freeMs << " / " << c.tiedMs << " ms at " << c.refreshRate << " Hz";
}

// Back-to-back presents are held to the rate: 61 presents at 60 a second span a whole
// second (each on its turn, none closer than half a period to the last); at the rate's own
// pace nothing waits, and a pause starts the turns again instead of letting a burst through.
TEST(DisplayDeviceTest, PresentPacerHoldsPresentsToTheRate)
{
    Platform::FakeClock fake(5000);
    auto clock = TestSupport::ScopedSetting::Swap(Platform::SetClock, &fake);
    Platform::PresentPacer pacer;
    pacer.SetRate(60);
    const uint64_t start = fake.HighResCounter();
    uint64_t last = start;
    for (int i = 0; i < 61; ++i) {
        pacer.Wait();
        const uint64_t now = fake.HighResCounter();
        if (i > 0) {
            EXPECT_GE(now - start, uint64_t(i) * 16666u) << i;
            EXPECT_GE(now - last, 8333u) << i;
        }
        last = now;
    }
    EXPECT_GE(last - start, 1000000u);
    EXPECT_LE(last - start, 1000000u + 60 * 1000u);

    // Presents already a period apart never wait.
    fake.Advance(20);
    pacer.Wait();
    for (int i = 0; i < 5; ++i) {
        fake.Advance(17);
        const uint64_t before = fake.HighResCounter();
        pacer.Wait();
        EXPECT_EQ(fake.HighResCounter(), before) << i;
    }

    // After a long pause the first present goes at once and the next waits a whole period.
    fake.Advance(3000);
    const uint64_t resumed = fake.HighResCounter();
    pacer.Wait();
    EXPECT_EQ(fake.HighResCounter(), resumed);
    pacer.Wait();
    EXPECT_GE(fake.HighResCounter() - resumed, 16666u);

    // No limit: nothing ever waits.
    pacer.SetRate(0);
    const uint64_t free = fake.HighResCounter();
    for (int i = 0; i < 10; ++i)
        pacer.Wait();
    EXPECT_EQ(fake.HighResCounter(), free);
}

} // namespace
