#pragma once

#include <cstdint>

namespace Platform {

// The desktop's screen-saver settings as the program reads them.
struct ScreenSaverSettings {
    int32_t timeoutSeconds = 0; // idle time before the desktop's saver starts
    bool enabled = false;
};

// The desktop's screen saver. Linux desktops tell an ordinary program neither their
// saver's time-out nor whether it runs, so the real back end reports no screen saver;
// tests install another.
class ScreenSaverSystem {
public:
    virtual ~ScreenSaverSystem() = default;
    virtual ScreenSaverSettings Settings() { return {}; }
    // The desktop's saver is showing now.
    virtual bool IsRunning() { return false; }
    // Tick count of the last input anywhere on the desktop; false when unknown.
    virtual bool LastInputTime(uint32_t& tick)
    {
        (void)tick;
        return false;
    }
    // Lets the desktop's saver start, or holds it off (while the program is one itself).
    // Needs the video system; nothing happens without it.
    virtual void AllowDesktopSaver(bool allow);
};

// The back end in use: the real one unless a test installed another.
ScreenSaverSystem& GetScreenSaverSystem();
// Installs a back end (not owned) and returns the previous one; null restores the real one.
ScreenSaverSystem* SetScreenSaverSystem(ScreenSaverSystem* system);

} // namespace Platform
