#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace Zorva {

// One entry to or exit from a named section, stamped with the processor's cycle counter.
// The name is a constant string; sections are told apart by its address.
struct ProfilerSample {
    const char* mName = nullptr;
    uint64_t mCycles = 0;
    bool mEnter = false;
};

struct ProfilerSection {
    int32_t mCalls = 0;
    uint64_t mEnterCycles = 0; // counter at the outermost entry
    uint64_t mTotalCycles = 0; // spent inside, outermost entry to leave
    double mTotalMs = 0.0;     // set when the run stops
    double mLongest = 0.0;     // longest single stay: cycles during a run, ms after it
    int32_t mDepth = 0;
};

// A section profiler: a run goes from Start to Stop; queued samples are turned into
// per-section totals, and GetReport lists them with the run's length. Main thread only.
class Profiler {
public:
    bool mRunning = false;
    uint64_t mStartCycles = 0;
    uint64_t mFlushCycles = 0; // cycles spent processing samples during the run
    int64_t mCpuRate = 0;      // cycles per second; 0 until estimated, then kept
    double mTotalTime = 0.0;   // length of the last run, ms
    std::vector<ProfilerSample> mSampleQueue;
    int32_t mSampleCount = 0;
    std::map<const char*, ProfilerSection> mSections;
    // The cycle counter; the processor's time-stamp counter unless a test sets another.
    std::function<uint64_t()> mReadCycles;

    Profiler();

    // Starts a run (keepStopped: reset the results but do not count as running).
    void Start(bool keepStopped);
    void Stop();
    bool IsRunning() const { return mRunning; }
    // "Total Time: %.2f" and one line per section, each ending in a line feed.
    std::string GetReport() const;
    void QueueSample(const char* name, bool enter);
    void FlushSamples();
    void ProcessSample(const ProfilerSample& sample);
};

// The process's profiler, driven by the F2 debug key.
Profiler& GetProfiler();

// The processor's cycle counter (the time-stamp counter where there is one, else
// nanoseconds).
uint64_t ReadCycleCounter();
// Cycles per second, measured over 10 ms of real time; 0 when there is no counter.
int64_t EstimateCpuCyclesPerSecond();

} // namespace Zorva
