/*
 * Shows a window's primary surface through a ScreenPresenter, which OnPrimaryCreated binds to the
 * primary's size and layout. Show checks every frame against that size and layout, waits on the
 * pacer, and hands the pixels to the presenter. SetVSync only works on the renderer route, and it
 * measures bursts of presents to decide what PresentsWaitForVBlank reports.
 */
#include "platform/display/SdlDisplayDevice.h"

#include "platform/window/Window.h"

#include <SDL.h>

#include <algorithm>

namespace Platform {

std::unique_ptr<DisplayDevice> SdlDisplayDevice::Create(Window* window, std::string& error)
{
    if (window == nullptr || window->Handle() == nullptr) {
        error = "no window to show pictures in";
        return nullptr;
    }
    return std::unique_ptr<DisplayDevice>(new SdlDisplayDevice(window));
}

int SdlDisplayDevice::DisplayIndex() const
{
    const int index = SDL_GetWindowDisplayIndex(mWindow->Handle());
    // SDL returns a negative index on failure; display 0 is used then.
    return index < 0 ? 0 : index;
}

DisplayMode SdlDisplayDevice::DesktopMode() const
{
    DisplayMode mode;
    SDL_DisplayMode desktop;
    if (SDL_GetDesktopDisplayMode(DisplayIndex(), &desktop) != 0)
        return mode;
    mode.width = desktop.w;
    mode.height = desktop.h;
    // SDL counts the significant bits (24 for a 32-bit desktop); surfaces count bytes.
    mode.bitsPerPixel = int(SDL_BYTESPERPIXEL(desktop.format)) * 8;
    mode.rgb555 = desktop.format == SDL_PIXELFORMAT_RGB555 || desktop.format == SDL_PIXELFORMAT_ARGB1555
                  || desktop.format == SDL_PIXELFORMAT_BGR555;
    mode.refreshRate = desktop.refresh_rate;
    return mode;
}

int SdlDisplayDevice::RefreshRate() const
{
    return mWindow->RefreshRate();
}

SurfaceResult SdlDisplayDevice::GetScanLine(uint32_t& line)
{
    line = 0;
    return SurfaceResult::Unsupported;
}

SurfaceResult SdlDisplayDevice::WaitForVerticalBlank()
{
    return SurfaceResult::Unsupported;
}

bool SdlDisplayDevice::SetVSync(bool on)
{
    // A renderer may take the setting and still present at once (no monitor behind it,
    // or a driver that ignores it): the pace of a burst of presents tells.
    constexpr int kBurst = 10;
    // Cleared first, so each path that returns false, or turns vsync off, leaves presents reported
    // as not waiting.
    mPresentsWait = false;
    if (mPresenter.Route() != PresentRoute::Renderer)
        return false;
    if (!on)
        return mPresenter.SetVSync(false);
    // The free-running pace is measured with vsync off, to compare against the pace with vsync on.
    mPresenter.SetVSync(false);
    const double freeMs = mPresenter.MeasurePresentMs(kBurst);
    if (!mPresenter.SetVSync(true))
        return false;
    const double tiedMs = mPresenter.MeasurePresentMs(kBurst);
    mPresentsWait = PresentsKeepToRefresh(freeMs, tiedMs, RefreshRate());
    return true;
}

SurfaceResult SdlDisplayDevice::OnPrimaryCreated(const Surface& primary)
{
    // The presenter is told to keep the renderer route when the primary is presented through the
    // 3D device, which shares that renderer.
    if (!mPresenter.Init(*mWindow, primary.Width(), primary.Height(), primary.Layout(), mError, mPresentThrough3D))
        return SurfaceResult::NoDisplay;
    mPrimaryWidth = primary.Width();
    mPrimaryHeight = primary.Height();
    mPrimaryLayout = primary.Layout();
    return SurfaceResult::Ok;
}

std::shared_ptr<Surface> SdlDisplayDevice::CreateShownSurface(int width, int height, PixelLayout layout)
{
    // A shown surface is only given for the exact size and layout of the primary; the presenter's
    // reason is thrown away.
    if (!mPresenter.IsReady() || width != mPrimaryWidth || height != mPrimaryHeight || layout != mPrimaryLayout)
        return nullptr;
    std::string reason;
    return mPresenter.CreateShownSurface(reason);
}

SurfaceResult SdlDisplayDevice::Present(const Surface& primary)
{
    return Show(primary, nullptr);
}

SurfaceResult SdlDisplayDevice::PresentArea(const Surface& primary, const ScreenArea& area)
{
    return Show(primary, &area);
}

SurfaceResult SdlDisplayDevice::Show(const Surface& primary, const ScreenArea* area)
{
    if (!mPresenter.IsReady())
        return SurfaceResult::NoDisplay;
    if (primary.Width() != mPrimaryWidth || primary.Height() != mPrimaryHeight || primary.Layout() != mPrimaryLayout)
        return SurfaceResult::InvalidParams;
    // The pacer waits before the present, so each frame is held to the rate limit first.
    mPacer.Wait();
    if (!mPresenter.Present(primary.Pixels(), primary.Pitch(), mError, area))
        return SurfaceResult::NoDisplay;
    return SurfaceResult::Ok;
}

ScreenArea SdlDisplayDevice::PresentationArea(int width, int height) const
{
    int outputWidth, outputHeight;
    mPresenter.OutputSize(outputWidth, outputHeight);
    // Before the presenter can report an output size, the window's client size is used.
    if (outputWidth <= 0 || outputHeight <= 0)
        mWindow->ClientSize(outputWidth, outputHeight);
    return LetterboxArea(outputWidth, outputHeight, width, height);
}

void SdlDisplayDevice::ResizeClientAboutCentre(int width, int height)
{
    int oldWidth, oldHeight;
    mWindow->ClientSize(oldWidth, oldHeight);
    const ScreenArea frame = mWindow->FrameArea();
    mWindow->SetClientSize(width, height);
    // For example, going from 640 to 800 wide moves the frame 80 pixels left so its centre stays
    // put; it is never moved past 0.
    mWindow->MoveFrameTo(std::max(0, frame.x - (width - oldWidth) / 2), std::max(0, frame.y - (height - oldHeight) / 2));
}

} // namespace Platform
