#pragma once

#include "game/common/Singleton.h"
#include "game/effects/ModuleTweens.h"

#include <cstdint>

// The time the module tweens read: sampled from the application's update counter and its
// accumulated update time once per drawn frame.
class zorvaTimer : public Singleton<zorvaTimer> {
public:
    int mEnabled = 1;
    int mPreviousTicks = 0;
    double mPreviousTime = 0.0; // update ticks
    int mCurrentTicks = 0;
    double mCurrentTime = 0.0;

    zorvaTimer();
    void Update();
};

// The last frame's length in seconds.
double TimerTimeStep();
// The update ticks of the last frame, in milliseconds.
int TimerTickStep();
// Milliseconds of update ticks since the start.
int TimerTickTotal();
int TimerEnabledFlag();

// Start-up, per-frame and shutdown of the pairing, with the module root's own start, tick
// (which clears it) and shutdown.
bool InstallTimerCallbacks();
int UpdateTimer();
bool ShutdownTimer();

// A millisecond clock on the high-resolution counter, set up when the program starts.
struct MillisecondClock {
    int32_t mLastTime = 0;   // ms
    int32_t mStep = 0;       // ms
    uint32_t mTotal = 0;     // ms
    int32_t mSpeedMultiplier = 0;
    float mTotalSeconds = 0;
    float mStepSeconds = 0;
    uint64_t mFrequency = 0; // counts per millisecond
    uint64_t mStartCount = 0;

    // Throws the integer -1 when the system has no high-resolution counter.
    void InitFrequency();
    // The step since the last tick, at most 100 ms unless a speed multiplier above 1 is set.
    int32_t Tick();
};
extern MillisecondClock gMillisecondClock;
