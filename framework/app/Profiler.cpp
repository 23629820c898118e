#include "framework/app/Profiler.h"

#include <algorithm>

#include "framework/files/StringFunctions.h"
#include "platform/system/Clock.h"

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

namespace Zorva {

uint64_t ReadCycleCounter()
{
#if defined(__x86_64__) || defined(__i386__)
    return __rdtsc();
#else
    Platform::SystemClock clock;
    return clock.HighResCounter();
#endif
}

int64_t EstimateCpuCyclesPerSecond()
{
    // The processor's rate is measured against real time, whatever clock the program
    // runs on (a test's stepped clock would never reach the target). The thread keeps its
    // priority: raising it needs rights an ordinary user does not have.
    Platform::SystemClock clock;
    const uint64_t frequency = clock.HighResFrequency();
    if (frequency == 0)
        return 0;
    const uint64_t target = clock.HighResCounter() + frequency / 100;
    const uint64_t before = ReadCycleCounter();
    while (clock.HighResCounter() < target) {
    }
    const uint64_t after = ReadCycleCounter();
    return int64_t(after - before) * 100;
}

Profiler::Profiler() : mReadCycles(ReadCycleCounter) {}

void Profiler::Start(bool keepStopped)
{
    mSections.clear();
    mSampleQueue.clear();
    mSampleCount = 0;
    mFlushCycles = 0;
    if (!keepStopped)
        mRunning = true;
    mStartCycles = mReadCycles();
}

void Profiler::QueueSample(const char* name, bool enter)
{
    mSampleQueue.push_back({name, mReadCycles(), enter});
    ++mSampleCount;
}

void Profiler::ProcessSample(const ProfilerSample& sample)
{
    if (sample.mEnter) {
        ProfilerSection& section = mSections[sample.mName];
        ++section.mCalls;
        if (section.mDepth++ == 0)
            section.mEnterCycles = sample.mCycles;
        return;
    }
    auto it = mSections.find(sample.mName);
    if (it == mSections.end())
        return;
    ProfilerSection& section = it->second;
    if (--section.mDepth == 0) {
        const uint64_t stay = sample.mCycles - section.mEnterCycles;
        section.mTotalCycles += stay;
        if (double(stay) > section.mLongest)
            section.mLongest = double(stay);
    }
}

void Profiler::FlushSamples()
{
    const uint64_t begin = mReadCycles();
    for (const ProfilerSample& sample : mSampleQueue)
        ProcessSample(sample);
    mSampleQueue.clear();
    mSampleCount = 0;
    mFlushCycles += mReadCycles() - begin;
}

void Profiler::Stop()
{
    const uint64_t stop = mReadCycles();
    FlushSamples();
    mRunning = false;
    if (mCpuRate <= 0) {
        mCpuRate = EstimateCpuCyclesPerSecond();
        if (mCpuRate <= 0)
            mCpuRate = 1;
    }
    const double rate = double(mCpuRate);
    // The cycle counters of two cores need not agree: a thread moved between the readings can
    // see the counter run backwards, which is no time at all rather than a negative one.
    mTotalTime = std::max(0.0, double(int64_t(stop - mFlushCycles - mStartCycles)) * 1000.0 / rate);
    for (auto& [name, section] : mSections) {
        section.mTotalMs = double(section.mTotalCycles) * 1000.0 / rate;
        section.mLongest = section.mLongest * 1000.0 / rate;
    }
}

std::string Profiler::GetReport() const
{
    std::string report = FormatString("Total Time: %.2f\n", mTotalTime);
    for (const auto& [name, section] : mSections) {
        const double share = mTotalTime != 0.0 ? section.mTotalMs / mTotalTime * 100.0 : 0.0;
        const double average = section.mCalls != 0 ? section.mTotalMs / section.mCalls : 0.0;
        report += FormatString("%s (%d calls, %%%.2f time): %.2f (%.2f avg, %.2f longest)\n", name, section.mCalls,
                               share, section.mTotalMs, average, section.mLongest);
    }
    return report;
}

Profiler& GetProfiler()
{
    static Profiler profiler;
    return profiler;
}

} // namespace Zorva
