#include "platform/display/DisplayDevice.h"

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

} // namespace
