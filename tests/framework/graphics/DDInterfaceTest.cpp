#include "framework/graphics/DDInterface.h"

#include "framework/graphics/D3DInterface.h"
#include "framework/graphics/Graphics.h"
#include "platform/system/Clock.h"
#include "tests/framework/graphics/DisplayTestSupport.h"

#include <gtest/gtest.h>

using namespace Zorva;
using DisplayTest::TestDisplay;
using Platform::PixelLayout;

namespace {

struct FormatCase {
    PixelLayout layout;
    int bits;
    uint32_t masks[3];
    int shifts[3];
    int widths[3];
    size_t addSizes[3];
    // Conversion table entries for 255, 128 and 1, per channel.
    uint32_t conv255[3];
    uint32_t conv128[3];
    uint32_t conv1[3];
};

const FormatCase kFormats[] = {
    {PixelLayout::Rgb565, 16, {0xF800, 0x07E0, 0x001F}, {11, 5, 0}, {5, 6, 5}, {63, 127, 63},
     {0xF800, 0x07E0, 0x001F}, {0x7800, 0x03E0, 0x000F}, {0, 0, 0}},
    {PixelLayout::Rgb555, 16, {0x7C00, 0x03E0, 0x001F}, {10, 5, 0}, {5, 5, 5}, {63, 63, 63},
     {0x7C00, 0x03E0, 0x001F}, {0x3C00, 0x01E0, 0x000F}, {0, 0, 0}},
    {PixelLayout::Xrgb8888, 32, {0xFF0000, 0xFF00, 0xFF}, {16, 8, 0}, {8, 8, 8}, {511, 511, 511},
     {0xFF0000, 0xFF00, 0xFF}, {0x800000, 0x8000, 0x80}, {0x10000, 0x100, 0x1}},
};

} // namespace

// The pixel format and the tables the blitters look channels up in, for each layout.
TEST(DDInterfaceTest, PixelFormatAndTables)
{
    for (const FormatCase& f : kFormats) {
        SCOPED_TRACE(DisplayTest::LayoutName(f.layout));
        TestDisplay t(f.layout);
        ASSERT_EQ(t.Init(), DDInterface::RESULT_OK);
        DDInterface& d = *t.display;
        EXPECT_EQ(d.mRGBBits, f.bits);
        const uint32_t masks[3] = {d.mRedMask, d.mGreenMask, d.mBlueMask};
        const int shifts[3] = {d.mRedShift, d.mGreenShift, d.mBlueShift};
        const int widths[3] = {d.mRedBits, d.mGreenBits, d.mBlueBits};
        const std::vector<int32_t>* add[3] = {&d.mRedAddTable, &d.mGreenAddTable, &d.mBlueAddTable};
        const uint32_t* conv[3] = {d.mRedConvTable, d.mGreenConvTable, d.mBlueConvTable};
        for (int c = 0; c < 3; ++c) {
            SCOPED_TRACE(c);
            EXPECT_EQ(masks[c], f.masks[c]);
            EXPECT_EQ(shifts[c], f.shifts[c]);
            EXPECT_EQ(widths[c], f.widths[c]);
            ASSERT_EQ(add[c]->size(), f.addSizes[c]);
            const int32_t top = (1 << f.widths[c]) - 1;
            for (size_t i = 0; i < add[c]->size(); ++i)
                EXPECT_EQ((*add[c])[i], std::min<int32_t>(int32_t(i), top));
            EXPECT_EQ(conv[c][255], f.conv255[c]);
            EXPECT_EQ(conv[c][128], f.conv128[c]);
            EXPECT_EQ(conv[c][1], f.conv1[c]);
            EXPECT_EQ(conv[c][0], 0u);
        }
        EXPECT_TRUE(d.mColorOrderRGB);
        EXPECT_EQ(d.GetScreenImage()->mWidth, 64);
    }
}

// 800 x 600 in full screen with 3D on a 1280 x 800 desktop: the display mode is the
// desktop's, the picture is letterboxed at full height and both flip surfaces start black.
TEST(DDInterfaceTest, FullScreenAspectCorrection)
{
    TestDisplay t(PixelLayout::Rgb565, 800, 600);
    t.display->mIs3D = true;
    // The 3D device does not open, but everything before it is built.
    t.display->mD3DInterface->SetDeviceFactory(
        [] { return Platform::Device3D::Create(Platform::Device3DBackEnd::None); });
    EXPECT_EQ(t.Init(false), DDInterface::RESULT_3D_FAIL);
    EXPECT_EQ(t.display->mErrorText, "3D init error: CreateDevice IID_IDirect3DHALDevice: DDERR_NO3D");
    EXPECT_TRUE(t.display->mAspectCorrected);
    EXPECT_EQ(t.display->mPresentationRect, Rect(107, 0, 1066, 800));
    EXPECT_EQ(t.display->mDisplayWidth, 1280);
    EXPECT_EQ(t.display->mDisplayHeight, 800);
    EXPECT_EQ(t.display->mWidth, 800);
    EXPECT_EQ(t.display->mHeight, 600);
    ASSERT_NE(t.display->mPrimarySurface, nullptr);
    EXPECT_EQ(t.display->mPrimarySurface->Width(), 1280);
    EXPECT_EQ(t.display->mPrimarySurface->Height(), 800);
    EXPECT_EQ(t.display->mPrimarySurface->BitsPerPixel(), 16);
    EXPECT_EQ(DisplayTest::Pixel(*t.display->mPrimarySurface, 640, 400), 0u);
    EXPECT_EQ(DisplayTest::Pixel(*t.display->mSecondarySurface, 0, 799), 0u);
    EXPECT_FALSE(t.display->mInitialized);
}

// With "screen_stretch", or without 3D, the mode is the application's size and nothing is
// corrected; the window shows the picture scaled.
TEST(DDInterfaceTest, FullScreenWithoutAspectCorrection)
{
    for (const bool stretch : {false, true}) {
        TestDisplay t(PixelLayout::Rgb565, 800, 600);
        t.app.SetBoolean("screen_stretch", stretch);
        t.display->mIs3D = stretch;
        t.display->mD3DInterface->SetDeviceFactory(
            [] { return Platform::Device3D::Create(Platform::Device3DBackEnd::None); });
        const int result = t.Init(false);
        EXPECT_EQ(result, stretch ? DDInterface::RESULT_3D_FAIL : DDInterface::RESULT_OK);
        EXPECT_FALSE(t.display->mAspectCorrected);
        EXPECT_EQ(t.display->mPresentationRect, Rect(0, 0, 800, 600));
        EXPECT_EQ(t.display->mPrimarySurface->Width(), 800);
        EXPECT_EQ(t.display->mPrimarySurface->Height(), 600);
    }
}

// The full-screen depth is the application's colour depth: 16 gives a 5-6-5 screen on any
// desktop, a depth that cannot be shown fails the mode change.
TEST(DDInterfaceTest, FullScreenDepthComesFromTheApplication)
{
    TestDisplay t16(PixelLayout::Xrgb8888);
    t16.app.mColorDepth = 16;
    ASSERT_EQ(t16.Init(false), DDInterface::RESULT_OK);
    EXPECT_EQ(t16.display->mRGBBits, 16);
    EXPECT_EQ(t16.display->mGreenMask, 0x07E0u);
    ASSERT_NE(t16.display->mSecondarySurface, nullptr);

    TestDisplay t24(PixelLayout::Xrgb8888);
    t24.app.mColorDepth = 24;
    EXPECT_EQ(t24.Init(false), DDInterface::RESULT_DISPCHANGE_FAIL);
    EXPECT_EQ(t24.display->mErrorText, "SetDisplayMode FullScreen: DDERR_UNSUPPORTED");
}

// A windowed desktop of 24 or 8 bits per pixel cannot be drawn.
TEST(DDInterfaceTest, WindowedOnADesktopOfAnotherDepth)
{
    for (const int bits : {24, 8}) {
        SCOPED_TRACE(bits);
        TestDisplay t;
        t.desktop.bitsPerPixel = bits;
        EXPECT_EQ(t.Init(true), DDInterface::RESULT_INVALID_COLORDEPTH);
        EXPECT_EQ(DDInterface::ResultName(DDInterface::RESULT_INVALID_COLORDEPTH), "RESULT_INVALID_COLORDEPTH");
        EXPECT_EQ(t.display->mErrorText, "CreateSurface Windowed Primary: DDERR_INVALIDPIXELFORMAT");
        EXPECT_FALSE(t.display->Redraw(nullptr));
    }
}

TEST(DDInterfaceTest, ResultNames)
{
    const struct {
        int code;
        const char* name;
    } cases[] = {{0, "RESULT_OK"},
                 {1, "RESULT_FAIL"},
                 {2, "RESULT_DD_CREATE_FAIL"},
                 {3, "RESULT_SURFACE_FAIL"},
                 {4, "RESULT_EXCLUSIVE_FAIL"},
                 {5, "RESULT_DISPCHANGE_FAIL"},
                 {6, "RESULT_INVALID_COLORDEPTH"},
                 {7, "RESULT_UNKNOWN"},
                 {-1, "RESULT_UNKNOWN"}};
    for (const auto& c : cases)
        EXPECT_EQ(DDInterface::ResultName(c.code), c.name);
}

// Refresh rates outside 60..100 Hz (or unknown) are clamped and make the frame pacing
// unreliable.
TEST(DDInterfaceTest, RefreshRates)
{
    const struct {
        int reported;
        uint32_t rate;
        int msPerFrame;
        bool unreliable;
    } cases[] = {{0, 60, 16, true}, {59, 60, 16, true}, {120, 100, 10, true}, {60, 60, 16, false},
                 {75, 75, 13, false}, {100, 100, 10, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reported);
        TestDisplay t;
        t.refreshRate = c.reported;
        ASSERT_EQ(t.Init(), DDInterface::RESULT_OK);
        EXPECT_EQ(t.display->mRefreshRate, c.rate);
        EXPECT_EQ(t.display->mMsPerFrame, c.msPerFrame);
        EXPECT_EQ(t.app.mVsyncUnreliable, c.unreliable);
    }
}

// Init again releases everything of the first one: new surfaces, a new screen image.
TEST(DDInterfaceTest, InitTwiceStartsAfresh)
{
    TestDisplay t;
    ASSERT_EQ(t.Init(), DDInterface::RESULT_OK);
    std::weak_ptr<Platform::Surface> firstDraw = t.display->mDrawSurface;
    const size_t imagesAfterFirst = t.display->mImages.size();
    ASSERT_EQ(t.Init(), DDInterface::RESULT_OK);
    EXPECT_TRUE(firstDraw.expired());
    EXPECT_EQ(t.display->mImages.size(), imagesAfterFirst); // screen image and two cursor areas
    EXPECT_EQ(imagesAfterFirst, 3u);
    t.display->Cleanup();
    EXPECT_TRUE(t.display->mImages.empty());
    EXPECT_EQ(t.display->GetScreenImage(), nullptr);
    EXPECT_FALSE(t.display->Redraw(nullptr));
}

TEST(DDInterfaceTest, RedrawBeforeInitFails)
{
    TestDisplay t;
    EXPECT_FALSE(t.display->Redraw(nullptr));
}

// A windowed present copies the screen image onto the primary and shows it.
TEST(DDInterfaceTest, WindowedRedrawPresentsTheScreenImage)
{
    TestDisplay t(PixelLayout::Xrgb8888);
    ASSERT_EQ(t.Init(), DDInterface::RESULT_OK);
    Graphics g(t.display->GetScreenImage());
    g.SetColor(255, 255, 255);
    g.FillRect(3, 4, 5, 6);
    ASSERT_TRUE(t.display->Redraw(nullptr));
    EXPECT_EQ(t.device->presents, 1);
    EXPECT_EQ(t.device->FramePixel(3, 4) & 0xFFFFFF, 0xFEFEFEu);
    EXPECT_EQ(t.device->FramePixel(7, 9) & 0xFFFFFF, 0xFEFEFEu);
    EXPECT_EQ(t.device->FramePixel(8, 9) & 0xFFFFFF, 0u);
    // A region narrows the copy.
    g.FillRect(20, 20, 4, 4);
    const Rect region(0, 0, 10, 10);
    ASSERT_TRUE(t.display->Redraw(&region));
    EXPECT_EQ(t.device->FramePixel(21, 21) & 0xFFFFFF, 0u);
}

// Full screen: the frame goes to the back buffer and is flipped; while a system popup is
// up it is copied straight to the primary instead.
TEST(DDInterfaceTest, FullScreenFlipsOrCopiesDuringAPopup)
{
    TestDisplay t(PixelLayout::Rgb565);
    ASSERT_EQ(t.Init(false), DDInterface::RESULT_OK);
    Graphics g(t.display->GetScreenImage());
    g.SetColor(255, 255, 255);
    g.FillRect(0, 0, 64, 48);
    ASSERT_TRUE(t.display->Redraw(nullptr));
    EXPECT_EQ(t.device->FramePixel(10, 10), 0xFFFFu);
    // After the flip the back buffer holds the frame before.
    EXPECT_EQ(DisplayTest::Pixel(*t.display->mSecondarySurface, 10, 10), 0u);

    t.app.mInSystemPopup = true;
    g.SetColor(0, 0, 0);
    g.FillRect(0, 0, 64, 48);
    ASSERT_TRUE(t.display->Redraw(nullptr));
    EXPECT_EQ(t.device->FramePixel(10, 10), 0u);
    EXPECT_EQ(DisplayTest::Pixel(*t.display->mSecondarySurface, 10, 10), 0u); // no flip
}

// A 3D error pending at a present switches 3D off and fails the present.
TEST(DDInterfaceTest, PendingThreeDErrorSwitchesThreeDOff)
{
    TestDisplay t;
    ASSERT_EQ(t.Init(), DDInterface::RESULT_OK);
    t.display->mIs3D = true;
    D3DInterface::ErrorText() = "DrawPrimitive: D3DERR_INVALIDCALL";
    EXPECT_FALSE(t.display->Redraw(nullptr));
    EXPECT_FALSE(t.display->mIs3D);
    D3DInterface::ErrorText().clear();
    EXPECT_TRUE(t.display->Redraw(nullptr));
}

// The separate draw surface: the screen image moves to a surface only surface copies reach.
TEST(DDInterfaceTest, SeparateDrawSurface)
{
    TestDisplay t;
    ASSERT_EQ(t.Init(), DDInterface::RESULT_OK);
    DDImage* before = t.display->GetScreenImage();
    EXPECT_EQ(before->mSurface, t.display->mDrawSurface);
    t.display->SetSeparateDrawSurface(true);
    DDImage* screen = t.display->GetScreenImage();
    ASSERT_NE(t.display->mSecondarySurface, nullptr);
    EXPECT_EQ(screen->mSurface, t.display->mSecondarySurface);
    EXPECT_TRUE(screen->mNoLock);
    EXPECT_TRUE(screen->mVideoMemory);
    EXPECT_TRUE(t.display->Redraw(nullptr));
    t.display->SetSeparateDrawSurface(false);
    EXPECT_EQ(t.display->GetScreenImage()->mSurface, t.display->mDrawSurface);
    EXPECT_FALSE(t.display->GetScreenImage()->mNoLock);
}

namespace {

// Steps the fake clock by a millisecond on every scan-line read.
struct SteppingClock {
    Platform::FakeClock clock{5000};
    Platform::Clock* previous = Platform::SetClock(&clock);
    ~SteppingClock() { Platform::SetClock(previous); }
};

} // namespace

// The split present with vertical sync: where the system cannot tell the scan line, it
// gives up at once and counts a miss; after three misses it is not tried any more.
TEST(DDInterfaceTest, SplitPresentGivesUpWithoutAScanLine)
{
    TestDisplay t;
    int reads = 0;
    t.scanLine = [&](uint32_t&) {
        ++reads;
        return Platform::SurfaceResult::Unsupported;
    };
    ASSERT_EQ(t.Init(), DDInterface::RESULT_OK);
    t.app.mWaitForVSync = true;
    t.app.mSleepPacedVSync = false;
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(t.display->Redraw(nullptr));
    EXPECT_EQ(reads, 3);
    EXPECT_EQ(t.display->mVsyncMisses, 3);
    EXPECT_EQ(t.device->verticalBlankWaits, 5);
    EXPECT_EQ(t.device->presents, 5);
}

// A beam that passes the window's top half is waited for, the top half copied, and the wait
// for the bottom half ends after 200 ms even when the beam never gets there.
TEST(DDInterfaceTest, SplitPresentBottomWaitIsBounded)
{
    SteppingClock time;
    TestDisplay t(PixelLayout::Xrgb8888, 64, 48);
    int reads = 0;
    t.scanLine = [&](uint32_t& line) {
        ++reads;
        time.clock.Advance(1);
        // In the top half for three reads, then below it, then stuck just above the bottom.
        line = reads <= 3 ? 5 : reads == 4 ? 30 : 40;
        return Platform::SurfaceResult::Ok;
    };
    ASSERT_EQ(t.Init(), DDInterface::RESULT_OK);
    t.app.mWaitForVSync = true;
    t.app.mSleepPacedVSync = false;
    Graphics g(t.display->GetScreenImage());
    g.SetColor(255, 255, 255);
    g.FillRect(0, 0, 64, 48);
    const uint32_t start = Platform::TickCount();
    ASSERT_TRUE(t.display->Redraw(nullptr));
    const uint32_t spent = Platform::TickCount() - start;
    EXPECT_GE(spent, 200u);
    EXPECT_LT(spent, 260u);
    EXPECT_EQ(t.display->mVsyncMisses, 0);
    EXPECT_EQ(t.display->mBottomHalfWait, 200);
    EXPECT_EQ(t.device->verticalBlankWaits, 0);
    // Both halves reached the screen.
    EXPECT_EQ(t.device->FramePixel(5, 5) & 0xFFFFFF, 0xFEFEFEu);
    EXPECT_EQ(t.device->FramePixel(5, 40) & 0xFFFFFF, 0xFEFEFEu);
}

// Where the picture lands in the window and how window pixels map to the display's.
TEST(DDInterfaceTest, WindowMapping)
{
    TestDisplay t(PixelLayout::Rgb565, 800, 600);
    ASSERT_EQ(t.Init(false), DDInterface::RESULT_OK);
    t.device->outputWidth = 1280;
    t.device->outputHeight = 800;
    ASSERT_TRUE(t.display->Redraw(nullptr));
    EXPECT_EQ(t.display->WindowPresentationRect(), Rect(107, 0, 1066, 800));
    int x = 107 + 533, y = 400;
    t.display->WindowToClient(x, y);
    EXPECT_EQ(x, 400);
    EXPECT_EQ(y, 300);
}

// The vertical-sync setting reaches the renderer when the display starts and once per
// change, at the present.
TEST(DDInterfaceTest, WaitForVSyncSettingTiesPresentsToTheMonitor)
{
    TestDisplay t;
    ASSERT_EQ(t.Init(), DDInterface::RESULT_OK);
    EXPECT_EQ(t.device->vsyncRequests, std::vector<bool>{false});
    t.app.mWaitForVSync = true;
    ASSERT_TRUE(t.display->Redraw(nullptr));
    ASSERT_TRUE(t.display->Redraw(nullptr));
    EXPECT_EQ(t.device->vsyncRequests, (std::vector<bool>{false, true}));
    t.app.mWaitForVSync = false;
    ASSERT_TRUE(t.display->Redraw(nullptr));
    EXPECT_EQ(t.device->vsyncRequests, (std::vector<bool>{false, true, false}));
}

// Presents pace the frames only where the setting asks for vsync, the device takes it and
// its presents keep to the refresh; turned off later, they stop pacing at once.
TEST(DDInterfaceTest, PresentsWaitForTheBlankOnlyWhereVSyncHolds)
{
    struct Case {
        bool setting;
        bool supported;
        bool holds;
        bool waits;
    } cases[] = {
        {false, true, true, false},
        {true, false, true, false},
        {true, true, false, false},
        {true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.setting << c.supported << c.holds);
        TestDisplay t;
        t.app.mWaitForVSync = c.setting;
        t.display->SetDeviceFactory([&](Platform::Window*, std::string&) {
            auto fake = std::make_unique<Platform::FakeDisplayDevice>();
            fake->vsyncSupported = c.supported;
            fake->vsyncHolds = c.holds;
            t.device = fake.get();
            return std::unique_ptr<Platform::DisplayDevice>(std::move(fake));
        });
        ASSERT_EQ(t.Init(), DDInterface::RESULT_OK);
        EXPECT_EQ(t.display->mPresentsWaitForVBlank, c.waits);
        ASSERT_TRUE(t.display->Redraw(nullptr));
        EXPECT_EQ(t.display->mPresentsWaitForVBlank, c.waits);
        EXPECT_FALSE(t.app.mVsyncUnreliable);
        if (!c.waits)
            continue;
        t.app.mWaitForVSync = false;
        ASSERT_TRUE(t.display->Redraw(nullptr));
        EXPECT_FALSE(t.display->mPresentsWaitForVBlank);
        EXPECT_TRUE(t.app.mVsyncUnreliable);
        // Turned on again it waits, but only a new start lets it pace the frames.
        t.app.mWaitForVSync = true;
        ASSERT_TRUE(t.display->Redraw(nullptr));
        EXPECT_FALSE(t.display->mPresentsWaitForVBlank);
        ASSERT_EQ(t.Init(), DDInterface::RESULT_OK);
        EXPECT_TRUE(t.display->mPresentsWaitForVBlank);
    }
}
