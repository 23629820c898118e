#pragma once

#include "framework/files/Ratio.h"
#include "framework/files/Rect.h"

#include <cstdint>
#include <string>

namespace Zorva {

class ImageHost;

// The application's settings the display works with, as they stand when asked. The first
// group may change while the display lives (see DisplayHost::RefreshLiveSettings).
struct DisplaySettings {
    int32_t mWidth = 640; // logical screen size
    int32_t mHeight = 480;
    bool mWaitForVSync = false;
    bool mSleepPacedVSync = true; // the frame timer sleeps to the blank: no wait at present
    bool mInSystemPopup = false;
    bool mAllowPageFlip = true;
    bool mTest3D = false;
    bool mAutoEnable3D = false;

    // Read when the display starts.
    int32_t mColorDepth = 16;
    Ratio mWindowedAspect{4, 3};
    bool mWindowedAspectCorrection = false; // widen a narrower window to mWindowedAspect
    bool mStretchToDisplay = false;
    bool mAltVideoInit = false;  // "alt_video_init": full screen in the logical size itself
    bool mScreenStretch = false; // "screen_stretch": a narrow picture fills a wide desktop
    int32_t mMinVideoMemory3D = 6; // MB the 3D test asks for at least
    int32_t mRecVideoMemory3D = 14; // MB below which it warns
};

// What the display needs of the application object: its settings, and the places where
// the display reports back. Main thread.
class DisplayHost {
public:
    DisplayHost() = default;
    DisplayHost(const DisplayHost&) = delete;
    DisplayHost& operator=(const DisplayHost&) = delete;
    virtual ~DisplayHost() = default;

    // All settings; asked for when the display starts.
    virtual DisplaySettings GetDisplaySettings() = 0;
    // Brings the first group of settings up to date; asked for at each present and at the
    // 3D decision. The rest is left as it is.
    virtual void RefreshLiveSettings(DisplaySettings& settings) = 0;
    // Where the images of the display's own surfaces register; null for the process's
    // image host.
    virtual ImageHost* GetSurfaceImageHost() { return nullptr; }
    // The logical screen as the display starts: (0, 0) and the size asked for.
    virtual void SetScreenRect(const Rect& rect) = 0;
    // The monitor's refresh rate is outside what frame pacing by the vertical blank trusts.
    virtual void SetVsyncUnreliable() = 0;
    // Called by the display after a fresh 3D test.
    virtual void On3DTestDone() {}
    // The window is minimised: the 3D path draws nothing.
    virtual bool IsMinimizedNow() { return false; }
    // The application's registry values, for the 3D test's stored result and the 3D path's
    // runtime error; a name may carry a sub-key before its last '\'. False when nothing was
    // stored or found.
    virtual bool RegistryWrite(const std::string& valueName, uint32_t type, const uint8_t* data, uint32_t size)
    {
        (void)valueName, (void)type, (void)data, (void)size;
        return false;
    }
    virtual bool RegistryRead(const std::string& valueName, uint32_t& type, uint8_t* data, uint32_t& size)
    {
        (void)valueName, (void)type, (void)data, (void)size;
        return false;
    }
    // The 3D test's stored result, in the same values but straight in the settings: a demo
    // neither keeps these reads and writes nor replays them, since a replay skips the test.
    virtual bool StoredTestWrite(const std::string& valueName, uint32_t type, const uint8_t* data, uint32_t size)
    {
        (void)valueName, (void)type, (void)data, (void)size;
        return false;
    }
    virtual bool StoredTestRead(const std::string& valueName, uint32_t& type, uint8_t* data, uint32_t& size)
    {
        (void)valueName, (void)type, (void)data, (void)size;
        return false;
    }
    // A demo is being replayed: the 3D test's outcome is the recorded one.
    virtual bool IsReplayingDemo() { return false; }
    // Passes the 3D test's outcome through the demo: kept while one is recorded, replaced
    // by the recorded outcome while one is replayed.
    virtual void SyncTestOutcome(std::string& failureReason, std::string& warning, bool& freshResult)
    {
        (void)failureReason, (void)warning, (void)freshResult;
    }
};

} // namespace Zorva
