#pragma once

#include "framework/files/Ratio.h"
#include "framework/files/Rect.h"

#include <cstdint>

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
    // Called by the display after a fresh 3D test (none runs on this system).
    virtual void On3DTestDone() {}
};

} // namespace Zorva
