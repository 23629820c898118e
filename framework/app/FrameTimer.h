#pragma once

#include <cstdint>

namespace Zorva {

// The frame timing of the main loop: decides, step by step, whether the next piece of
// work is an update tick or a draw, keeps the real time owed to the update clock and
// paces the loop by sleeping or by the display's refresh. The work itself (update, draw,
// deleting widgets) belongs to the application and is reached through Host.
class FrameTimer {
public:
    // What one step of the main loop does next. The numbers are part of the interface
    // (the application's timing state is compared with them).
    enum State : int32_t {
        HandleMessages = 0, // take the waiting window messages
        Decide = 1,         // choose between an update tick and a draw
        CatchUp = 2,        // an update ran: run the updates one frame is worth
        StepDone = 3,       // the step is over; the next one starts with the messages
    };

    // The work the timer asks for.
    class Host {
    public:
        virtual ~Host() = default;
        // One update tick unless it is held back; true when it ran.
        virtual bool TryTickUpdate() = 0;
        virtual void FractionalUpdate(float fraction) = 0;
        virtual bool DrawIfNeeded() = 0;
        virtual void ProcessSafeDeletes() = 0;
        // Asked after the work of a step: the loading thread still runs.
        virtual bool IsLoadingInProgress() = 0;
    };

    // The application's settings one step is run with.
    struct Pacing {
        int32_t frameTime = 10;   // one update tick, ms
        double updateSpeed = 1.0; // speed of the update clock, above 0
        int32_t refreshRate = 100; // Hz
        bool vsyncUpdates = false; // updates paced by the display's refresh wanted
        bool demoPlaying = false;
        bool windowedNow = true;
        bool waitForVSync = false;
        bool sleepPacedVSync = true;
        // Each present returns only after the display's vertical blank. Without it a
        // present does not hold the loop to the refresh rate, so frames cannot pace the
        // updates and the timed tick runs them, windowed or full screen.
        bool presentsWaitForVBlank = false;
        bool loaded = false; // the loading thread's work is done
    };

    // The most real time the update clock may owe, ms: a longer stall is not caught up.
    static constexpr double kMaxPendingTime = 200.0;

    State mTimingState = HandleMessages;
    double mPendingTime = 0.0;    // real time owed to the update clock, ms, at most 200
    uint32_t mLastTimeCheck = 0;  // tick count of the last accumulation; 0: not started
    double mPendingUpdateFraction = 0.0; // part of an update owed by paced frames
    int32_t mUpdatesSinceDraw = 0;
    bool mUpdatedSinceDraw = true;
    bool mLastDrawSkipped = false;
    // The refresh pacing check: a pacing that runs faster than its rate is given up.
    int32_t mVsyncCheckUpdates = 0;
    uint32_t mVsyncCheckTime = 0;
    int32_t mVsyncFastChecks = 0;
    bool mVsyncUnreliable = false;
    int32_t mSleepCount = 0;

    // True when this step's frames are paced by the display's refresh.
    bool IsVsyncPaced(const Pacing& pacing) const;
    // Adds the real time since the last call to the time owed.
    void AccumulateFrameTime();
    // One timing step from Decide or CatchUp. False only when it would have slept and
    // allowSleep is false.
    bool Step(const Pacing& pacing, bool allowSleep, Host& host);
    // Time spent outside the loop (a popup, a debugger stop) is not owed.
    void ForgetPendingTime();
};

} // namespace Zorva
