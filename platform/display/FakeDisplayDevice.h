#pragma once

#include "platform/display/DisplayDevice.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace Platform {

// A display for tests: the desktop, refresh rate and scan-line answers are set by the
// test, and every present keeps a copy of the primary's pixels instead of showing it.
class FakeDisplayDevice : public DisplayDevice {
public:
    DisplayMode desktop{1280, 800, 32, false, 60};
    int refreshRate = 60;
    // Answers GetScanLine; without it the scan line is unknown (Unsupported).
    std::function<SurfaceResult(uint32_t&)> scanLine;
    // The window's client size; pictures are letterboxed into it.
    int outputWidth = 0; // 0: the size of the presented picture
    int outputHeight = 0;

    int presents = 0;
    int verticalBlankWaits = 0;
    std::vector<uint8_t> lastFrame; // rows of the last presented primary, without padding
    int lastFrameWidth = 0;
    int lastFrameHeight = 0;
    int lastFrameBitsPerPixel = 0;
    std::vector<ScreenArea> clientResizes;

    DisplayMode DesktopMode() const override { return desktop; }
    int RefreshRate() const override { return refreshRate; }
    SurfaceResult GetScanLine(uint32_t& line) override;
    SurfaceResult WaitForVerticalBlank() override;
    SurfaceResult Present(const Surface& primary) override;
    // Only the area of the kept frame changes (all of it when the size changed).
    SurfaceResult PresentArea(const Surface& primary, const ScreenArea& area) override;
    bool SetVSync(bool on) override
    {
        vsyncRequests.push_back(on);
        return vsyncSupported;
    }
    bool vsyncSupported = true;
    std::vector<bool> vsyncRequests; // every SetVSync, in order
    // Presents wait for the blank once vsync is on (what a measurement would find).
    bool vsyncHolds = false;
    bool PresentsWaitForVBlank() const override
    {
        return vsyncHolds && vsyncSupported && !vsyncRequests.empty() && vsyncRequests.back();
    }
    ScreenArea PresentationArea(int width, int height) const override;
    void ResizeClientAboutCentre(int width, int height) override;

    // The pixel at (x, y) of the last presented frame (16 or 32 bits wide).
    uint32_t FramePixel(int x, int y) const;
};

} // namespace Platform
