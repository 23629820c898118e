#pragma once

#include "platform/window/WindowMessages.h"

#include <cstdint>
#include <string>

namespace Zorva {

class ZorvaAppBase;

// The application's dealings with screen savers.
//
// Idle suspension: in a framed window, updates and drawing stop shortly before the
// desktop's screen saver is due, so that a program drawing all the time does not hold it
// off; the first input afterwards redraws everything. The desktop's settings come from
// the platform, which on Linux reports no screen saver, so this stays off there.
//
// Screen-saver mode ("-screensaver"): a filter in front of the window procedure ends the
// program on a key press, a click or a real mouse movement, and message boxes go to the
// log file "ScrError.txt" instead of the screen. No password is asked on this system.
//
// Main thread only.
class ScreenSaver {
public:
    // Moves to other positions swallowed before a move ends the saver.
    static constexpr int32_t kSwallowedMoves = 3;
    // After a monitor-power command, moves and activation changes do not end the saver
    // for this long (waking the monitor makes them).
    static constexpr uint32_t kMonitorWakeMs = 1000;
    // The desktop's settings are read again after this long.
    static constexpr uint32_t kSettingsRereadMs = 10000;
    static constexpr uint32_t kMinIdleLimitMs = 1000;

    explicit ScreenSaver(ZorvaAppBase& app) : mApp(app) {}

    // The idle limit for a desktop time-out in seconds: two seconds before the desktop's
    // saver is due, at least kMinIdleLimitMs (also for a time-out of 2 s or less).
    static uint32_t IdleLimitForTimeout(int32_t timeoutSeconds);

    // The idle test, run by the draw step at most once a second with the tick count.
    void CheckIdle(uint32_t now);
    // Updates and drawing are suspended.
    bool IsIdleSuspended() const { return mIdleSuspended; }
    uint32_t IdleLimit() const { return mIdleLimit; }
    // The draw step runs the idle test when more than a second passed since the last one.
    bool IdleCheckDue(uint32_t now);

    // Sees every message of the window procedure first in screen-saver mode; true means
    // the message is answered with result and goes no further.
    bool Filter(intptr_t lParam, uintptr_t wParam, Platform::WindowId window, uint32_t message, intptr_t& result);
    // A monitor-power command arrived (noted by the window procedure).
    void NoteMonitorPower(uint32_t now)
    {
        mMonitorPowerTime = now;
        mMonitorPowerSeen = true;
    }
    // The saver has ended: the filter passes everything from now on.
    bool HasEnded() const { return mFilterOff; }

    // Appends "text HH:MM:SS tick" to the log; the first line of a run starts the file anew.
    void Log(const std::string& text);
    // The log file; "ScrError.txt" in the current folder unless a test changes it.
    std::string mLogPath = "ScrError.txt";

private:
    bool EndTest(Platform::WindowId window, uint32_t message);

    ZorvaAppBase& mApp;
    // Idle suspension.
    bool mIdleSettingsRead = false;
    uint32_t mIdleSettingsTime = 0;
    uint32_t mIdleLimit = 60000;
    bool mSaverActive = true;
    bool mIdleSuspended = false;
    bool mIdleChecked = false;
    uint32_t mLastIdleCheck = 0;
    // Screen-saver mode.
    bool mCreated = false;
    bool mFilterOff = false;
    int32_t mMouseX = 0;
    int32_t mMouseY = 0;
    int32_t mMoveCount = 0;
    uint32_t mMonitorPowerTime = 0;
    bool mMonitorPowerSeen = false;
    bool mLogFirstWrite = true;
};

} // namespace Zorva
