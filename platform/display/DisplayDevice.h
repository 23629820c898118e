#pragma once

#include "platform/display/Surface.h"
#include "platform/window/WindowPlacement.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Platform {

class Window;

// A display mode: size in pixels, bits per pixel (bytes per pixel times 8, so a desktop of
// 24 significant bits in 32-bit words counts as 32) and the refresh rate (0 when unknown).
struct DisplayMode {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    bool rgb555 = false; // a 16-bit mode keeps 5 bits of green
    int refreshRate = 0;
};

// The screen of one window: the visible (primary) surface lives in memory and is shown in
// the window by Present, scaled with its aspect kept and bars beside it. Windowed, the
// primary is the window's picture in the desktop's layout; full screen, it is a picture in
// the display mode chosen by SetDisplayMode (the window itself always covers the desktop)
// with one back buffer to flip with. Primary coordinates are the window's client
// coordinates. Present runs on the main thread only; the rest is guarded by its caller.
// Whether presents wait for the vertical blank, from the average time of a burst of
// presents left free and of one tied to the monitor: tied presents must come about one a
// refresh (a slower pace would not be the monitor's) and clearly slower than free ones.
bool PresentsKeepToRefresh(double freeMs, double tiedMs, int refreshRate);

// Holds presents to at most a number a second: Wait sleeps (on the program's clock) until
// the present's turn. Presents that come one after another keep to even turns; after a
// pause the turns start again from the present that ends it.
class PresentPacer {
public:
    // 0 or below: no limit.
    void SetRate(int perSecond);
    int Rate() const { return mRate; }
    void Wait();

private:
    int mRate = 0;
    bool mStarted = false;
    uint64_t mNext = 0; // high-resolution counts
};

class DisplayDevice {
public:
    virtual ~DisplayDevice();

    // The real back end for a window; null with the reason when the window cannot show
    // pictures.
    static std::unique_ptr<DisplayDevice> CreateForWindow(Window* window, std::string& error);

    virtual DisplayMode DesktopMode() const = 0;
    // Refresh rate of the window's display in Hz, 0 when unknown.
    virtual int RefreshRate() const = 0;
    // The scan line the screen is drawing; Unsupported where the system cannot tell.
    virtual SurfaceResult GetScanLine(uint32_t& line) = 0;
    // Waits for the start of the vertical blank; Unsupported where the system cannot.
    virtual SurfaceResult WaitForVerticalBlank() = 0;
    // Shows the primary in the window; any surface of the primary's size and layout may
    // stand in for it (InvalidParams for another).
    virtual SurfaceResult Present(const Surface& primary) = 0;
    // Shows the picture where only the area (picture pixels) changed since the last present:
    // a device that keeps the frame it showed copies the area alone, and the window keeps
    // the last frame around it. By default the whole picture is shown.
    virtual SurfaceResult PresentArea(const Surface& primary, const ScreenArea& area)
    {
        (void)area;
        return Present(primary);
    }
    // A surface of the primary's size and layout that Present shows without copying it (in
    // memory the window system reads itself); null where the device has none. The last one
    // made is the one shown that way; the others stay usable and are copied.
    virtual std::shared_ptr<Surface> CreateShownSurface(int width, int height, PixelLayout layout)
    {
        (void)width;
        (void)height;
        (void)layout;
        return nullptr;
    }
    // Ties later presents to the monitor's refresh (or frees them); false where the
    // window's renderer cannot.
    virtual bool SetVSync(bool on) { (void)on; return false; }
    // After SetVSync(true): each present truly waits for the monitor, as measured (or, for
    // a device that knows, declared); false while presents are free.
    virtual bool PresentsWaitForVBlank() const { return false; }
    // Where a picture of width x height lands in the window's pixels when presented.
    virtual ScreenArea PresentationArea(int width, int height) const = 0;
    // Widens the window's client area to width x height about its centre, its top-left
    // corner kept on the desktop.
    virtual void ResizeClientAboutCentre(int width, int height) = 0;

    // At most perSecond presents a second (0: no limit): a present waits for its turn.
    void SetPresentRateLimit(int perSecond) { mPacer.SetRate(perSecond); }
    int PresentRateLimit() const { return mPacer.Rate(); }
    // The primaries made from now on are shown through the renderer the 3D device draws
    // with, whatever the cheapest way to show them would be.
    void SetPresentThrough3D(bool on) { mPresentThrough3D = on; }

    // Full screen: the layout of the pictures; only 16 and 32 bits per pixel can be shown.
    SurfaceResult SetDisplayMode(int width, int height, int bitsPerPixel);
    bool IsFullScreenMode() const { return mModeSet; }
    // The primary surface (see above); InvalidPixelFormat for a desktop depth other than 16
    // or 32 bits.
    SurfaceResult CreatePrimary(int width, int height, bool withBackBuffer, std::shared_ptr<Surface>& out);

protected:
    // Called with each new primary, before it is handed out.
    virtual SurfaceResult OnPrimaryCreated(const Surface& primary) { (void)primary; return SurfaceResult::Ok; }

    PresentPacer mPacer;
    bool mPresentThrough3D = false;

private:
    bool mModeSet = false;
    PixelLayout mModeLayout = PixelLayout::Rgb565;
    int mModeWidth = 0;
    int mModeHeight = 0;
};

} // namespace Platform
