#pragma once

#include <cstdint>

namespace Zorva {

// Times an interval on the clock's high-resolution counter, in milliseconds.
class PerfTimer {
public:
    uint64_t mStart = 0;    // counter at Start
    double mDuration = 0.0; // last measured duration, ms
    bool mRunning = false;

    void Start();
    // Measures the duration and stops; nothing when not running.
    void Stop();
    // The running interval so far, or the last measured one.
    double GetDuration();

private:
    void CalcDuration();
};

} // namespace Zorva
