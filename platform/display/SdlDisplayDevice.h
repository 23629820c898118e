#pragma once

#include "platform/display/DisplayDevice.h"
#include "platform/display/ScreenPresenter.h"

namespace Platform {

// The display of a window through SDL: the primary is shown letterboxed in the window by a
// screen presenter (through the renderer, or the window's own surface where the renderer
// would draw on the processor), each present held to the rate limit. SDL cannot report the
// scan line or wait for the vertical blank; whether its presents keep to the monitor once
// vsync is on is measured with a burst of presents each time it is turned on (the window
// surface cannot be tied to the monitor).
class SdlDisplayDevice : public DisplayDevice {
public:
    // Null with the reason when the window has no system window.
    static std::unique_ptr<DisplayDevice> Create(Window* window, std::string& error);

    DisplayMode DesktopMode() const override;
    int RefreshRate() const override;
    SurfaceResult GetScanLine(uint32_t& line) override;
    SurfaceResult WaitForVerticalBlank() override;
    SurfaceResult Present(const Surface& primary) override;
    SurfaceResult PresentArea(const Surface& primary, const ScreenArea& area) override;
    std::shared_ptr<Surface> CreateShownSurface(int width, int height, PixelLayout layout) override;
    bool SetVSync(bool on) override;
    bool PresentsWaitForVBlank() const override { return mPresentsWait; }
    ScreenArea PresentationArea(int width, int height) const override;
    void ResizeClientAboutCentre(int width, int height) override;

    // The reason of the last failure.
    const std::string& LastError() const { return mError; }
    PresentRoute Route() const { return mPresenter.Route(); }

protected:
    SurfaceResult OnPrimaryCreated(const Surface& primary) override;

private:
    explicit SdlDisplayDevice(Window* window) : mWindow(window) {}
    SurfaceResult Show(const Surface& primary, const ScreenArea* area);
    int DisplayIndex() const;

    Window* mWindow;
    ScreenPresenter mPresenter;
    std::string mError;
    bool mPresentsWait = false;
    int mPrimaryWidth = 0;
    int mPrimaryHeight = 0;
    PixelLayout mPrimaryLayout = PixelLayout::Xrgb8888;
};

} // namespace Platform
