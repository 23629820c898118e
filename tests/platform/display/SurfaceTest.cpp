/*
 * Checks Surface and FakeDisplayDevice in memory, with no real display. It covers each pixel
 * layout's bit depth, colour masks and row pitch, and the lock state that blocks a second lock and
 * any copy. It then checks Blt with source and destination rectangles, a colour key, stretching,
 * clipping and a copy within one surface, and a flip chain exchanging its two pictures. The last
 * test checks which primary surface a device gives, windowed or full screen. Get and Number each
 * take and release their own lock, so the surface must be unlocked whenever they are called.
 */
#include "platform/display/DisplayDevice.h"
#include "platform/display/FakeDisplayDevice.h"
#include "platform/display/Surface.h"

#include <gtest/gtest.h>

using namespace Platform;

namespace {

// Reads one pixel under a short lock. Rows start pitch bytes apart, not width times pixel size, so
// the row is found through pitch. The pixel is read as 16 or 32 bits according to bitsPerPixel,
// and a 16-bit value comes back zero-extended.
uint32_t Get(Surface& s, int x, int y)
{
    SurfaceLock lock;
    EXPECT_EQ(s.Lock(lock), SurfaceResult::Ok);
    const uint8_t* row = lock.pixels + y * lock.pitch;
    const uint32_t v = lock.bitsPerPixel == 16 ? reinterpret_cast<const uint16_t*>(row)[x]
                                               : reinterpret_cast<const uint32_t*>(row)[x];
    s.Unlock();
    return v;
}

// Fills pixel (x, y) with x + 16 * y (plus a high byte for 32 bits).
void Number(Surface& s)
{
    // The value makes a pixel's place readable in hex for x below 16: the low digit is x and the
    // next is y. So (1, 1) holds 0x11, or 0xAB000011 on a 32-bit surface. The 0xAB byte lies
    // outside every colour mask, which the colour-key check below relies on.
    SurfaceLock lock;
    ASSERT_EQ(s.Lock(lock), SurfaceResult::Ok);
    for (int y = 0; y < lock.height; ++y) {
        uint8_t* row = lock.pixels + y * lock.pitch;
        for (int x = 0; x < lock.width; ++x) {
            if (lock.bitsPerPixel == 16)
                reinterpret_cast<uint16_t*>(row)[x] = uint16_t(x + 16 * y);
            else
                reinterpret_cast<uint32_t*>(row)[x] = uint32_t(x + 16 * y) | 0xAB000000;
        }
    }
    s.Unlock();
}

} // namespace

TEST(SurfaceTest, LayoutsAndLocking)
{
    // Each layout with its bits per pixel and the red, green and blue masks its lock must report.
    const struct {
        PixelLayout layout;
        int bits;
        uint32_t red, green, blue;
    } cases[] = {{PixelLayout::Rgb565, 16, 0xF800, 0x07E0, 0x001F},
                 {PixelLayout::Rgb555, 16, 0x7C00, 0x03E0, 0x001F},
                 {PixelLayout::Xrgb8888, 32, 0xFF0000, 0xFF00, 0xFF}};
    for (const auto& c : cases) {
        auto s = Surface::Create(5, 3, c.layout, false);
        ASSERT_NE(s, nullptr);
        SurfaceLock lock;
        ASSERT_EQ(s->Lock(lock), SurfaceResult::Ok);
        EXPECT_EQ(lock.bitsPerPixel, c.bits);
        EXPECT_EQ(lock.redMask, c.red);
        EXPECT_EQ(lock.greenMask, c.green);
        EXPECT_EQ(lock.blueMask, c.blue);
        // A row holds at least its pixels and is padded to a multiple of 16 bytes. For example, 5
        // Rgb565 pixels need 10 bytes, so the pitch is at least 16.
        EXPECT_GE(lock.pitch, 5 * c.bits / 8);
        EXPECT_EQ(lock.pitch % 16, 0);
        SurfaceLock again;
        // A surface that is already locked refuses a second lock instead of nesting it.
        EXPECT_EQ(s->Lock(again), SurfaceResult::SurfaceBusy);
        // A locked surface takes part in no copy.
        auto other = Surface::Create(5, 3, c.layout, false);
        // The locked surface is the source here, so it blocks reading as well as writing.
        EXPECT_EQ(other->Blt(nullptr, *s, nullptr, 0), SurfaceResult::SurfaceBusy);
        EXPECT_EQ(s->Unlock(), SurfaceResult::Ok);
        // Unlocking twice is reported rather than ignored.
        EXPECT_EQ(s->Unlock(), SurfaceResult::NotLocked);
    }
    SurfaceResult result;
    EXPECT_EQ(Surface::Create(0, 3, PixelLayout::Rgb565, false, &result), nullptr);
    EXPECT_EQ(result, SurfaceResult::InvalidParams);
    // A side longer than kMaxSide is refused like a zero one; only the null return is checked
    // here.
    EXPECT_EQ(Surface::Create(Surface::kMaxSide + 1, 1, PixelLayout::Rgb565, false, &result), nullptr);
}

TEST(SurfaceTest, CopiesWithKeyAndStretch)
{
    auto source = Surface::Create(4, 4, PixelLayout::Xrgb8888, false);
    auto dest = Surface::Create(8, 8, PixelLayout::Xrgb8888, false);
    Number(*source);
    const ScreenArea src{1, 1, 2, 2};
    const ScreenArea at{5, 6, 2, 2};
    // The 2 x 2 block at (1, 1) lands at (5, 6). Destination (5, 6) takes source (1, 1) =
    // 0xAB000011, and destination (6, 7) takes source (2, 2) = 0xAB000022. Destination (4, 6)
    // stays 0, so a new surface starts cleared.
    ASSERT_EQ(dest->Blt(&at, *source, &src, 0), SurfaceResult::Ok);
    EXPECT_EQ(Get(*dest, 5, 6), 0xAB000011u);
    EXPECT_EQ(Get(*dest, 6, 7), 0xAB000022u);
    EXPECT_EQ(Get(*dest, 4, 6), 0u);

    // The key is compared on the colour bits only.
    source->SetSourceColorKey(0x00000011);
    const ScreenArea at2{0, 0, 2, 2};
    // Source (1, 1) holds 0xAB000011, which matches the key 0x11 once the 0xAB byte is ignored, so
    // destination (0, 0) keeps its 0. Source (2, 1) = 0xAB000012 differs and is copied to (1, 0).
    ASSERT_EQ(dest->Blt(&at2, *source, &src, Surface::kBltSourceKey), SurfaceResult::Ok);
    EXPECT_EQ(Get(*dest, 0, 0), 0u);
    EXPECT_EQ(Get(*dest, 1, 0), 0xAB000012u);

    // Doubled in size: every pixel twice.
    const ScreenArea big{0, 0, 8, 8};
    const ScreenArea all{0, 0, 4, 4};
    // With no key flag, every pixel is written, including the keyed one. Destination (x, y) takes
    // source (x / 2, y / 2). For example, (2, 1) takes source (1, 0) = 0xAB000001, and (7, 7)
    // takes source (3, 3) = 0xAB000033.
    ASSERT_EQ(dest->Blt(&big, *source, &all, 0), SurfaceResult::Ok);
    EXPECT_EQ(Get(*dest, 0, 0), 0xAB000000u);
    EXPECT_EQ(Get(*dest, 1, 1), 0xAB000000u);
    EXPECT_EQ(Get(*dest, 2, 1), 0xAB000001u);
    EXPECT_EQ(Get(*dest, 7, 7), 0xAB000033u);
}

TEST(SurfaceTest, RectanglesOutsideFailOrAreCut)
{
    auto source = Surface::Create(4, 4, PixelLayout::Rgb565, false);
    auto dest = Surface::Create(4, 4, PixelLayout::Rgb565, false);
    Number(*source);
    const ScreenArea outside{3, 3, 2, 2};
    const ScreenArea inside{0, 0, 2, 2};
    // Without clipping, a rectangle reaching past the 4 x 4 bounds fails on either side of the
    // copy.
    EXPECT_EQ(dest->Blt(&inside, *source, &outside, 0), SurfaceResult::InvalidRect);
    EXPECT_EQ(dest->Blt(&outside, *source, &inside, 0), SurfaceResult::InvalidRect);
    // With clipping the destination is cut and the source follows.
    dest->SetClipToBounds(true);
    // The destination is cut to the single pixel (3, 3), and the source shrinks with it to (0, 0),
    // which holds 0.
    ASSERT_EQ(dest->Blt(&outside, *source, &inside, 0), SurfaceResult::Ok);
    EXPECT_EQ(Get(*dest, 3, 3), 0u);
    const ScreenArea left{-1, 0, 2, 1};
    // Cutting off the column at x = -1 moves the source start one column right. Destination (0, 0)
    // therefore takes source (1, 0) = 1.
    ASSERT_EQ(dest->Blt(&left, *source, &inside, 0), SurfaceResult::Ok);
    EXPECT_EQ(Get(*dest, 0, 0), 1u);
    // Layouts must match.
    auto wide = Surface::Create(4, 4, PixelLayout::Xrgb8888, false);
    // There is no conversion between a 32-bit and a 16-bit layout; the copy is refused instead.
    EXPECT_EQ(wide->Blt(nullptr, *source, nullptr, 0), SurfaceResult::Unsupported);
    // A copy within one surface reads the rows as they were.
    const ScreenArea down{0, 1, 4, 3};
    const ScreenArea top{0, 0, 4, 3};
    // Rows 0 to 2 move down one row onto rows 1 to 3. Copied top-down in place, row 2 would
    // already hold row 1's data before it is read. Then (2, 3) would read 0x12 instead of the old
    // (2, 2) = 0x22.
    ASSERT_EQ(source->Blt(&down, *source, &top, 0), SurfaceResult::Ok);
    EXPECT_EQ(Get(*source, 2, 3), 0x22u);
    EXPECT_EQ(Get(*source, 2, 1), 0x02u);
}

TEST(SurfaceTest, FlipExchangesThePictures)
{
    // The chain is 4 x 2 Rgb565. The back buffer is reached only through the front surface.
    auto front = Surface::CreateFlipChain(4, 2, PixelLayout::Rgb565);
    ASSERT_NE(front, nullptr);
    auto back = front->GetAttachedBackBuffer();
    ASSERT_NE(back, nullptr);
    Number(*back);
    // The numbered picture moves to the front, so front (3, 1) = 3 + 16 = 0x13. The back now holds
    // the front's old, cleared picture.
    ASSERT_EQ(front->Flip(), SurfaceResult::Ok);
    EXPECT_EQ(Get(*front, 3, 1), 0x13u);
    EXPECT_EQ(Get(*back, 3, 1), 0u);
    // Only the front of a chain can flip.
    EXPECT_EQ(back->Flip(), SurfaceResult::NotFlippable);
}

// The primary follows the desktop when windowed and the display mode in full screen; only
// 16 and 32 bits per pixel can be shown.
TEST(SurfaceTest, DisplayDevicePrimary)
{
    // Each desktop depth, with the result and layout expected for a windowed primary. The layout
    // column is not checked on the failing rows.
    const struct {
        int desktopBits;
        bool rgb555;
        SurfaceResult result;
        PixelLayout layout;
    } windowed[] = {{32, false, SurfaceResult::Ok, PixelLayout::Xrgb8888},
                    {16, false, SurfaceResult::Ok, PixelLayout::Rgb565},
                    {16, true, SurfaceResult::Ok, PixelLayout::Rgb555},
                    {24, false, SurfaceResult::InvalidPixelFormat, PixelLayout::Xrgb8888},
                    {8, false, SurfaceResult::InvalidPixelFormat, PixelLayout::Xrgb8888}};
    for (const auto& c : windowed) {
        FakeDisplayDevice device;
        device.desktop.bitsPerPixel = c.desktopBits;
        device.desktop.rgb555 = c.rgb555;
        std::shared_ptr<Surface> primary;
        EXPECT_EQ(device.CreatePrimary(320, 200, false, primary), c.result);
        if (c.result == SurfaceResult::Ok) {
            ASSERT_NE(primary, nullptr);
            EXPECT_EQ(primary->Layout(), c.layout);
            EXPECT_EQ(primary->Width(), 320);
            // A windowed primary has no back buffer to flip.
            EXPECT_EQ(primary->GetAttachedBackBuffer(), nullptr);
        } else {
            EXPECT_EQ(primary, nullptr);
        }
    }
    FakeDisplayDevice device;
    // 24 bits is refused as a display mode, just as it is refused as a desktop depth above.
    EXPECT_EQ(device.SetDisplayMode(800, 600, 24), SurfaceResult::Unsupported);
    ASSERT_EQ(device.SetDisplayMode(800, 600, 16), SurfaceResult::Ok);
    std::shared_ptr<Surface> primary;
    // In full screen, the requested 1 x 1 size is ignored: the primary takes the 800 x 600 mode
    // and a back buffer.
    ASSERT_EQ(device.CreatePrimary(1, 1, true, primary), SurfaceResult::Ok);
    EXPECT_EQ(primary->Layout(), PixelLayout::Rgb565);
    EXPECT_EQ(primary->Width(), 800);
    EXPECT_NE(primary->GetAttachedBackBuffer(), nullptr);
    ASSERT_EQ(device.Present(*primary), SurfaceResult::Ok);
    // 800 x 600 pixels at 2 bytes each make 960,000 bytes in the presented frame.
    EXPECT_EQ(device.lastFrame.size(), size_t(800 * 600 * 2));
}
