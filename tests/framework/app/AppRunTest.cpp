#include "framework/app/ZorvaAppBase.h"
#include "framework/graphics/DDInterface.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/files/RegistryStore.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace Zorva;

namespace {

class Ticker : public Widget {
public:
    std::function<void()> onUpdate;
    void Update() override
    {
        Widget::Update();
        MarkDirty();
        onUpdate();
    }
    void Draw(Graphics* g) override
    {
        g->SetColor(200, 100, 50);
        g->FillRect(10, 20, 30, 40);
    }
};

class RunApp : public ZorvaAppBase {
public:
    int initDone = 0, runEnd = 0, shutdowns = 0;
    void OnInitDone() override { ++initDone; }
    void OnRunEnd() override { ++runEnd; }
    void OnShutdown() override { ++shutdowns; }
};

} // namespace

// The whole life of an application on the headless video driver: start-up, a fixed number
// of update ticks with drawing, and an orderly end with its settings written.
TEST(AppRunTest, HeadlessRunStartsTicksAndShutsDownWithSettingsSaved)
{
    TestSupport::TempDir folder;
    const std::string settings = folder.File("registry.dat");
    {
        RunApp app;
        app.mProductName = "ZorvaRunTest" + std::to_string(::getpid());
        app.mRegistryKey = "Talvenor Studio\\RunTest";
        app.mWidth = 800;
        app.mHeight = 600;
        app.SetSettingsFile(settings);
        app.Initialize();
        ASSERT_TRUE(app.mInitialized);
        ASSERT_NE(app.mDisplay, nullptr);
        EXPECT_EQ(app.initDone, 1);
        EXPECT_EQ(app.mDisplay->mWidth, 800);

        Ticker ticker;
        ticker.Resize(0, 0, 800, 600);
        ticker.onUpdate = [&] {
            if (app.mUpdateCount >= 30)
                app.Shutdown();
        };
        app.mWidgetManager->AddWidget(&ticker);
        app.Run();

        EXPECT_TRUE(app.mShutdown);
        EXPECT_EQ(app.shutdowns, 1);
        EXPECT_EQ(app.runEnd, 1);
        EXPECT_EQ(app.mUpdateCount, 30);
        EXPECT_GT(app.mDrawCount, 0);
        EXPECT_TRUE(app.mLoaded);
        EXPECT_FALSE(app.mCursorThreadRunning);
        // The widget drew into the screen image, which the display presented. An opaque fill
        // on the 32-bit screen stores each channel as (v x 255) >> 8: (200, 100, 50) is
        // (199, 99, 49).
        const uint32_t* bits = app.mDisplay->GetScreenImage()->GetBits();
        EXPECT_EQ(bits[25 * 800 + 15], 0xFFC76331u);
        EXPECT_EQ(bits[0] & 0x00FFFFFFu, 0u);
        app.mWidgetManager->RemoveWidget(&ticker);
    }
    Platform::RegistryStore store(settings);
    EXPECT_EQ(store.ReadInteger("SOFTWARE\\Talvenor Studio\\RunTest", "InProgress"), 0u);
    EXPECT_EQ(store.ReadInteger("SOFTWARE\\Talvenor Studio\\RunTest", "MusicVolume"), 85u);
    EXPECT_EQ(store.ReadInteger("SOFTWARE\\Talvenor Studio\\RunTest", "ScreenMode"), 0u);
}
