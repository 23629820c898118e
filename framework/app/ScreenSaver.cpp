/*
 * Carries out the two screen-saver behaviours on the application's state. CheckIdle runs when
 * IdleCheckDue allows. It rereads the desktop's saver settings at most every kSettingsRereadMs,
 * takes the last input time, and suspends or resumes drawing around the idle limit. Filter sees
 * window messages in screen-saver mode, swallows the first few mouse moves and some system
 * commands, and passes ending events to EndTest, which posts one close and then turns the filter
 * off. Log appends timestamped lines to the error log.
 */
#include "framework/app/ScreenSaver.h"

#include "framework/app/ZorvaAppBase.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/system/Clock.h"
#include "platform/window/ScreenSaver.h"
#include "platform/window/Window.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace Zorva {

using namespace Platform;

// Examples: a time-out of 600 s gives 598000 ms; 1 s gives -1000, which is raised to 1000; the
// upper bound keeps the result within int32 range.
uint32_t ScreenSaver::IdleLimitForTimeout(int32_t timeoutSeconds)
{
    // Signed, in 64 bits: a time-out of 2 s or less gives the least limit, not a huge one.
    const int64_t limit = (int64_t(timeoutSeconds) - 2) * 1000;
    return uint32_t(std::clamp<int64_t>(limit, kMinIdleLimitMs, INT32_MAX));
}

bool ScreenSaver::IdleCheckDue(uint32_t now)
{
    // The unsigned difference holds across tick wraparound: now = 5 after a check at 4294967290
    // gives 11.
    if (mIdleChecked && uint32_t(now - mLastIdleCheck) <= 1000)
        return false;
    mIdleChecked = true;
    mLastIdleCheck = now;
    return true;
}

void ScreenSaver::CheckIdle(uint32_t now)
{
    // Idle suspension works in a framed window only, and never in screen-saver mode.
    if (mApp.mScreenSaverMode || !mApp.mWindowedNow)
        return;
    ScreenSaverSystem& system = GetScreenSaverSystem();
    // Settings are read on the first call and then again after kSettingsRereadMs; a disabled saver
    // also ends any suspension at once.
    if (!mIdleSettingsRead || uint32_t(now - mIdleSettingsTime) > kSettingsRereadMs) {
        mIdleSettingsRead = true;
        mIdleSettingsTime = now;
        const ScreenSaverSettings settings = system.Settings();
        mSaverActive = settings.enabled;
        mIdleLimit = IdleLimitForTimeout(settings.timeoutSeconds);
        if (!mSaverActive)
            mIdleSuspended = false;
    }
    uint32_t lastInput = 0;
    if (system.LastInputTime(lastInput))
        mApp.mLastInputTime = int32_t(lastInput - now) < 0 ? lastInput : now;
    if (!mSaverActive)
        return;

    const uint32_t idle = now - mApp.mLastInputTime;
    // Resuming needs the desktop saver to be off and new input; exactly at the limit the state
    // stays as it is either way.
    if (mIdleSuspended) {
        if (system.IsRunning() || idle >= mIdleLimit)
            return;
        mIdleSuspended = false;
        // Nothing was drawn while suspended: the next frame redraws the whole screen.
        mApp.mWidgetManager->MarkAllDirty();
    } else if (idle > mIdleLimit) {
        mIdleSuspended = true;
    }
}

bool ScreenSaver::Filter(intptr_t lParam, uintptr_t wParam, WindowId window, uint32_t message, intptr_t& result)
{
    // Once EndTest has posted the close, every message passes.
    if (mFilterOff)
        return false;
    switch (message) {
    case WM_CREATE:
        // CreateMainWindow sends a WM_CREATE for each remade window; only the first one takes the
        // mouse's starting position.
        if (!mCreated) {
            mCreated = true;
            // Where the mouse is when the saver starts; moves are counted from there.
            if (mApp.mMainWindow != nullptr)
                mApp.mMainWindow->MousePosition(mMouseX, mMouseY);
        }
        return false;
    case WM_ACTIVATE:
    case WM_ACTIVATEAPP:
    case WM_NCACTIVATE:
        // Gaining activation is ignored; only losing it can end the saver.
        if (wParam != 0)
            return false;
        return EndTest(window, message);
    case WM_CLOSE:
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        return EndTest(window, message);
    case WM_SYSCOMMAND:
        // These commands are answered with 0 and go no further.
        switch (wParam & SC_COMMAND_MASK) {
        case SC_CLOSE:
        case SC_NEXTWINDOW:
        case SC_PREVWINDOW:
        case SC_SCREENSAVE:
            result = 0;
            return true;
        default:
            return false;
        }
    case WM_MOUSEMOVE: {
        const int32_t x = LowWordSigned(lParam);
        const int32_t y = HighWordSigned(lParam);
        // Only a move to a new position counts; repeated positions are swallowed without counting.
        // Example: the fourth distinct position makes mMoveCount 4, more than kSwallowedMoves, and
        // ends the saver.
        if (x != mMouseX || y != mMouseY) {
            mMouseX = x;
            mMouseY = y;
            ++mMoveCount;
        }
        if (mMoveCount <= kSwallowedMoves) {
            result = 0;
            return true;
        }
        return EndTest(window, message);
    }
    default:
        return false;
    }
}

bool ScreenSaver::EndTest(WindowId window, uint32_t message)
{
    const WindowId main = mApp.mMainWindow != nullptr ? mApp.mMainWindow->Id() : 0;
    // Only messages for the main window end the saver.
    if (window != main)
        return false;
    if (mMonitorPowerSeen && uint32_t(TickCount() - mMonitorPowerTime) < kMonitorWakeMs) {
        switch (message) {
        case WM_ACTIVATEAPP:
        case WM_ACTIVATE:
        case WM_NCACTIVATE:
        case WM_CLOSE:
        case WM_MOUSEMOVE:
            return false; // the monitor has just been woken: not the user
        default:
            break;
        }
    }
    // No password is asked on this system. The posted close ends the program the
    // ordinary way.
    mFilterOff = true;
    // Returns false, so the ending message itself still goes on to the window procedure.
    mApp.Events().PostMessage({window, WM_CLOSE, 0, 0});
    return false;
}

void ScreenSaver::Log(const std::string& text)
{
    // The first call starts the file anew; the flag clears even when the file cannot be opened, so
    // later calls append.
    std::FILE* file = std::fopen(mLogPath.c_str(), mLogFirstWrite ? "w" : "a+");
    mLogFirstWrite = false;
    if (file == nullptr)
        return;
    const std::time_t now = std::time(nullptr);
    std::tm local = {};
    char clock[16] = "00:00:00";
    // If the local time cannot be had, the line keeps 00:00:00.
    if (localtime_r(&now, &local) != nullptr)
        std::snprintf(clock, sizeof(clock), "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
    std::fprintf(file, "%s %s %u\n", text.c_str(), clock, unsigned(TickCount()));
    std::fclose(file);
}

} // namespace Zorva
