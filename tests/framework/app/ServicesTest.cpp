#include "tests/framework/app/TestApp.h"

#include "framework/audio/DSoundManager.h"
#include "framework/audio/MusicInterface.h"
#include "framework/audio/SoundInstance.h"
#include "framework/files/PathFunctions.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/ImageLib.h"
#include "framework/graphics/MemoryImage.h"
#include "platform/audio/AudioLevels.h"
#include "platform/files/Folders.h"
#include "platform/system/UrlLauncher.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/ScopedSetting.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <regex>
#include <unistd.h>

using namespace AppTest;
using namespace Zorva;

namespace {

// A silent sound manager that records the master volumes it is given and the instances
// asked of it.
class RecordingSoundManager : public DSoundManager {
public:
    std::vector<double> masterVolumes;
    std::vector<std::pair<int, SoundInstance*>> instancesAsked; // id, what was given
    RecordingSoundManager() : DSoundManager(nullptr, false) {}
    void SetMasterVolume(double volume) override
    {
        masterVolumes.push_back(volume);
        DSoundManager::SetMasterVolume(volume);
    }
    SoundInstance* GetSoundInstance(int soundId) override
    {
        SoundInstance* instance = DSoundManager::GetSoundInstance(soundId);
        instancesAsked.emplace_back(soundId, instance);
        return instance;
    }
};

class RecordingMusic : public MusicInterface {
public:
    std::vector<double> volumes;
    void SetVolume(double volume) override { volumes.push_back(volume); }
};

struct SoundApp : TestApp {
    RecordingSoundManager* sound = new RecordingSoundManager();
    RecordingMusic* music = new RecordingMusic();
    SoundApp()
    {
        mSoundManager = sound; // the application deletes both
        mMusicInterface = music;
        mMusicVolume = 0.6;
        mSfxVolume = 0.4;
    }
};

// Puts the launcher back whatever the test does.
struct LauncherScope {
    Platform::FakeUrlLauncher launcher;
    Platform::UrlLauncher* previous = Platform::SetUrlLauncher(&launcher);
    ~LauncherScope() { Platform::SetUrlLauncher(previous); }
};

std::vector<uint32_t> Pattern(int width, int height)
{
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = 0xFF000000u | uint32_t(i * 0x010203u);
    return pixels;
}

} // namespace

// User mutes and automatic mutes are counted apart; the back ends get 0 while any mute is
// outstanding and the stored volumes again once all are undone.
TEST(ServicesTest, MuteSequence)
{
    enum Op { MuteUser, MuteAuto, UnmuteUser, UnmuteAuto };
    struct Step {
        Op op;
        int muteCount, autoMuteCount;
        bool muted;
        double music, sfx; // what the back ends were sent
    };
    const Step steps[] = {
        {MuteUser, 1, 0, true, 0.0, 0.0},     {MuteUser, 2, 0, true, 0.0, 0.0},
        {MuteAuto, 3, 1, true, 0.0, 0.0},     {UnmuteUser, 2, 1, true, 0.0, 0.0},
        {UnmuteAuto, 1, 0, true, 0.0, 0.0},   {UnmuteUser, 0, 0, false, 0.6, 0.4},
        {UnmuteUser, 0, 0, false, 0.6, 0.4},  {UnmuteAuto, 0, 0, false, 0.6, 0.4},
        {MuteAuto, 1, 1, true, 0.0, 0.0},     {UnmuteAuto, 0, 0, false, 0.6, 0.4},
    };
    SoundApp app;
    for (size_t i = 0; i < std::size(steps); ++i) {
        const Step& step = steps[i];
        const size_t sentBefore = app.music->volumes.size();
        switch (step.op) {
        case MuteUser: app.Mute(false); break;
        case MuteAuto: app.Mute(true); break;
        case UnmuteUser: app.Unmute(false); break;
        case UnmuteAuto: app.Unmute(true); break;
        }
        SCOPED_TRACE(i);
        EXPECT_EQ(app.mMuteCount, step.muteCount);
        EXPECT_EQ(app.mAutoMuteCount, step.autoMuteCount);
        EXPECT_EQ(app.IsMuted(), step.muted);
        // Every step re-sends both volumes, even one that changed nothing.
        ASSERT_EQ(app.music->volumes.size(), sentBefore + 1);
        EXPECT_EQ(app.music->volumes.back(), step.music);
        EXPECT_EQ(app.sound->masterVolumes.back(), step.sfx);
        // Muting never touches the stored volumes.
        EXPECT_EQ(app.GetMusicVolume(), 0.6);
        EXPECT_EQ(app.GetSfxVolume(), 0.4);
    }
}

TEST(ServicesTest, VolumeSetWhileMutedIsKeptAndSentOnUnmute)
{
    SoundApp app;
    app.Mute(false);
    app.SetMusicVolume(0.5);
    app.SetSfxVolume(0.25);
    EXPECT_EQ(app.GetMusicVolume(), 0.5);
    EXPECT_EQ(app.music->volumes.back(), 0.0);
    EXPECT_EQ(app.sound->masterVolumes.back(), 0.0);
    app.Unmute(false);
    EXPECT_EQ(app.music->volumes.back(), 0.5);
    EXPECT_EQ(app.sound->masterVolumes.back(), 0.25);
}

// The output master volume works with and without a sound manager, and setting it also
// stores the effects volume.
TEST(ServicesTest, MasterVolumeWithAndWithoutSoundManager)
{
    auto volume = TestSupport::ScopedSetting::Keep(Platform::GetOutputVolume, Platform::SetOutputVolume);
    {
        TestApp app; // no sound manager
        app.SetMasterVolume(0.5);
        EXPECT_EQ(app.mSfxVolume, 0.5);
        EXPECT_NEAR(app.GetMasterVolume(), 0.5, 1.0 / 65535);
    }
    {
        SoundApp app;
        app.SetMasterVolume(0.25);
        EXPECT_EQ(app.mSfxVolume, 0.25);
        EXPECT_NEAR(app.GetMasterVolume(), 0.25, 1.0 / 65535);
        // The manager's own effects volume is another thing and stays as it was.
        EXPECT_TRUE(app.sound->masterVolumes.empty());
    }
}

TEST(ServicesTest, PlayingWithoutASoundOrManagerDoesNothing)
{
    TestApp none;
    none.PlaySample(3);
    none.PlaySampleVolume(3, 0.5);
    none.PlaySamplePan(3, -200);
    // A manager without the sound (and without a device): ids out of range get no instance,
    // the others a silent one; either way nothing plays.
    SoundApp app;
    const struct {
        std::function<void()> call;
        int id;
        bool instance;
    } calls[] = {
        {[&] { app.PlaySample(3); }, 3, true},
        {[&] { app.PlaySample(100000); }, 100000, false},
        {[&] { app.PlaySampleVolume(-1, 0.5); }, -1, false},
        {[&] { app.PlaySamplePan(255, 100); }, 255, true},
    };
    for (const auto& c : calls) {
        SCOPED_TRACE(c.id);
        c.call();
        ASSERT_FALSE(app.sound->instancesAsked.empty());
        const auto [id, instance] = app.sound->instancesAsked.back();
        EXPECT_EQ(id, c.id);
        EXPECT_EQ(instance != nullptr, c.instance);
        if (instance != nullptr) { // alive until the manager's next request
            EXPECT_FALSE(instance->IsPlaying());
        }
    }
    EXPECT_EQ(app.sound->instancesAsked.size(), std::size(calls));
    EXPECT_EQ(app.sound->GetLoadedSoundCount(), 0);
}

TEST(ServicesTest, SharedImagesByNameInAnyCase)
{
    TestApp app;
    const std::string path = app.folder.File("picture.png");
    const std::vector<uint32_t> pixels = Pattern(3, 2);
    ASSERT_TRUE(ImageLib::WritePNG(path, pixels.data(), 3, 2));

    bool created = false;
    SharedImageRef first = app.GetSharedImage(path, "", &created);
    EXPECT_TRUE(created);
    ASSERT_NE(first.GetImage(), nullptr);
    EXPECT_EQ(first.GetImage()->mWidth, 3);
    EXPECT_EQ(first.GetImage()->mFilePath, path);
    EXPECT_EQ(first.GetImage()->GetBits()[4], pixels[4]);

    // Another letter case finds the same entry without loading anything.
    std::filesystem::remove(path);
    SharedImageRef second = app.GetSharedImage(StringToUpper(path), "", &created);
    EXPECT_FALSE(created);
    EXPECT_EQ(second.GetImage(), first.GetImage());
    EXPECT_EQ(first.mShared->mRefCount.load(), 2);
    EXPECT_EQ(app.mSharedImages.size(), 1u);

    // A variant is an entry of its own (and the file is gone now: no image).
    SharedImageRef variant = app.GetSharedImage(path, "small", &created);
    EXPECT_TRUE(created);
    EXPECT_EQ(variant.GetImage(), nullptr);
    EXPECT_EQ(app.mSharedImages.size(), 2u);
    EXPECT_EQ(app.mSharedImages.count({StringToUpper(path), "SMALL"}), 1u);

    // A name beginning with "!" is an empty image for the caller to fill.
    SharedImageRef blank = app.GetSharedImage("!scratch", "", nullptr);
    ASSERT_NE(blank.GetImage(), nullptr);
    EXPECT_EQ(blank.GetImage()->mWidth, 0);
    EXPECT_TRUE(blank.GetImage()->mFilePath.empty());
}

TEST(ServicesTest, UnreferencedSharedImagesAreCleanedAtTheNextTick)
{
    TestApp app;
    SharedImageRef kept = app.GetSharedImage("!kept", "", nullptr);
    MemoryImage* keptImage = kept.GetImage();
    {
        SharedImageRef dropped = app.GetSharedImage("!dropped", "", nullptr);
        SharedImageRef copy = dropped; // counted twice, dropped twice
        EXPECT_EQ(dropped.mShared->mRefCount.load(), 2);
        EXPECT_FALSE(app.TakeSharedImagesDirty());
    }
    EXPECT_EQ(app.mSharedImages.size(), 2u);
    const size_t imagesBefore = app.mMemoryImages.size();
    app.TickUpdate();
    EXPECT_EQ(app.mSharedImages.size(), 1u);
    EXPECT_EQ(app.mMemoryImages.size(), imagesBefore - 1); // its image was deleted
    EXPECT_EQ(app.mSharedImages.begin()->second.mImage, keptImage);

    // An entry asked for again after its last reference went but before the cleanup stays.
    kept.Release();
    SharedImageRef again = app.GetSharedImage("!KEPT", "", nullptr);
    app.CleanSharedImages();
    EXPECT_EQ(app.mSharedImages.size(), 1u);
    EXPECT_EQ(again.GetImage(), keptImage);
}

TEST(ServicesTest, LoadAndCopyImages)
{
    TestApp app;
    EXPECT_EQ(app.LoadImage(app.folder.File("missing.png"), true), nullptr);

    const std::vector<uint32_t> pixels = Pattern(4, 4);
    ASSERT_TRUE(ImageLib::WritePNG(app.folder.File("tiles.png"), pixels.data(), 4, 4));
    std::unique_ptr<MemoryImage> loaded(app.LoadImage(app.folder.File("tiles"), true));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->mFilePath, app.folder.File("tiles"));
    EXPECT_EQ(std::vector<uint32_t>(loaded->GetBits(), loaded->GetBits() + 16), pixels);
    loaded->mCelCols = 2;
    loaded->mCelCount = 2;

    std::unique_ptr<MemoryImage> part(app.CopyImageRect(loaded.get(), Rect(1, 2, 2, 2)));
    ASSERT_EQ(part->mWidth, 2);
    ASSERT_EQ(part->mHeight, 2);
    const uint32_t* bits = part->GetBits();
    EXPECT_EQ(bits[0], pixels[2 * 4 + 1]);
    EXPECT_EQ(bits[3], pixels[3 * 4 + 2]);
    EXPECT_EQ(part->mCelCols, 2);
    EXPECT_EQ(part->mCelCount, 2);

    std::unique_ptr<MemoryImage> whole(app.CopyImage(loaded.get()));
    EXPECT_EQ(std::vector<uint32_t>(whole->GetBits(), whole->GetBits() + 16), pixels);
    EXPECT_EQ(app.CopyImage(nullptr), nullptr);

    // Copies are exact, partial alpha included; what lies outside the source stays clear.
    MemoryImage translucent;
    const uint32_t soft[4] = {0x80102030u, 0x01FFFFFFu, 0x00000000u, 0xFF0A0B0Cu};
    translucent.SetBits(soft, 2, 2, true);
    std::unique_ptr<MemoryImage> corner(app.CopyImageRect(&translucent, Rect(1, 1, 2, 2)));
    const uint32_t expected[4] = {0xFF0A0B0Cu, 0, 0, 0};
    EXPECT_TRUE(std::equal(expected, expected + 4, corner->GetBits()));
    std::unique_ptr<MemoryImage> same(app.CopyImage(&translucent));
    EXPECT_TRUE(std::equal(soft, soft + 4, same->GetBits()));
    EXPECT_TRUE(same->mHasAlpha);
}

// The next screenshot takes the number after the highest "image<N>" PNG in the folder;
// other files do not count.
TEST(ServicesTest, ScreenshotNumbering)
{
    struct Case {
        std::vector<std::string> files;
        std::string next;
    };
    const Case cases[] = {
        {{}, "image1.png"},
        {{"image3.png", "image10.png"}, "image11.png"},
        {{"image2.png", "shot40.png", "image50.jpg", "image60.png.part", "Image70.png"}, "image3.png"},
        {{"image7-old.png", "image5.PNG"}, "image8.png"},
    };
    for (const Case& c : cases) {
        TestSupport::TempDir folder;
        for (const std::string& name : c.files)
            folder.WriteFile(name, "x");
        EXPECT_EQ(ScreenshotFileName(folder.Path() + "/"), folder.File(c.next)) << c.next;
    }
    // A missing folder counts as empty; backslashes are folder separators.
    TestSupport::TempDir folder;
    folder.WriteFile("image4.png", "x");
    EXPECT_EQ(ScreenshotFileName(folder.Path() + "\\"), folder.File("image5.png"));
    EXPECT_EQ(ScreenshotFileName(folder.File("none") + "/"), folder.File("none") + "/image1.png");
}

TEST(ServicesTest, ScreenshotNeedsADisplay)
{
    TestApp app;
    TestSupport::TempDir data;
    {
        auto folder = TestSupport::ScopedSetting::Change(GetAppDataFolder, SetAppDataFolder, data.Path());
        app.TakeScreenshot();
    }
    EXPECT_FALSE(std::filesystem::exists(data.File("_screenshots")));
}

// Asking again for a page that is still being opened does not open it twice.
TEST(ServicesTest, OpenUrlOnceWhilePending)
{
    FakeClockScope time;
    LauncherScope urls;
    TestApp app;
    EXPECT_TRUE(app.OpenUrl("https://example.org/a", false));
    EXPECT_TRUE(app.OpenUrl("https://example.org/a", true));
    EXPECT_TRUE(app.mUrlPending);
    EXPECT_FALSE(app.mUrlQuitAfter); // the repeated request changed nothing
    EXPECT_EQ(urls.launcher.mOpened.size(), 1u);

    // Another page is a new request, as is the same page once the first one is decided.
    EXPECT_TRUE(app.OpenUrl("https://example.org/b", false));
    app.OnUrlOpened("https://example.org/b");
    EXPECT_FALSE(app.mUrlPending);
    EXPECT_TRUE(app.OpenUrl("https://example.org/b", false));
    const std::vector<std::string> opened = {"https://example.org/a", "https://example.org/b",
                                             "https://example.org/b"};
    EXPECT_EQ(urls.launcher.mOpened, opened);

    // A launch that fails is reported and leaves nothing pending.
    urls.launcher.mSucceed = false;
    EXPECT_FALSE(app.OpenUrl("https://example.org/c", false));
    EXPECT_FALSE(app.mUrlPending);
    EXPECT_FALSE(app.OpenUrl("https://example.org/c", false)); // tried again
    EXPECT_EQ(urls.launcher.mOpened.size(), 5u);
}

TEST(ServicesTest, PendingUrlDecidedByFocusOrTimeOut)
{
    FakeClockScope time;
    LauncherScope urls;
    struct UrlApp : TestApp {
        std::vector<std::string> outcomes;
        void OnUrlOpened(const std::string& url) override
        {
            outcomes.push_back("opened " + url);
            TestApp::OnUrlOpened(url);
        }
        void OnUrlOpenFailed(const std::string& url) override
        {
            outcomes.push_back("failed " + url);
            TestApp::OnUrlOpenFailed(url);
        }
    };

    // The application losing the focus means the browser came up; with quitAfter it ends.
    {
        UrlApp app;
        app.OpenUrl("http://example.org/", true);
        app.Send(Platform::WM_ACTIVATEAPP, 0);
        app.ProcessDeferredMessages(false);
        EXPECT_EQ(app.outcomes, std::vector<std::string>{"opened http://example.org/"});
        EXPECT_TRUE(app.mShutdown);
    }
    // Timer decisions: still active after 12 s is a failure; inactive after 8 s an opening.
    struct Case {
        bool active;
        uint32_t after;
        std::string outcome;
    };
    const Case cases[] = {{true, 8001, ""}, {true, 12001, "failed"}, {false, 8000, ""}, {false, 8001, "opened"}};
    for (const Case& c : cases) {
        UrlApp app;
        app.mTimerResumeTime = Platform::TickCount() - 6000; // timers running for a while
        app.OpenUrl("http://example.org/", false);
        app.mActive = c.active;
        time.clock.Advance(c.after);
        app.CheckPendingUrl(Platform::TickCount());
        EXPECT_EQ(app.outcomes.empty() ? "" : app.outcomes[0].substr(0, 6), c.outcome) << c.after;
    }
    // Within 5 s of the timers coming back after a pause nothing is decided.
    UrlApp app;
    app.OpenUrl("http://example.org/", false);
    app.mActive = true;
    time.clock.Advance(13000);
    app.mTimerResumeTime = Platform::TickCount() - 5000;
    app.CheckPendingUrl(Platform::TickCount());
    EXPECT_TRUE(app.outcomes.empty());
}

TEST(ServicesTest, ProductVersionComesFromTheBuildForThisProgramOnly)
{
    TestApp app;
    EXPECT_TRUE(std::regex_match(app.mProductVersion, std::regex("[0-9]+\\.[0-9]+\\.[0-9]+")))
        << app.mProductVersion;
    EXPECT_EQ(app.GetProductVersion(Platform::ExecutablePath()), app.mProductVersion);
    EXPECT_EQ(app.GetProductVersion("/bin/sh"), "");
    EXPECT_EQ(app.GetProductVersion(app.folder.File("missing")), "");
}

// The framework's own switches; every other name ends the program with a non-zero status.
TEST(ServicesTest, DefaultSwitches)
{
    TestApp app;
    app.ParseCommandLineTokens("-screensaver \"-changedir=/tmp/with blank\"");
    EXPECT_TRUE(app.mScreenSaverMode);
    EXPECT_EQ(app.mWorkingFolder, "/tmp/with blank");
}

using ServicesDeathTest = ::testing::Test;

TEST(ServicesDeathTest, UnknownSwitchesAreFatal)
{
    for (const char* text : {"-bogus", "-Screensaver", "-Play", "x=1"}) {
        EXPECT_EXIT(
            {
                TestApp app;
                app.ParseCommandLineTokens(text);
            },
            ::testing::ExitedWithCode(ZorvaAppBase::kFatalExitStatus), "Invalid command line parameter: ")
            << text;
    }
}

// A real display on the headless video driver: the screenshot holds what was presented,
// overlay included, and the next one takes the next number.
TEST(ServicesTest, ScreenshotsOfTheScreenWithTheOverlay)
{
    TestSupport::TempDir home;
    TestSupport::ScopedEnvironment environment;
    environment.Set("XDG_DATA_HOME", home.Path());
    auto folder = TestSupport::ScopedSetting::Keep(GetAppDataFolder, SetAppDataFolder); // the application sets it
    {
        ZorvaAppBase app;
        app.mCompanyName = "Talvenor Studio";
        app.mProductName = "ZorvaShotTest" + std::to_string(::getpid());
        app.mWidth = 320;
        app.mHeight = 240;
        app.SetSettingsFile(home.File("registry.dat"));
        app.Initialize();
        ASSERT_NE(app.mDisplay, nullptr);
        // A screen of one dark colour (its blue stays below the text test's threshold).
        struct Backdrop : ProbeWidget {
            void Draw(Graphics* g) override
            {
                g->SetColor(Color(200, 60, 30));
                g->FillRect(0, 0, mWidth, mHeight);
            }
        } backdrop;
        backdrop.Resize(0, 0, 320, 240);
        backdrop.onUpdate = [&] {
            if (app.mUpdateCount >= 20)
                app.Shutdown();
        };
        backdrop.markDirtyOnUpdate = true;
        app.mWidgetManager->AddWidget(&backdrop);
        app.SetShowFPS(true);
        app.Run();
        app.TakeScreenshot();
        app.TakeScreenshot();
        app.mWidgetManager->RemoveWidget(&backdrop);

        const std::string folder = GetAppDataFolder() + "_screenshots/";
        EXPECT_EQ(folder.rfind(home.Path(), 0), 0u) << folder;
        EXPECT_TRUE(std::filesystem::exists(folder + "image2.png"));
        std::unique_ptr<ImageLib::Image> shot = ImageLib::LoadImageFile(folder + "image1.png", false);
        ASSERT_NE(shot, nullptr);
        ASSERT_EQ(shot->mWidth, 320);
        ASSERT_EQ(shot->mHeight, 240);
        // The overlay's black box ends 10 pixels from the right and bottom edges.
        const uint32_t* bits = shot->GetBits();
        EXPECT_EQ(bits[229 * 320 + 309], 0xFF000000u);
        EXPECT_EQ(bits[229 * 320 + 260], 0xFF000000u);
        // Right of it and below it: the screen.
        for (uint32_t screen : {bits[229 * 320 + 310], bits[230 * 320 + 309]}) {
            EXPECT_NEAR(int((screen >> 16) & 0xFF), 200, 2);
            EXPECT_NEAR(int((screen >> 8) & 0xFF), 60, 2);
            EXPECT_NEAR(int(screen & 0xFF), 30, 2);
        }
        int light = 0;
        for (int y = 200; y < 230; ++y)
            for (int x = 260; x < 310; ++x)
                light += (bits[y * 320 + x] & 0xFF) > 0x80;
        EXPECT_GT(light, 20); // the text "FPS: ..."
    }
}
