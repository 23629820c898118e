/*
 * These tests check how the framework loads and saves its settings in a registry-style store file
 * kept in each app's temporary folder. Each test sets mRegistryKey before LoadSettings or
 * SaveSettings. The Stored helper then opens that file directly to see what actually reached disk.
 * Round trips use a second TestApp pointed at the first one's file, so the second app loads
 * exactly what the first one saved.
 */
#include "tests/framework/app/TestApp.h"

#include "platform/files/RegistryStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

using namespace AppTest;
using namespace Zorva;

namespace {

constexpr const char* kKey = "Talvenor Studio\\Quenmoor";
// The store keeps application values under "SOFTWARE\\" followed by the app's key, so every check
// of the default section goes through this full path.
const std::string kAppKey = std::string("SOFTWARE\\") + kKey;

// Opens a fresh store on the settings file at each call, so it reflects what is on disk at that
// moment. It gives nullopt when the value is absent, as the check against the old section in
// RegistryKeyPropertySelectsTheSection relies on.
std::optional<uint32_t> Stored(TestApp& app, const std::string& name, const std::string& key = kAppKey)
{
    Platform::RegistryStore store(app.folder.File("registry.dat"));
    return store.ReadInteger(key, name);
}

} // namespace

// Volumes and sensitivity are kept as integer hundredths. For example, 85 loads as 0.85 and 150
// loads as 1.5, so values above 100 pass through unclamped.
TEST(SettingsTest, VolumesAreStoredInHundredths)
{
    TestApp app;
    app.mRegistryKey = kKey;
    ASSERT_TRUE(app.RegistryWriteInteger("MusicVolume", 85));
    ASSERT_TRUE(app.RegistryWriteInteger("SfxVolume", 150)); // not clamped
    ASSERT_TRUE(app.RegistryWriteInteger("MouseSensitivity", 150));
    app.LoadSettings();
    EXPECT_DOUBLE_EQ(app.mMusicVolume, 0.85);
    EXPECT_DOUBLE_EQ(app.mSfxVolume, 1.5);
    EXPECT_FLOAT_EQ(app.mMouseSensitivity, 1.5f);
    // InProgress reads 1 between LoadSettings and SaveSettings and 0 once SaveSettings has run.
    EXPECT_EQ(Stored(app, "InProgress"), 1u);

    app.SaveSettings();
    EXPECT_EQ(Stored(app, "MusicVolume"), 85u); // 0.85 x 100 is 85.00000000000001
    EXPECT_EQ(Stored(app, "SfxVolume"), 150u);
    EXPECT_EQ(Stored(app, "MouseSensitivity"), 150u);
    EXPECT_EQ(Stored(app, "InProgress"), 0u);
}

TEST(SettingsTest, EveryFrameworkSettingRoundTrips)
{
    TestApp app;
    app.mRegistryKey = kKey;
    app.mWindowed = false;
    app.mPreferredX = -20;
    app.mPreferredY = 300;
    app.mCustomCursors = true;
    app.mWaitForVSync = true;
    app.SaveSettings();

    // The second app has its own temporary folder but is redirected to the first app's file, so
    // its values can only come from what the first app saved.
    TestApp second;
    second.SetSettingsFile(app.folder.File("registry.dat"));
    second.mRegistryKey = kKey;
    second.LoadSettings();
    EXPECT_FALSE(second.mWindowed);
    EXPECT_EQ(second.mPreferredX, -20);
    EXPECT_EQ(second.mPreferredY, 300);
    EXPECT_TRUE(second.mCustomCursors);
    EXPECT_TRUE(second.mWaitForVSync);
    EXPECT_EQ(second.mMuteCount, 0);
    EXPECT_TRUE(second.mSettingsLoaded);
}

// A run that ends muted by the user starts the next one muted; one muted only because it
// lost the focus does not.
TEST(SettingsTest, MutedRememberedOnlyForTheUsersOwnMute)
{
    struct Case { int userMutes, autoMutes; uint32_t stored; };
    // Each case gives the number of Mute(false) calls, the number of Mute(true) calls and the
    // expected stored Muted value. Case {1, 1, 1} shows that an extra automatic mute does not
    // erase a user mute. Case {2, 0, 1} shows the stored value stays 1 rather than counting mutes.
    for (const Case& c : {Case{1, 0, 1}, Case{0, 1, 0}, Case{1, 1, 1}, Case{0, 0, 0}, Case{2, 0, 1}}) {
        TestApp app;
        app.mRegistryKey = kKey;
        for (int i = 0; i < c.userMutes; ++i)
            app.Mute(false);
        for (int i = 0; i < c.autoMutes; ++i)
            app.Mute(true);
        app.SaveSettings();
        // The counts are streamed into the failure message so a failing loop iteration can be
        // identified.
        EXPECT_EQ(Stored(app, "Muted"), c.stored) << c.userMutes << " " << c.autoMutes;

        TestApp next;
        next.SetSettingsFile(app.folder.File("registry.dat"));
        next.mRegistryKey = kKey;
        next.LoadSettings();
        // The next run starts muted exactly when the stored value was 1.
        EXPECT_EQ(next.IsMuted(), c.stored == 1);
    }
}

// An empty registry key means no registry access at all, also by the "RegistryKey" string.
TEST(SettingsTest, EmptyRegistryKeyMeansNoRegistryAccess)
{
    // With byProperty false, no key is ever set. With byProperty true, a key is set and then
    // cleared through the "RegistryKey" string, which LoadSettings applies, as the empty
    // mRegistryKey after loading shows.
    for (bool byProperty : {false, true}) {
        TestApp app;
        if (byProperty) {
            app.mRegistryKey = kKey;
            app.SetString("RegistryKey", u"");
        }
        app.LoadSettings();
        EXPECT_TRUE(app.mSettingsLoaded);
        EXPECT_TRUE(app.mRegistryKey.empty());
        EXPECT_FALSE(app.RegistryWriteInteger("MusicVolume", 10));
        int value = 7;
        // A failed read leaves the output untouched, so value keeps its 7.
        EXPECT_FALSE(app.RegistryReadInteger("MusicVolume", value));
        EXPECT_EQ(value, 7);
        app.RegistryEraseValue("MusicVolume");
        app.SaveSettings();
        // No registry call creates the settings file while the key is empty, not even
        // SaveSettings.
        EXPECT_FALSE(std::filesystem::exists(app.folder.File("registry.dat")));
    }
}

// The "RegistryKey" property replaces mRegistryKey during LoadSettings. The saved default music
// volume of 85 hundredths then lands under "SOFTWARE\\Other\\Place", and the section named by kKey
// gets nothing.
TEST(SettingsTest, RegistryKeyPropertySelectsTheSection)
{
    TestApp app;
    app.mRegistryKey = kKey;
    app.SetString("RegistryKey", u"Other\\Place");
    app.LoadSettings();
    EXPECT_EQ(app.mRegistryKey, "Other\\Place");
    app.SaveSettings();
    EXPECT_EQ(Stored(app, "MusicVolume", "SOFTWARE\\Other\\Place"), 85u);
    EXPECT_FALSE(Stored(app, "MusicVolume").has_value());
}

// Everything before the last backslash of a value name becomes a sub-key appended to the app's
// key. For example, "x\\y\\z" is stored as value "z" under kAppKey + "\\x\\y". A name without a
// backslash stays in the app's key itself.
TEST(SettingsTest, ValueNamesMayCarryASubKey)
{
    TestApp app;
    app.mRegistryKey = kKey;
    ASSERT_TRUE(app.RegistryWriteInteger("Test3D\\RuntimeError", 3));
    ASSERT_TRUE(app.RegistryWriteInteger("x\\y\\z", 4));
    ASSERT_TRUE(app.RegistryWriteInteger("plain", 5));
    EXPECT_EQ(Stored(app, "RuntimeError", kAppKey + "\\Test3D"), 3u);
    EXPECT_EQ(Stored(app, "z", kAppKey + "\\x\\y"), 4u);
    EXPECT_EQ(Stored(app, "plain"), 5u);
    int value = 0;
    EXPECT_TRUE(app.RegistryReadInteger("x\\y\\z", value));
    EXPECT_EQ(value, 4);
    app.RegistryEraseValue("x\\y\\z");
    EXPECT_FALSE(app.RegistryReadInteger("x\\y\\z", value));
}

// A string stored under an integer setting is ignored by LoadSettings and by RegistryReadBoolean,
// so both keep their prior values.
TEST(SettingsTest, ValuesOfAnotherTypeAreNotRead)
{
    TestApp app;
    app.mRegistryKey = kKey;
    ASSERT_TRUE(app.RegistryWriteString("MusicVolume", "85"));
    app.LoadSettings();
    EXPECT_DOUBLE_EQ(app.mMusicVolume, 0.85); // the default stays
    bool flag = true;
    EXPECT_FALSE(app.RegistryReadBoolean("MusicVolume", flag));
    EXPECT_TRUE(flag);

    // size is in/out: the buffer capacity on entry and the value's byte count on return.
    uint32_t type = 0, size = 2;
    uint8_t small[2];
    EXPECT_FALSE(app.RegistryRead("MusicVolume", type, small, size)); // does not fit
    // A read into a buffer that is too small fails but still reports the needed size: 3 bytes for
    // "85" plus its terminating zero.
    EXPECT_EQ(size, 3u);
    uint8_t bytes[8];
    size = sizeof(bytes);
    ASSERT_TRUE(app.RegistryRead("MusicVolume", type, bytes, size));
    EXPECT_EQ(type, REG_SZ);
    // The raw bytes of a REG_SZ value include the terminating zero.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), size), std::string("85\0", 3));
}

// A write reports whether the value was written, not whether the key could be opened.
TEST(SettingsTest, FailedWritesReportFailure)
{
    TestApp app;
    app.mRegistryKey = kKey;
    // A plain file named "not-a-folder" makes a settings path below it impossible to create, so
    // the write must fail.
    app.folder.WriteFile("not-a-folder", "x");
    app.SetSettingsFile(app.folder.File("not-a-folder/registry.dat"));
    EXPECT_FALSE(app.RegistryWriteInteger("MusicVolume", 1));
    // A value the store refuses: an integer must be 4 bytes.
    app.SetSettingsFile(app.folder.File("registry.dat"));
    const uint8_t two[2] = {1, 2};
    // A REG_DWORD value of 2 bytes is refused, while the integer write on the next line succeeds
    // on the same file and name.
    EXPECT_FALSE(app.RegistryWrite("MusicVolume", REG_DWORD, two, 2));
    EXPECT_TRUE(app.RegistryWriteInteger("MusicVolume", 1));
}

// GetString gives the framework's own default string for ids it knows, and the caller's default
// only for unknown ids. GetStringById gives an empty string for unknown ids.
TEST(SettingsTest, PropertyMapsGiveDefaultsForUnknownIds)
{
    TestApp app;
    EXPECT_EQ(app.GetString("DIALOG_BUTTON_OK", "x"), "OK"); // a default string of the framework
    EXPECT_EQ(app.GetString("MISSING", "fallback"), "fallback");
    EXPECT_EQ(app.GetStringById("MISSING"), "");
    app.SetString("WIDE", u"caf\u00e9");
    // The wide character U+00E9 comes back as the single byte 0xE9.
    EXPECT_EQ(app.GetString("WIDE", ""), "caf\xE9");
    EXPECT_TRUE(app.GetBoolean("b", true));
    app.SetBoolean("b", false);
    EXPECT_FALSE(app.GetBoolean("b", true));
    EXPECT_EQ(app.GetInteger("i", 4), 4);
    app.SetInteger("i", -3);
    // A later set replaces an earlier one, so -3 is never read.
    app.SetInteger("i", 9);
    EXPECT_EQ(app.GetInteger("i", 4), 9);
    EXPECT_DOUBLE_EQ(app.GetDouble("d", 0.5), 0.5);
    app.SetDouble("d", 2.25);
    EXPECT_DOUBLE_EQ(app.GetDouble("d", 0.5), 2.25);
    EXPECT_EQ(app.GetInteger("I", 1), 1); // ids compare exactly
}

// A stored choice of hardware acceleration that this display cannot honour falls back to
// drawing in software without a message, and the change is remembered for the exit.
TEST(SettingsTest, Stored3DChoiceFallsBackToSoftware)
{
    // The folder lives outside the block so the file outlives the app. The block ends the app's
    // life before the store is read directly. HeadlessApp adds nothing to ZorvaAppBase, so none of
    // TestApp's overrides apply during Initialize.
    TestSupport::TempDir folder;
    {
        struct HeadlessApp : ZorvaAppBase {};
        HeadlessApp app;
        // Appending the process id gives each test process its own product name.
        app.mProductName = "ZorvaSettings3D" + std::to_string(::getpid());
        app.mRegistryKey = kKey;
        app.mWidth = 320;
        app.mHeight = 240;
        app.SetSettingsFile(folder.File("registry.dat"));
        // Hardware acceleration is requested before Initialize reads the settings.
        ASSERT_TRUE(app.RegistryWriteInteger("Is3D", 1));
        app.Initialize();
        EXPECT_TRUE(app.mTest3D);
        EXPECT_FALSE(app.Is3DAccelerated());
        // The run tried 3D (mTest3D), ended without acceleration, and flags the switch it made.
        EXPECT_TRUE(app.mSwitched3DThisRun);
        ASSERT_NE(app.mWidgetManager->mImage, nullptr);
        // The window's update timer runs after the fallback too.
        EXPECT_TRUE(app.Events().HasTimer(app.mMainWindow->Id(), ZorvaAppBase::kTimerId));
    }
    // The stored value follows what the run ended with.
    Platform::RegistryStore store(folder.File("registry.dat"));
    // After the app is gone, the stored Is3D value is 0, matching the software drawing the run
    // ended with.
    EXPECT_EQ(store.ReadInteger(kAppKey, "Is3D"), 0u);
}
