/*
 * Judges from timings whether presents keep to the monitor, paces presents to a rate, and records
 * the display mode behind the primary surface. PresentPacer keeps its next turn in high-resolution
 * counts of the program clock, and SetRate restarts the turns. SetDisplayMode only stores a mode,
 * which CreatePrimary then uses instead of its own size and the desktop layout. OnPrimaryCreated
 * sees each new primary before the caller gets it.
 */
#include "platform/display/DisplayDevice.h"

#include "platform/display/SdlDisplayDevice.h"
#include "platform/system/Clock.h"

namespace Platform {

bool PresentsKeepToRefresh(double freeMs, double tiedMs, int refreshRate)
{
    // An unknown rate (0 or below) is taken as 60 Hz, a period of 16.67 ms.
    const double period = 1000.0 / (refreshRate > 0 ? refreshRate : 60);
    // At 60 Hz tied presents must average 12.5 to 22.5 ms; written negated, the test also rejects
    // NaN.
    if (!(tiedMs >= 0.75 * period && tiedMs <= 1.35 * period))
        return false;
    // Negative free time counts as 0: free 2 ms and tied 16.6 ms gives 14.6, at least 6.67, so
    // true.
    return tiedMs - (freeMs > 0 ? freeMs : 0) >= 0.4 * period;
}

void PresentPacer::SetRate(int perSecond)
{
    mRate = perSecond > 0 ? perSecond : 0;
    // The next Wait then starts fresh turns at once instead of waiting on a turn of the old rate.
    mStarted = false;
}

void PresentPacer::Wait()
{
    if (mRate <= 0)
        return;
    Clock& clock = GetClock();
    const uint64_t frequency = clock.HighResFrequency();
    // Rounded up: the turns are never closer than the rate allows.
    const uint64_t period = (frequency + uint64_t(mRate) - 1) / uint64_t(mRate);
    uint64_t now = clock.HighResCounter();
    if (mStarted && now < mNext) {
        const uint64_t wait = mNext - now;
        // Milliseconds are rounded up so the sleep does not end before the turn: 1500 counts at
        // 1,000,000 a second sleeps 2 ms.
        clock.Sleep(uint32_t((wait * 1000 + frequency - 1) / frequency));
        now = clock.HighResCounter();
    }
    // A present a little late keeps the even turns; one after a pause starts them again.
    mNext = mStarted && now < mNext + period ? mNext + period : now + period;
    // The next turn is at least half a period away: with period 16667, mNext 100000 and now
    // 116000, mNext becomes 116667 and is raised to 124333.
    if (mNext < now + period / 2)
        mNext = now + period / 2;
    mStarted = true;
}

DisplayDevice::~DisplayDevice() = default;

std::unique_ptr<DisplayDevice> DisplayDevice::CreateForWindow(Window* window, std::string& error)
{
    return SdlDisplayDevice::Create(window, error);
}

SurfaceResult DisplayDevice::SetDisplayMode(int width, int height, int bitsPerPixel)
{
    if (width <= 0 || height <= 0 || width > Surface::kMaxSide || height > Surface::kMaxSide)
        return SurfaceResult::InvalidParams;
    if (bitsPerPixel != 16 && bitsPerPixel != 32)
        return SurfaceResult::Unsupported;
    // Only stored here; the mode takes effect at the next CreatePrimary.
    mModeSet = true;
    mModeWidth = width;
    mModeHeight = height;
    mModeLayout = bitsPerPixel == 16 ? PixelLayout::Rgb565 : PixelLayout::Xrgb8888;
    return SurfaceResult::Ok;
}

SurfaceResult DisplayDevice::CreatePrimary(int width, int height, bool withBackBuffer,
                                           std::shared_ptr<Surface>& out)
{
    // Cleared first, so out is null on every failure path.
    out.reset();
    PixelLayout layout;
    if (mModeSet) {
        // With a mode set, the width and height arguments are ignored.
        width = mModeWidth;
        height = mModeHeight;
        layout = mModeLayout;
    } else {
        const DisplayMode desktop = DesktopMode();
        // A 16-bit desktop picks 555 or 565 by its rgb555 flag; any depth but 16 or 32 gives
        // InvalidPixelFormat.
        if (desktop.bitsPerPixel == 16)
            layout = desktop.rgb555 ? PixelLayout::Rgb555 : PixelLayout::Rgb565;
        else if (desktop.bitsPerPixel == 32)
            layout = PixelLayout::Xrgb8888;
        else
            return SurfaceResult::InvalidPixelFormat;
    }
    SurfaceResult result = SurfaceResult::Ok;
    std::shared_ptr<Surface> primary = withBackBuffer ? Surface::CreateFlipChain(width, height, layout, &result)
                                                      : Surface::Create(width, height, layout, true, &result);
    // result carries the reason Surface gave for the failure.
    if (primary == nullptr)
        return result;
    result = OnPrimaryCreated(*primary);
    // A primary the hook rejects is dropped here, and its result is returned.
    if (result == SurfaceResult::Ok)
        out = std::move(primary);
    return result;
}

} // namespace Platform
