#include "framework/graphics/DDImage.h"

#include "framework/graphics/Graphics.h"
#include "tests/framework/graphics/DisplayTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <vector>

using namespace Zorva;
using DisplayTest::Pixel;
using DisplayTest::TestDisplay;
using Platform::PixelLayout;

namespace {

// An image of the display made from 32-bit pixels.
std::unique_ptr<DDImage> MakeImage(DDInterface* display, const std::vector<uint32_t>& pixels, int width)
{
    auto image = std::make_unique<DDImage>(display);
    EXPECT_TRUE(image->SetBits(pixels.data(), width, int(pixels.size()) / width, true));
    return image;
}

} // namespace

// How the colour key of a transparent image is chosen, on 16-bit and 32-bit surfaces.
TEST(DDImageTest, ColorKeyTable)
{
    const struct {
        const char* what;
        PixelLayout layout;
        std::vector<uint32_t> pixels;
        bool forceTransparency; // the flag set although no pixel is transparent
        uint32_t key;
    } cases[] = {
        // 5-6-5: the first non-opaque pixel's converted value when no opaque pixel has it.
        {"565 first clear pixel", PixelLayout::Rgb565, {0xFFFFFFFF, 0x00FF0000, 0x0000FF00, 0xFF0000FF}, false, 0xF800},
        // It collides with the opaque red: the lowest value no visible pixel uses.
        {"565 collision", PixelLayout::Rgb565, {0xFF000000, 0x00000000, 0xFF000001, 0xFF000008, 0xFF000010}, false, 0x0003},
        // No transparent pixel: key 0, unless an opaque pixel is black.
        {"565 no clear pixel", PixelLayout::Rgb565, {0xFFFFFFFF, 0xFF123456}, true, 0x0000},
        {"565 no clear pixel, black used", PixelLayout::Rgb565, {0xFF000000, 0xFF123456}, true, 0x0001},
        // 5-5-5 packs differently.
        {"555 first clear pixel", PixelLayout::Rgb555, {0xFF000000, 0x0000FF00}, false, 0x03E0},
        // 32 bits: the pixel's value as it stands, compared on its colour bits.
        {"32 first clear pixel", PixelLayout::Xrgb8888, {0xFF000000, 0x00123456}, false, 0x00123456},
        {"32 collision", PixelLayout::Xrgb8888, {0xFF000000, 0x00000000, 0xFF000001, 0xFF000002}, false, 0x00000003},
        {"32 no clear pixel, black used", PixelLayout::Xrgb8888, {0xFF000000, 0xFFFFFFFF}, true, 0x00000001},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestDisplay t(c.layout);
        ASSERT_EQ(t.Init(), DDInterface::RESULT_OK);
        auto image = MakeImage(t.display, c.pixels, int(c.pixels.size()));
        if (c.forceTransparency)
            image->SetImageMode(true, false);
        ASSERT_TRUE(image->CreateSurfaceFromBits());
        Platform::Surface* surface = image->GetSurface();
        ASSERT_TRUE(surface->HasSourceColorKey());
        EXPECT_EQ(surface->SourceColorKey(), c.key);
        for (size_t i = 0; i < c.pixels.size(); ++i) {
            if ((c.pixels[i] >> 24) != 255) {
                EXPECT_EQ(Pixel(*surface, int(i), 0), c.key) << i;
            }
        }
    }
}

// The key makes a surface copy skip the transparent pixels.
TEST(DDImageTest, ColorKeyedSurfaceCopy)
{
    TestDisplay t(PixelLayout::Rgb565);
    ASSERT_EQ(t.Init(), DDInterface::RESULT_OK);
    auto source = MakeImage(t.display, {0xFFFFFFFF, 0x00000000, 0xFFFFFFFF}, 3);
    ASSERT_TRUE(source->CreateSurfaceFromBits());
    auto target = t.SurfaceImage(4, 1);
    for (int x = 0; x < 4; ++x)
        DisplayTest::SetPixel(*target->mSurface, x, 0, 0x1234);
    target->Blit(source.get(), 1, 0, Rect(0, 0, 3, 1), Color::White, 0);
    EXPECT_EQ(Pixel(*target->mSurface, 0, 0), 0x1234u);
    EXPECT_EQ(Pixel(*target->mSurface, 1, 0), 0xFFFFu);
    EXPECT_EQ(Pixel(*target->mSurface, 2, 0), 0x1234u);
    EXPECT_EQ(Pixel(*target->mSurface, 3, 0), 0xFFFFu);
}

// An image with alpha never gets a surface; drawing into it goes to its bits.
TEST(DDImageTest, AlphaImagesStayInMemory)
{
    TestDisplay t;
    ASSERT_EQ(t.Init(), DDInterface::RESULT_OK);
    auto image = MakeImage(t.display, {0x80FFFFFF, 0xFF000000}, 2);
    EXPECT_FALSE(image->CreateSurfaceFromBits());
    EXPECT_EQ(image->mSurface, nullptr);
    EXPECT_FALSE(image->Lock());
    image->FillRect(Rect(1, 0, 1, 1), Color(0, 0, 255), 0);
    EXPECT_EQ(image->mSurface, nullptr);
    EXPECT_EQ(image->GetBits()[1], 0xFF0000FFu);
}

// Which copy is the master: surface drawing leaves only the surface; changed bits drop it.
TEST(DDImageTest, MasterCopyRules)
{
    TestDisplay t(PixelLayout::Xrgb8888);
    ASSERT_EQ(t.Init(), DDInterface::RESULT_OK);
    auto image = MakeImage(t.display, std::vector<uint32_t>(16, 0xFF102030), 4);
    image->FillRect(Rect(0, 0, 2, 2), Color(255, 255, 255), 0);
    ASSERT_NE(image->mSurface, nullptr);
    EXPECT_FALSE(image->mPixels);
    EXPECT_FALSE(image->mNativeData);
    // The surface is read back on request.
    const uint32_t* bits = image->GetBits();
    ASSERT_NE(bits, nullptr);
    EXPECT_EQ(bits[0], 0xFFFEFEFEu);
    EXPECT_EQ(bits[15], 0xFF102030u);
    EXPECT_NE(image->mSurface, nullptr); // both copies agree now

    // Changed bits are the master: the surface goes without being read back.
    std::vector<uint32_t> black(16, 0xFF000000);
    image->SetBits(black.data(), 4, 4, true);
    EXPECT_EQ(image->mSurface, nullptr);
    EXPECT_EQ(image->GetBits()[0], 0xFF000000u);

    // A surface that is the only copy is read back before it goes.
    image->FillRect(Rect(3, 3, 1, 1), Color(255, 255, 255), 0);
    ASSERT_FALSE(image->mPixels);
    image->DeleteSurface();
    EXPECT_EQ(image->mSurface, nullptr);
    ASSERT_TRUE(image->mPixels);
    EXPECT_EQ(image->mPixels[15], 0xFFFEFEFEu);
    EXPECT_EQ(image->mPixels[0], 0xFF000000u);
}

// Reading a 5-6-5 surface back: alpha 255, channels widened with zero low bits.
TEST(DDImageTest, ReadBackOf565)
{
    TestDisplay t(PixelLayout::Rgb565);
    ASSERT_EQ(t.Init(), DDInterface::RESULT_OK);
    auto image = t.SurfaceImage(3, 1);
    DisplayTest::SetPixel(*image->mSurface, 0, 0, 0xFFFF);
    DisplayTest::SetPixel(*image->mSurface, 1, 0, 0x0841); // 1, 2, 1
    DisplayTest::SetPixel(*image->mSurface, 2, 0, 0xF800);
    const uint32_t* bits = image->GetBits();
    ASSERT_NE(bits, nullptr);
    EXPECT_EQ(bits[0], 0xFFF8FCF8u);
    EXPECT_EQ(bits[1], 0xFF080808u);
    EXPECT_EQ(bits[2], 0xFFF80000u);
    EXPECT_EQ(bits[3], MemoryImage::kGuardWord);
}

// A surface made from bits and read back keeps what the layout can hold.
TEST(DDImageTest, SurfaceRoundTrip)
{
    for (const PixelLayout layout : {PixelLayout::Rgb565, PixelLayout::Rgb555, PixelLayout::Xrgb8888}) {
        SCOPED_TRACE(DisplayTest::LayoutName(layout));
        TestDisplay t(layout);
        ASSERT_EQ(t.Init(), DDInterface::RESULT_OK);
        auto image = MakeImage(t.display, {0xFF8844CC, 0xFF010203}, 2);
        ASSERT_TRUE(image->CreateSurfaceFromBits());
        image->DeleteAllNonSurfaceData();
        const uint32_t* bits = image->GetBits();
        const uint32_t keep = layout == PixelLayout::Xrgb8888 ? 0xFFFFFFFF
                              : layout == PixelLayout::Rgb565 ? 0xFFF8FCF8
                                                              : 0xFFF8F8F8;
        EXPECT_EQ(bits[0], 0xFF8844CC & keep);
        EXPECT_EQ(bits[1], 0xFF010203 & keep);
    }
}

// The operations that never touch the surface of a no-lock image, and those that do.
TEST(DDImageTest, NoLockImage)
{
    TestDisplay t(PixelLayout::Xrgb8888);
    ASSERT_EQ(t.Init(), DDInterface::RESULT_OK);
    auto image = t.SurfaceImage(8, 8);
    image->mNoLock = true;
    auto opaque = MakeImage(t.display, std::vector<uint32_t>(4, 0xFFFFFFFF), 2);
    const Color red(255, 0, 0);

    image->FillRect(Rect(0, 0, 8, 8), red, 0);
    image->FillRect(Rect(0, 0, 8, 8), red, 1);
    image->DrawLine(0.0, 0.0, 7.0, 5.0, red, 0);
    image->DrawLine(0.0, 0.0, 7.0, 5.0, red, 1);
    image->Blit(opaque.get(), 0, 0, Rect(0, 0, 2, 2), red, 0);
    image->Blit(opaque.get(), 0, 0, Rect(0, 0, 2, 2), red, 1);
    image->BlitMirror(opaque.get(), 0, 0, Rect(0, 0, 2, 2), Color::White, 0);
    image->BlitMirror(opaque.get(), 0, 0, Rect(0, 0, 2, 2), Color::White, 1);
    image->BlitRotated(opaque.get(), 1.0f, 1.0f, Rect(0, 0, 2, 2), Rect(0, 0, 8, 8), Color::White, 0, 0.5, 0, 0);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(Pixel(*image->mSurface, x, y), 0u) << x << "," << y;
    EXPECT_EQ(image->GetBits(), nullptr);

    // A surface copy still reaches it.
    ASSERT_TRUE(opaque->CreateSurfaceFromBits());
    image->Blit(opaque.get(), 0, 0, Rect(0, 0, 2, 2), Color::White, 0);
    EXPECT_EQ(Pixel(*image->mSurface, 1, 1), 0xFFFFFFu);
    // The anti-aliased line and the stretch lock as usual.
    image->DrawLineAA(2.0, 2.0, 6.0, 7.0, red, 0);
    EXPECT_NE(Pixel(*image->mSurface, 2, 2), 0u);
    image->StretchBlitMirror(opaque.get(), Rect(4, 0, 4, 2), Rect(0, 0, 2, 2), Rect(0, 0, 8, 8), Color::White, 0, true);
    EXPECT_EQ(Pixel(*image->mSurface, 7, 0) & 0xFFFFFF, 0xFFFFFFu);
}

// Lines that are horizontal or vertical after truncation are rectangle fills.
TEST(DDImageTest, StraightLinesAreFills)
{
    TestDisplay t(PixelLayout::Xrgb8888);
    ASSERT_EQ(t.Init(), DDInterface::RESULT_OK);
    auto image = t.SurfaceImage(16, 12);
    image->DrawLine(3.7, 5.2, 9.1, 5.2, Color(255, 255, 255), 0);
    for (int x = 0; x < 16; ++x)
        EXPECT_EQ(Pixel(*image->mSurface, x, 5) != 0, x >= 3 && x <= 9) << x;
    EXPECT_EQ(Pixel(*image->mSurface, 5, 4), 0u);
    EXPECT_EQ(Pixel(*image->mSurface, 5, 6), 0u);
    image->DrawLineAA(2.5, 1.0, 2.2, 3.9, Color(255, 255, 255), 0);
    for (int y = 0; y < 12; ++y)
        EXPECT_EQ(Pixel(*image->mSurface, 2, y) != 0, y >= 1 && y <= 3) << y;
}

// Lines reaching far outside any image (or not numbers at all) are not walked; a start just
// left of the image draws the same weights as one just right of a whole pixel.
TEST(DDImageTest, SurfaceLinesOutOfRangeDrawNothing)
{
    TestDisplay t(PixelLayout::Xrgb8888);
    ASSERT_EQ(t.Init(), DDInterface::RESULT_OK);
    auto image = t.SurfaceImage(16, 12);
    const double nan = std::nan("");
    for (bool antiAliased : {false, true}) {
        auto draw = [&](double x1, double y1, double x2, double y2) {
            if (antiAliased)
                image->DrawLineAA(x1, y1, x2, y2, Color(255, 255, 255), 0);
            else
                image->DrawLine(x1, y1, x2, y2, Color(255, 255, 255), 0);
        };
        draw(nan, 1.0, 5.0, 7.0);
        draw(1.0, 1.0, 5.0, std::numeric_limits<double>::infinity());
        draw(-1e300, 3.0, 1e300, 9.0);
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 16; ++x)
                ASSERT_EQ(Pixel(*image->mSurface, x, y), 0u) << x << "," << y;
    }

    // Start fractions count by size: -0.5 weighs as 0.5 does.
    auto left = t.SurfaceImage(16, 12);
    auto right = t.SurfaceImage(16, 12);
    left->DrawLineAA(-0.5, 2.5, 9.0, 8.0, Color(255, 255, 255), 0);
    right->DrawLineAA(0.5, 2.5, 9.0, 8.0, Color(255, 255, 255), 0);
    EXPECT_EQ(Pixel(*left->mSurface, 0, 2), Pixel(*right->mSurface, 0, 2));
}

TEST(DDImageTest, EmptySpanFillDrawsNothing)
{
    TestDisplay t;
    ASSERT_EQ(t.Init(), DDInterface::RESULT_OK);
    auto image = MakeImage(t.display, std::vector<uint32_t>(4, 0xFF000000), 2);
    const uint8_t coverage[4] = {255, 255, 255, 255};
    image->FillScanLinesWithCoverage(nullptr, 0, Color::White, 0, coverage, 0, 0, 2, 2);
    EXPECT_EQ(image->mSurface, nullptr);
    ASSERT_TRUE(image->mPixels);
    EXPECT_EQ(image->mPixels[0], 0xFF000000u);
    const Span span{1, 0, 2};
    image->FillScanLinesWithCoverage(&span, 1, Color(255, 255, 255), 0, coverage, 0, 0, 2, 2);
    // Full coverage: (254 x 255 + d x 1) >> 8 per channel.
    EXPECT_EQ(image->GetBits()[2], 0xFFFDFDFDu);
}

// A float blit onto a surface image is the rotated blit at angle 0: the source's first and
// last columns and its last row are left out.
TEST(DDImageTest, FloatBlitIsTheUnturnedRotation)
{
    TestDisplay t(PixelLayout::Xrgb8888);
    ASSERT_EQ(t.Init(), DDInterface::RESULT_OK);
    auto target = t.SurfaceImage(8, 8);
    auto source = MakeImage(t.display, std::vector<uint32_t>(16, 0xFFFFFFFF), 4);
    target->BlitF(source.get(), 2.0f, 2.0f, Rect(0, 0, 4, 4), Rect(0, 0, 8, 8), Color::White, 0);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool drawn = x >= 3 && x <= 4 && y >= 2 && y <= 4;
            EXPECT_EQ(Pixel(*target->mSurface, x, y) != 0, drawn) << x << "," << y;
        }
    EXPECT_TRUE(source->mDrawn);
}

TEST(DDImageTest, VideoMemoryFlag)
{
    TestDisplay t;
    ASSERT_EQ(t.Init(), DDInterface::RESULT_OK);
    auto image = MakeImage(t.display, std::vector<uint32_t>(4, 0xFF336699), 2);
    ASSERT_TRUE(image->CreateSurfaceFromBits());
    Platform::Surface* before = image->mSurface.get();
    image->SetVideoMemory(false); // unchanged: nothing happens
    EXPECT_EQ(image->mSurface.get(), before);
    image->SetVideoMemory(true);
    EXPECT_EQ(image->mSurface, nullptr);
    ASSERT_NE(image->GetSurface(), nullptr);
    EXPECT_TRUE(image->mSurface->IsVideoMemory());
    EXPECT_EQ(image->GetBits()[3], 0xFF336699u);
}

// Purging an image that wants a surface keeps only the surface; re-initialising makes it
// again after the display was rebuilt.
TEST(DDImageTest, PurgeAndReInit)
{
    TestDisplay t(PixelLayout::Rgb565);
    ASSERT_EQ(t.Init(), DDInterface::RESULT_OK);
    auto image = MakeImage(t.display, std::vector<uint32_t>(4, 0xFFFFFFFF), 2);
    image->mWantsSurface = true;
    image->PurgeBits();
    EXPECT_NE(image->mSurface, nullptr);
    EXPECT_FALSE(image->mPixels);
    image->DeleteNativeData(); // as the application does before rebuilding the display
    EXPECT_EQ(image->mSurface, nullptr);
    ASSERT_TRUE(image->mPixels);
    EXPECT_EQ(image->mPixels[0], 0xFFF8FCF8u);
    EXPECT_TRUE(image->ReInit());
    EXPECT_NE(image->mSurface, nullptr);
    EXPECT_FALSE(image->mPixels);

    // Palettizing reads the surface back into the colour table and drops the surface.
    EXPECT_TRUE(image->Palettize());
    EXPECT_EQ(image->mSurface, nullptr);
    EXPECT_TRUE(image->IsPalettized());
}

// On the 3D draw surface, only a plain opaque copy may go around the 3D device.
TEST(DDImageTest, ThreeDTargetCopiesOnlyPlainBlits)
{
    TestDisplay t(PixelLayout::Xrgb8888);
    ASSERT_EQ(t.Init(), DDInterface::RESULT_OK);
    DDImage* screen = t.display->GetScreenImage();
    t.display->mIs3D = true;
    ASSERT_TRUE(screen->Is3DTarget());
    auto source = MakeImage(t.display, std::vector<uint32_t>(4, 0xFFFFFFFF), 2);
    ASSERT_TRUE(source->CreateSurfaceFromBits());
    screen->Blit(source.get(), 0, 0, Rect(0, 0, 2, 2), Color(255, 255, 255, 128), 0);
    screen->Blit(source.get(), 2, 0, Rect(0, 0, 2, 2), Color::White, 1);
    t.display->mIs3D = false;
    EXPECT_EQ(Pixel(*t.display->mDrawSurface, 0, 0), 0u);
    EXPECT_EQ(Pixel(*t.display->mDrawSurface, 2, 0), 0u);
    t.display->mIs3D = true;
    screen->Blit(source.get(), 4, 0, Rect(0, 0, 2, 2), Color::White, 0);
    t.display->mIs3D = false;
    EXPECT_EQ(Pixel(*t.display->mDrawSurface, 4, 0) & 0xFFFFFF, 0xFFFFFFu);
}

// Writing into the screen image's bits (a clear) reaches its surface: the screen never
// loses the surface the display presents.
TEST(DDImageTest, ScreenImageKeepsItsSurface)
{
    TestDisplay t(PixelLayout::Xrgb8888);
    ASSERT_EQ(t.Init(), DDInterface::RESULT_OK);
    DDImage* screen = t.display->GetScreenImage();
    screen->FillRect(Rect(0, 0, 64, 48), Color(255, 255, 255), 0);
    screen->ClearRect(Rect(0, 0, 4, 4));
    EXPECT_EQ(screen->mSurface, t.display->mDrawSurface);
    EXPECT_EQ(Pixel(*t.display->mDrawSurface, 1, 1), 0u);
    EXPECT_EQ(Pixel(*t.display->mDrawSurface, 5, 5) & 0xFFFFFF, 0xFEFEFEu);
}

// A clear that touches no pixel leaves the bits unmade; the screen image still keeps the
// surface the display attached, so later drawing reaches the draw surface.
TEST(DDImageTest, EmptyClearKeepsTheScreenSurface)
{
    for (const Rect& empty : {Rect(0, 0, 0, 0), Rect(100, 100, 4, 4), Rect(2, 2, -3, 5)}) {
        TestDisplay t(PixelLayout::Xrgb8888);
        ASSERT_EQ(t.Init(), DDInterface::RESULT_OK);
        DDImage* screen = t.display->GetScreenImage();
        ASSERT_EQ(screen->mSurface, t.display->mDrawSurface);
        screen->ClearRect(empty);
        EXPECT_EQ(screen->mSurface, t.display->mDrawSurface);
        screen->FillRect(Rect(1, 1, 3, 2), Color(0, 255, 0), 0);
        EXPECT_EQ(screen->mSurface, t.display->mDrawSurface);
        EXPECT_EQ(Pixel(*t.display->mDrawSurface, 2, 2) & 0xFFFFFF, 0x00FE00u); // the surface fill gives 254
        EXPECT_EQ(Pixel(*t.display->mDrawSurface, 5, 5) & 0xFFFFFF, 0u);
    }
}

// Images that outlive their display keep their pixels and draw in software.
TEST(DDImageTest, ImageOutlivesTheDisplay)
{
    auto t = std::make_unique<TestDisplay>(PixelLayout::Rgb565);
    ASSERT_EQ(t->Init(), DDInterface::RESULT_OK);
    DDImage* image = new DDImage(t->display);
    std::vector<uint32_t> white(4, 0xFFFFFFFF);
    image->SetBits(white.data(), 2, 2, true);
    image->FillRect(Rect(0, 0, 1, 1), Color(0, 0, 0), 0);
    ASSERT_FALSE(image->mPixels);
    t->app.mDisplay = nullptr;
    delete t->display;
    EXPECT_EQ(image->mDisplay, nullptr);
    ASSERT_TRUE(image->mPixels);
    EXPECT_EQ(image->mPixels[0], 0xFF000000u);
    EXPECT_EQ(image->mPixels[1], 0xFFF8FCF8u);
    image->FillRect(Rect(1, 1, 1, 1), Color(0, 0, 255), 0);
    EXPECT_EQ(image->GetBits()[3], 0xFF0000FFu);
    delete image;
}
