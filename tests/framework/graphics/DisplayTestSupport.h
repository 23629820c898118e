#pragma once

#include "framework/app/ZorvaAppBase.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/DDInterface.h"
#include "platform/display/FakeDisplayDevice.h"
#include "platform/window/Window.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>

namespace DisplayTest {

using Platform::PixelLayout;

inline const char* LayoutName(PixelLayout layout)
{
    switch (layout) {
    case PixelLayout::Rgb565: return "Rgb565";
    case PixelLayout::Rgb555: return "Rgb555";
    case PixelLayout::Xrgb8888: return "Xrgb8888";
    }
    return "?";
}

// A desktop of the layout's depth on the fake device.
inline Platform::DisplayMode DesktopFor(PixelLayout layout)
{
    Platform::DisplayMode mode{1280, 800, 32, false, 60};
    if (layout != PixelLayout::Xrgb8888) {
        mode.bitsPerPixel = 16;
        mode.rgb555 = layout == PixelLayout::Rgb555;
    }
    return mode;
}

// An application without a window system and its display on a fake device. The
// application owns the display (it deletes it), as in a real run.
class TestDisplay {
public:
    Zorva::ZorvaAppBase app;
    Zorva::DDInterface* display;
    Platform::FakeDisplayDevice* device = nullptr; // owned by the display once initialised
    Platform::DisplayMode desktop;
    int refreshRate = 60;
    std::function<Platform::SurfaceResult(uint32_t&)> scanLine;
    std::unique_ptr<Platform::Window> window = Platform::Window::CreateHidden();

    explicit TestDisplay(PixelLayout layout = PixelLayout::Xrgb8888, int width = 64, int height = 48)
        : display(new Zorva::DDInterface(&app)), desktop(DesktopFor(layout))
    {
        app.mDisplay = display;
        app.mWidth = width;
        app.mHeight = height;
        display->SetDeviceFactory([this](Platform::Window*, std::string&) {
            auto fake = std::make_unique<Platform::FakeDisplayDevice>();
            fake->desktop = desktop;
            fake->refreshRate = refreshRate;
            fake->scanLine = scanLine;
            device = fake.get();
            return std::unique_ptr<Platform::DisplayDevice>(std::move(fake));
        });
    }

    int Init(bool windowed = true) { return display->Init(window.get(), windowed); }

    // A display surface of the primary's layout, attached to a new image.
    std::unique_ptr<Zorva::DDImage> SurfaceImage(int width, int height)
    {
        Zorva::SurfacePtr surface;
        Zorva::SurfaceDesc desc;
        desc.caps = Zorva::SurfaceDesc::kOffscreen | Zorva::SurfaceDesc::kSystemMemory;
        desc.width = width;
        desc.height = height;
        EXPECT_EQ(display->CreateSurface(desc, surface), 0u);
        auto image = std::make_unique<Zorva::DDImage>(display);
        image->SetSurface(surface);
        image->SetImageMode(false, false);
        return image;
    }
};

// The channels of a layout, for references computed channel by channel.
struct ChannelFormat {
    uint32_t mask[3]; // red, green, blue
    int shift[3];
    int bits[3];
    int64_t top[3]; // largest channel value
    bool is16;
    bool packed; // 5-6-5 or 5-5-5

    explicit ChannelFormat(PixelLayout layout)
    {
        const Platform::PixelLayoutInfo info = Platform::LayoutInfo(layout);
        const uint32_t masks[3] = {info.redMask, info.greenMask, info.blueMask};
        for (int c = 0; c < 3; ++c) {
            mask[c] = masks[c];
            shift[c] = __builtin_ctz(masks[c]);
            bits[c] = __builtin_popcount(masks[c]);
            top[c] = (int64_t(1) << bits[c]) - 1;
        }
        is16 = info.bitsPerPixel == 16;
        packed = is16;
    }
    int64_t Field(uint32_t pixel, int c) const { return (pixel & mask[c]) >> shift[c]; }
    uint32_t ColorBits() const { return mask[0] | mask[1] | mask[2]; }
    // Channel values put back in place; a value above its field spills as the formulas do.
    uint32_t Compose(const int64_t f[3]) const
    {
        uint64_t sum = 0;
        for (int c = 0; c < 3; ++c)
            sum += uint64_t(f[c]) << shift[c];
        return uint32_t(sum) & ColorBits();
    }
    // An 8-bit value reduced to the channel's width.
    int64_t Reduce(int64_t v, int c) const { return v >> (8 - bits[c]); }
};

// Raw pixel access to a surface (16 or 32 bits).
inline uint32_t Pixel(Platform::Surface& surface, int x, int y)
{
    Platform::SurfaceLock lock;
    if (surface.Lock(lock) != Platform::SurfaceResult::Ok)
        return 0xDEADBEEF;
    const uint8_t* row = lock.pixels + int64_t(y) * lock.pitch;
    const uint32_t value = lock.bitsPerPixel == 16 ? reinterpret_cast<const uint16_t*>(row)[x]
                                                   : reinterpret_cast<const uint32_t*>(row)[x];
    surface.Unlock();
    return value;
}

inline void SetPixel(Platform::Surface& surface, int x, int y, uint32_t value)
{
    Platform::SurfaceLock lock;
    if (surface.Lock(lock) != Platform::SurfaceResult::Ok)
        return;
    uint8_t* row = lock.pixels + int64_t(y) * lock.pitch;
    if (lock.bitsPerPixel == 16)
        reinterpret_cast<uint16_t*>(row)[x] = uint16_t(value);
    else
        reinterpret_cast<uint32_t*>(row)[x] = value;
    surface.Unlock();
}

// Fills the surface with random pixels.
inline void Randomize(Platform::Surface& surface, std::mt19937& random)
{
    for (int y = 0; y < surface.Height(); ++y)
        for (int x = 0; x < surface.Width(); ++x)
            SetPixel(surface, x, y, random());
}

} // namespace DisplayTest
