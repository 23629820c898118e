/*
 * Runs the game's whole start-up in-process against data written for each test. GameData writes
 * properties, manifests and PNG images, packs them with the archive build tool into game/main.pak,
 * and adds config.xml unless it was cleared. TestGame points the game at that folder with its own
 * environment, settings store and product name. Tests call Initialize, and some call Run, then
 * check screens, resource groups, settings, the cursor choice and command-line parsing. Death
 * tests remove or replace one packed file and expect exit status 1 with a matching message.
 */
#include "framework/resources/ResourceManager.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/GameApp.h"
#include "game/app/GlobalLookups.h"
#include "game/screens/CustomCursor.h"
#include "game/screens/GameStateManager.h"
#include "game/screens/MenuScreen.h"
#include "game/screens/TitleScreen.h"
#include "platform/system/DebugOutput.h"
#include "tests/framework/files/PakTestSupport.h"
#include "tests/support/XmlNesting.h"
#include "tests/support/RunProgram.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/ScopedSetting.h"
#include "tests/support/TempDir.h"
#include "tools/imagefiles/ImageFixtures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <unistd.h>


namespace {

// Runs the archive tool on folder without its output and returns its exit status; Pack requires 0.
int RunPakBuild(const std::string& folder, const std::string& archive)
{
    return TestSupport::RunQuietly({ZORVA_PAKBUILD, folder, archive});
}

// A width by height PNG in which every pixel has the one given 32-bit colour value.
std::string Png(int width, int height, uint32_t colour)
{
    return ImageFixtures::PngOfPixels(width, height, std::vector<uint32_t>(size_t(width) * height, colour));
}

std::string Manifest(const std::string& groups)
{
    return "<?xml version=\"1.0\"?>\n<ResourceManifest>" + groups + "</ResourceManifest>\n";
}

// A resource group whose images are found under images/ and take their ids without a prefix.
std::string Group(const std::string& id, const std::string& entries)
{
    return "<Resources id=\"" + id + "\"><SetDefaults path=\"images\" idprefix=\"\"/>" + entries + "</Resources>";
}

std::string ImageEntry(const std::string& id, const std::string& file)
{
    return "<Image id=\"" + id + "\" path=\"" + file + "\"/>";
}

// The game's files: loose ones beside the program and the rest packed into "main.pak".
// Tests change or remove entries before Pack().
struct GameData {
    TestSupport::TempDir dir;
    // Maps archive paths to file bytes. Pack writes each entry under packed/ and builds main.pak
    // from that tree, so tests edit this map before calling Pack.
    std::map<std::string, std::string> packed;
    // Written as game/config.xml unless cleared. Its sound = false is what makes mNoSound true in
    // the tests.
    std::string config = "<settings><bool name=\"sound\" val=\"false\"/></settings>";

    GameData()
    {
        // Names the language, labels, fonts and voice files. A copy naming only the first two
        // makes start-up die with the localization error.
        packed["properties/translation_00.xml"] =
            "<Properties>"
            "<String id=\"translation_file_language\">properties\\english.xml</String>"
            "<String id=\"translation_file_labels\">properties\\labels.xml</String>"
            "<String id=\"translation_file_fonts\">properties\\fonts.xml</String>"
            "<String id=\"translation_file_voice\">properties\\voice.xml</String>"
            "</Properties>";
        packed["properties/english.xml"] = "<Properties><String id=\"window_game_title\">Quenmoor Test</String>"
                                           "<String id=\"label_loading\">Loading...</String></Properties>";
        packed["properties/gamesets.xml"] = "<Properties><Integer id=\"set_game_type_moves\">10</Integer></Properties>";
        packed["properties/resources.xml"] =
            Manifest(Group("General", ImageEntry("CURSOR_POINTER", "pointer.png")) +
                     Group("Common", ImageEntry("IMAGE_MENU_BACKGROUND", "menu.png") + ImageEntry("IMAGE_COMMON_2", "a.png")));
        // The group behind the title screen: its images are loaded before the title screen shows,
        // and they are released with it.
        packed["properties/loading.xml"] = Manifest(Group(
            "Loading", ImageEntry("IMAGE_LOAD_TALVENOR", "maker.png") + ImageEntry("IMAGE_LOAD_QUENMOOR", "title.png") +
                           ImageEntry("IMAGE_LOAD_LINE_BACK", "back.png") + ImageEntry("IMAGE_LOAD_LINE_FORE", "fore.png")));
        packed["properties/bricks.xml"] = Manifest(Group("Bricks", ImageEntry("BRICK_ONE", "a.png")));
        packed["properties/room.xml"] = Manifest(Group("Room", ImageEntry("ROOM_ONE", "a.png")));
        packed["properties/town.xml"] = Manifest(Group("Town", ImageEntry("TOWN_ONE", "a.png")));
        packed["properties/fonts.xml"] = Manifest(Group("Fonts", ""));
        packed["properties/labels.xml"] = Manifest(Group("Labels", ImageEntry("IMAGE_LABEL_ONE", "a.png")));
        packed["properties/sounds.xml"] = Manifest(Group("Sounds", ""));
        packed["properties/voice.xml"] = Manifest(Group("Sounds", ""));
        packed["properties/music.xml"] = "<Music/>";
        packed["images/pointer.png"] = Png(8, 8, 0xFFFFFFFF);
        packed["images/menu.png"] = Png(800, 600, 0xFF336699);
        packed["images/a.png"] = Png(4, 4, 0xFF00FF00);
        packed["images/maker.png"] = Png(64, 32, 0xFFFFFFFF);
        packed["images/title.png"] = Png(800, 600, 0xFF202020);
        packed["images/back.png"] = Png(300, 20, 0xFF404040);
        packed["images/fore.png"] = Png(300, 20, 0xFFE0C040);
    }

    void Pack()
    {
        // Removes the earlier tree so that entries erased from packed do not survive into a later
        // archive.
        std::filesystem::remove_all(dir.File("packed"));
        for (const auto& [name, bytes] : packed) {
            std::filesystem::create_directories(std::filesystem::path(dir.File("packed/" + name)).parent_path());
            dir.WriteFile("packed/" + name, bytes);
        }
        std::filesystem::create_directories(dir.File("game"));
        ASSERT_EQ(RunPakBuild(dir.File("packed"), dir.File("game/main.pak")), 0);
        if (!config.empty())
            dir.WriteFile("game/config.xml", config);
    }
};

// Combined with the process id, this gives each TestGame in the process a different product name.
int gInstance = 0;

// The game with its folders, settings store and single-instance name of its own, started
// windowed in the test's game folder.
class TestGame : public GameApp {
public:
    TestSupport::TempDir home;
    TestSupport::ScopedEnvironment env;
    // Captured at construction so the destructor can restore the process's working folder after
    // the game has run.
    std::string previousFolder = std::filesystem::current_path().string();
    bool shutdownOnMenu = true;
    // Ticks counted while the menu is the current state; the run ends at 40.
    int ticksOnMenu = 0;

    explicit TestGame(const std::string& gameFolder)
    {
        // Points the XDG data, config and runtime folders into home, so the game's files stay
        // inside the test's temporary folder.
        env.Set("XDG_DATA_HOME", home.File("data"));
        env.Set("XDG_CONFIG_HOME", home.File("config"));
        env.Set("XDG_RUNTIME_DIR", home.Path());
        SetSettingsFile(home.File("registry.dat"));
        mWorkingFolder = gameFolder;
        mProductName = "QuenmoorStartupTest" + std::to_string(::getpid()) + "_" + std::to_string(++gInstance);
    }
    ~TestGame() override { std::filesystem::current_path(previousFolder); }
    void LoadSettings() override
    {
        GameApp::LoadSettings();
        // Set after the base has read the settings, so no setting can turn windowed mode off.
        mWindowed = true;
    }
    void TickUpdate() override
    {
        GameApp::TickUpdate();
        // There is nothing to count until the state manager exists and has a current state.
        if (mStateManager == nullptr || mStateManager->GetCurrentState() == nullptr)
            return;
        // A few ticks into the first screen (its fade-in running), the run ends.
        if (dynamic_cast<MenuScreen*>(mStateManager->GetCurrentState()) != nullptr && ++ticksOnMenu == 40
            && shutdownOnMenu)
            Shutdown();
    }
};

// The death tests' child runs this. Reaching exit(0) means Initialize returned, so only a fatal
// start-up failure gives status 1.
void StartGame(const std::string& folder)
{
    TestGame game(folder);
    game.Initialize();
    std::exit(0);
}

} // namespace

// The whole start on the headless drivers: settings, archives, translation, manifests and
// the first groups, the title screen while the loading thread loads the rest, then the
// menu screen after the title screen, and an orderly end.
TEST(StartupTest, HeadlessStartReachesTheFirstScreenAndEndsCleanly)
{
    GameData data;
    data.Pack(); // no "other.pak" and no "voice.pak": both may be missing
    TestGame game(data.dir.File("game"));
    game.Initialize();
    ASSERT_NE(game.mTitleScreen, nullptr);
    EXPECT_TRUE(game.mWidgetManager->HasWidget(game.mTitleScreen));
    EXPECT_TRUE(game.mNoSound);
    EXPECT_EQ(game.mTitle, "Quenmoor Test v.1.10");
    EXPECT_EQ(game.mLoadingTotal, 6); // Labels, Bricks, Room, Town, Fonts (none), Common
    EXPECT_TRUE(game.mResourceManager->IsGroupLoaded("Loading"));
    EXPECT_FALSE(game.mResourceManager->IsGroupLoaded("Common"));
    EXPECT_TRUE(game.GetBoolean("voice_current", false));

    // Run returns after the menu has been current for 40 ticks and TickUpdate has called Shutdown.
    game.Run();
    EXPECT_EQ(game.mExitStatus, 0);
    EXPECT_EQ(game.mLoadingDone, 6);
    EXPECT_EQ(game.mTitleScreen, nullptr);
    ASSERT_NE(game.mStateManager, nullptr);
    EXPECT_NE(dynamic_cast<MenuScreen*>(game.mStateManager->GetCurrentState()), nullptr);
    EXPECT_FALSE(game.mResourceManager->IsGroupLoaded("Loading")); // released with the title
    // The image belongs to the Common group, which was not loaded after Initialize, so finding it
    // shows the loading thread finished.
    EXPECT_NE(GetImageById("IMAGE_MENU_BACKGROUND"), nullptr); // loaded by the loading thread
    // The game cursor was chosen and remembered.
    ASSERT_NE(CustomCursor::PeekInstance(), nullptr);
    EXPECT_NE(CustomCursor::PeekInstance()->mCursor, nullptr);
    bool stored = false;
    // Reads back the choice the game wrote to the test's own registry file.
    EXPECT_TRUE(game.RegistryReadBoolean("custom_cursor", stored));
    EXPECT_TRUE(stored);
}

TEST(StartupTest, MissingSettingsFileLeavesTheDefaults)
{
    GameData data;
    data.config.clear(); // no "config.xml": sound stays on by default
    data.Pack();
    TestGame game(data.dir.File("game"));
    game.Initialize();
    EXPECT_FALSE(game.mNoSound);
    // Without a settings file, language_id is never set and the caller's default comes back.
    EXPECT_EQ(game.GetInteger("language_id", -1), -1);
}

// A settings file nested deep enough to overflow the XML library's stack is refused unread:
// the start goes on with every default, as for a broken file, and a debug line names it.
TEST(StartupTest, DeeplyNestedSettingsFileLeavesTheDefaults)
{
    GameData data;
    // 60000 nested <n> elements inside the root. The expected message reports the 256-deep limit
    // at row 256.
    data.config = "<settings><bool name=\"sound\" val=\"false\"/>" + TestSupport::NestedXml(60000, "<n>") + "</settings>";
    data.Pack();
    std::string debug;
    // Swap installs a sink that appends every debug line to debug for the search below.
    auto sink = TestSupport::ScopedSetting::Swap(Platform::SetDebugSink, [&](const std::string& t) { debug += t; });
    TestGame game(data.dir.File("game"));
    game.Initialize();
    EXPECT_FALSE(game.mNoSound); // the file's "sound" was not read
    EXPECT_NE(game.mTitleScreen, nullptr);
    EXPECT_NE(debug.find("config.xml: elements nested deeper than 256 (row 256)\r\n"), std::string::npos) << debug;
}

TEST(StartupTest, MissingTranslationFallsBackToNumberZero)
{
    GameData data;
    // Only translation_00.xml is packed, so language 3 has no file and the start falls back to
    // number 0.
    data.config = "<settings><bool name=\"sound\" val=\"false\"/><int name=\"language_id\" val=\"3\"/></settings>";
    data.Pack();
    TestGame game(data.dir.File("game"));
    game.Initialize();
    EXPECT_EQ(game.GetString("translation_file_language", ""), "properties\\english.xml");
    EXPECT_EQ(game.GetStringById("label_loading"), "Loading...");
}

TEST(StartupTest, RegistryCursorChoiceWinsOverTheSettingsFile)
{
    GameData data;
    data.Pack();
    TestGame game(data.dir.File("game"));
    // Written before Initialize, this stored false outweighs the settings file, and the cursor
    // instance ends up holding no cursor.
    game.RegistryWriteBoolean("custom_cursor", false);
    game.Initialize();
    game.Run();
    ASSERT_NE(CustomCursor::PeekInstance(), nullptr);
    EXPECT_EQ(CustomCursor::PeekInstance()->mCursor, nullptr);
}

TEST(StartupTest, CommandLineStartLevel)
{
    GameData data;
    data.Pack();
    // Only a value of the form levelN is stored, with leading zeros dropped. A bare number or
    // another key leaves set_start_level unset.
    struct Case {
        std::vector<const char*> args;
        int expected;
    } cases[] = {
        {{"quenmoor", "set_start_level=level012"}, 12},
        {{"quenmoor", "set_start_level=level7"}, 7},
        {{"quenmoor", "set_start_level=7"}, -1},
        {{"quenmoor", "other=level5"}, -1},
    };
    for (const Case& c : cases) {
        TestGame game(data.dir.File("game"));
        game.SetArguments(int(c.args.size()), c.args.data());
        game.ParseCommandLine();
        EXPECT_EQ(game.GetInteger("set_start_level", -1), c.expected) << c.args[1];
    }
}

// The framework's switches reach the framework: a game can record and replay demos.
TEST(StartupTest, CommandLineFrameworkSwitches)
{
    GameData data;
    data.Pack();
    struct Case {
        const char* arg;
        bool recording;
        bool playing;
    } cases[] = {
        {"-record", true, false},
        {"-play", false, true},
        {"set_start_level=level3", false, false},
    };
    for (const Case& c : cases) {
        TestGame game(data.dir.File("game"));
        const char* args[] = {"quenmoor", c.arg, "-demofile=/tmp/some.dmo"};
        game.SetArguments(3, args);
        // The first pass, with mFrameworkSwitchPass set, lets the framework read -record, -play
        // and -demofile. The second pass is the game's own and must not undo them.
        game.mFrameworkSwitchPass = true;
        game.ParseCommandLine();
        game.mFrameworkSwitchPass = false;
        game.ParseCommandLine();
        EXPECT_EQ(game.mDemoRecording, c.recording) << c.arg;
        EXPECT_EQ(game.mDemoPlaying, c.playing) << c.arg;
        EXPECT_EQ(game.mDemoFileName, "/tmp/some.dmo") << c.arg;
    }
}

// Every fatal start-up failure shows its message and ends the process with status 1.
class StartupDeathTest : public ::testing::TestWithParam<std::tuple<const char*, const char*, const char*>> {};

TEST_P(StartupDeathTest, FailsWithItsMessageAndStatus)
{
    // The threadsafe style runs the child in a freshly started copy of the test program, so no
    // threads of the parent are carried into it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto& [file, replacement, message] = GetParam();
    GameData data;
    // nullptr removes the file from the archive; otherwise its content is replaced.
    if (replacement == nullptr)
        data.packed.erase(file);
    else
        data.packed[file] = replacement;
    data.Pack();
    EXPECT_EXIT(StartGame(data.dir.File("game")), ::testing::ExitedWithCode(1), message);
}

// Each tuple gives an archive path, replacement content or nullptr to remove the file, and a
// regular expression that the child's stderr must match.
INSTANTIATE_TEST_SUITE_P(
    Failures, StartupDeathTest,
    ::testing::Values(
        std::make_tuple("properties/translation_00.xml",
                        "<Properties><String id=\"translation_file_language\">properties\\english.xml</String>"
                        "<String id=\"translation_file_labels\">properties\\labels.xml</String></Properties>",
                        "Error while loading localization!"),
        std::make_tuple("properties/translation_00.xml", nullptr, "Unable to open properties file"),
        std::make_tuple("properties/gamesets.xml", nullptr, "Unable to open properties file properties.gamesets.xml"),
        std::make_tuple("properties/resources.xml", nullptr, "Resource file not found"),
        std::make_tuple("properties/town.xml", nullptr, "Resource file not found"),
        std::make_tuple("images/back.png", nullptr, "back.png"),
        std::make_tuple("images/pointer.png", nullptr, "pointer.png")));

// A group that fails on the loading thread: its error is shown by the main thread, the run
// ends and the program's status says it failed.
TEST(StartupTest, LoadingThreadFailureEndsTheRunWithItsError)
{
    GameData data;
    // Room's image names a file that is not packed. The failure therefore happens on the loading
    // thread after the title screen is already up.
    data.packed["properties/room.xml"] = Manifest(Group("Room", ImageEntry("ROOM_ONE", "lost_room.png")));
    data.Pack();
    TestGame game(data.dir.File("game"));
    game.Initialize();
    game.Run();
    // The error is kept for the main thread, which ends the run with status 1.
    EXPECT_TRUE(game.LoadingFailed());
    EXPECT_NE(game.LoadingError().find("lost_room.png"), std::string::npos) << game.LoadingError();
    EXPECT_EQ(game.mExitStatus, 1);
    EXPECT_NE(game.mTitleScreen, nullptr); // the screens never started
}
