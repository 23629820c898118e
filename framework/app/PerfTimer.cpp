#include "framework/app/PerfTimer.h"

#include "platform/system/Clock.h"

namespace Zorva {

void PerfTimer::Start()
{
    mRunning = true;
    mStart = Platform::GetClock().HighResCounter();
}

void PerfTimer::Stop()
{
    if (!mRunning)
        return;
    CalcDuration();
    mRunning = false;
}

double PerfTimer::GetDuration()
{
    if (mRunning)
        CalcDuration();
    return mDuration;
}

void PerfTimer::CalcDuration()
{
    Platform::Clock& clock = Platform::GetClock();
    const uint64_t frequency = clock.HighResFrequency();
    // The product in integers keeps the counter's precision; the quotient may be fractional.
    const uint64_t scaled = (clock.HighResCounter() - mStart) * 1000;
    mDuration = frequency != 0 ? double(scaled) / double(frequency) : 0.0;
}

} // namespace Zorva
