#include "framework/graphics/DDImage.h"
#include "framework/graphics/DDInterface.h"
#include "framework/graphics/DisplayHost.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/ImageHost.h"
#include "platform/display/FakeDisplayDevice.h"
#include "platform/window/Window.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Zorva;

namespace {

// A host without an application: it answers settings set by the test and records what
// the display reports.
class RecordingDisplayHost : public DisplayHost {
public:
    DisplaySettings settings; // what the application would answer now
    ImageHost* surfaceImages = nullptr;
    int fullReads = 0;
    int liveReads = 0;
    std::vector<Rect> screenRects;
    int unreliableReports = 0;

    DisplaySettings GetDisplaySettings() override
    {
        ++fullReads;
        return settings;
    }
    void RefreshLiveSettings(DisplaySettings& live) override
    {
        ++liveReads;
        live.mWidth = settings.mWidth;
        live.mHeight = settings.mHeight;
        live.mWaitForVSync = settings.mWaitForVSync;
        live.mSleepPacedVSync = settings.mSleepPacedVSync;
        live.mInSystemPopup = settings.mInSystemPopup;
        live.mAllowPageFlip = settings.mAllowPageFlip;
        live.mTest3D = settings.mTest3D;
        live.mAutoEnable3D = settings.mAutoEnable3D;
    }
    ImageHost* GetSurfaceImageHost() override { return surfaceImages; }
    void SetScreenRect(const Rect& rect) override { screenRects.push_back(rect); }
    void SetVsyncUnreliable() override { ++unreliableReports; }
};

// A display of the host on a fake device with a 16-bit 5-6-5 desktop.
struct HostDisplay {
    RecordingDisplayHost host;
    std::unique_ptr<DDInterface> display;
    Platform::FakeDisplayDevice* device = nullptr; // owned by the display once initialised
    int refreshRate = 60;
    std::unique_ptr<Platform::Window> window = Platform::Window::CreateHidden();

    explicit HostDisplay(bool withHost = true)
        : display(std::make_unique<DDInterface>(withHost ? &host : nullptr))
    {
        host.settings.mWidth = 64;
        host.settings.mHeight = 48;
        display->SetDeviceFactory([this](Platform::Window*, std::string&) {
            auto fake = std::make_unique<Platform::FakeDisplayDevice>();
            fake->desktop = {1280, 800, 16, false, 60};
            fake->refreshRate = refreshRate;
            device = fake.get();
            return std::unique_ptr<Platform::DisplayDevice>(std::move(fake));
        });
    }
    int Init(bool windowed = true) { return display->Init(window.get(), windowed); }
    void Fill(int red, int green, int blue)
    {
        Graphics g(display->GetScreenImage());
        g.SetColor(red, green, blue);
        g.FillRect(0, 0, display->mWidth, display->mHeight);
    }
    // A pixel of the full-screen back buffer (16 bits).
    uint32_t BackBufferPixel(int x, int y)
    {
        Platform::SurfaceLock lock;
        if (display->mSecondarySurface->Lock(lock) != Platform::SurfaceResult::Ok)
            return 0xDEADBEEF;
        const uint32_t value = reinterpret_cast<const uint16_t*>(lock.pixels + int64_t(y) * lock.pitch)[x];
        display->mSecondarySurface->Unlock();
        return value;
    }
};

} // namespace

// The display starts from the host's settings and reports the screen rectangle and an
// unusable refresh rate back to it.
TEST(DisplayHostTest, StartsFromTheHostsSettingsAndReportsBack)
{
    const struct {
        int refreshRate;
        int unreliableReports;
    } cases[] = {{60, 0}, {120, 1}, {0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refreshRate);
        HostDisplay t;
        t.refreshRate = c.refreshRate;
        t.host.settings.mWidth = 80;
        t.host.settings.mHeight = 60;
        t.host.settings.mWindowedAspectCorrection = true;
        t.host.settings.mWindowedAspect = Ratio(16, 9);
        ASSERT_EQ(t.Init(), DDInterface::RESULT_OK);
        EXPECT_EQ(t.host.fullReads, 1);
        EXPECT_EQ(t.host.screenRects, (std::vector<Rect>{Rect(0, 0, 80, 60)}));
        EXPECT_EQ(t.host.unreliableReports, c.unreliableReports);
        // 4:3 is narrower than the wanted 16:9: the window is widened about the picture.
        EXPECT_TRUE(t.display->mAspectCorrected);
        EXPECT_EQ(t.display->mDisplayWidth, 106);
        EXPECT_EQ(t.display->mPresentationRect, Rect(13, 0, 80, 60));
    }
}

// Page flipping and the vertical-sync wait are asked for at each present; the settings
// read at the start (properties among them) are not asked for again.
TEST(DisplayHostTest, PresentsFollowTheLiveSettings)
{
    HostDisplay full;
    ASSERT_EQ(full.Init(false), DDInterface::RESULT_OK);
    full.Fill(255, 255, 255);
    ASSERT_TRUE(full.display->Redraw(nullptr));
    EXPECT_EQ(full.device->FramePixel(10, 10), 0xFFFFu);
    EXPECT_EQ(full.BackBufferPixel(10, 10), 0u); // flipped: the back buffer holds the frame before

    full.host.settings.mAllowPageFlip = false;
    full.Fill(0, 0, 0);
    ASSERT_TRUE(full.display->Redraw(nullptr));
    EXPECT_EQ(full.device->FramePixel(10, 10), 0u);
    EXPECT_EQ(full.BackBufferPixel(10, 10), 0u); // copied, not flipped (a flip would bring back white)
    EXPECT_EQ(full.host.fullReads, 1);
    EXPECT_GE(full.host.liveReads, 2);

    HostDisplay windowed;
    ASSERT_EQ(windowed.Init(), DDInterface::RESULT_OK);
    ASSERT_TRUE(windowed.display->Redraw(nullptr));
    EXPECT_EQ(windowed.device->verticalBlankWaits, 0); // the frame timer paces by sleeping
    windowed.host.settings.mWaitForVSync = true;
    windowed.host.settings.mSleepPacedVSync = false;
    ASSERT_TRUE(windowed.display->Redraw(nullptr));
    EXPECT_EQ(windowed.device->verticalBlankWaits, 1); // no scan line: a plain wait for the blank
}

// Images of the display's surfaces register with the host's image host, or with the
// process's when the host names none.
TEST(DisplayHostTest, SurfaceImagesRegisterWithTheHostsImageHost)
{
    ImageHost images;
    HostDisplay t;
    t.host.surfaceImages = &images;
    {
        DDImage image(t.display.get());
        EXPECT_EQ(image.mApp, &images);
        EXPECT_TRUE(images.IsMemoryImageRegistered(&image));
    }
    EXPECT_TRUE(images.mMemoryImages.empty());

    t.host.surfaceImages = nullptr;
    DDImage image(t.display.get());
    EXPECT_EQ(image.mApp, GetImageHost());
}

// A display without a host starts with the default settings.
TEST(DisplayHostTest, WithoutAHostTheDefaultsApply)
{
    HostDisplay t(false);
    ASSERT_EQ(t.Init(), DDInterface::RESULT_OK);
    EXPECT_EQ(t.display->mWidth, 640);
    EXPECT_EQ(t.display->mHeight, 480);
    EXPECT_TRUE(t.display->Redraw(nullptr));
    EXPECT_TRUE(t.host.screenRects.empty());
}
