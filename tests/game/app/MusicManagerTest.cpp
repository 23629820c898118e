/*
 * Runs the music manager over a subclass of the real music back end that writes down each load and
 * fade, playing on a fake audio device under a fake clock. The fixture makes a temporary game
 * folder the working directory and fills it with five two-second tracks and a track list. It then
 * hands the recording interface to the test application and undoes the folder and device changes
 * when the test ends. Tests call the free music functions, advance time with TickUpdate, and check
 * the recorded calls and each track's volume. The manager is a singleton that reads the list on
 * its first GetInstance.
 */
#include "game/app/MusicManager.h"

#include "framework/audio/BassMusicInterface.h"
#include "framework/audio/DSoundManager.h"
#include "framework/resources/ResourceManager.h"
#include "platform/audio/FakeAudioDevice.h"
#include "tests/framework/app/TestApp.h"
#include "tests/support/XmlNesting.h"
#include "tests/support/SoundFixtures.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

using namespace Zorva;
using namespace TestSupport;

namespace {

// The real music back end on the fake output, with every call the game makes written down.
class RecordingMusic : public BassMusicInterface {
public:
    // One text entry per overridden call, in call order; TakeCalls hands them over and empties the
    // list.
    std::vector<std::string> calls;
    RecordingMusic() : BassMusicInterface(&TestSupport::kSoundWindow) {}
    // The entry is written before the base load runs, so a file that fails to load still shows up,
    // as "load 2 music\missing.wav" does in the test of incomplete lists.
    bool LoadMusic(int id, const std::string& file) override
    {
        calls.push_back("load " + std::to_string(id) + " " + file);
        return BassMusicInterface::LoadMusic(id, file);
    }
    void FadeIn(int id, int offset, double speed, bool noLoop) override
    {
        // The offset goes into FormatCall's flag position, so an offset of -1 reads as "in 0 -1
        // ...".
        calls.push_back(FormatCall("in", id, offset, speed, noLoop));
        BassMusicInterface::FadeIn(id, offset, speed, noLoop);
    }
    void FadeOut(int id, bool stop, double speed) override
    {
        // The stop flag is written as 1 or 0 in the same position that FadeIn uses for the offset.
        calls.push_back(FormatCall("out", id, stop ? 1 : 0, speed, false));
        BassMusicInterface::FadeOut(id, stop, speed);
    }
    // Speeds are printed with three decimals, so a float of 0.01 compares as "0.010". For example
    // ("out", 0, 1, 0.01, false) gives "out 0 1 0.010", and noLoop adds " noloop" at the end.
    static std::string FormatCall(const char* what, int id, int flag, double speed, bool noLoop)
    {
        char text[80];
        std::snprintf(text, sizeof text, "%s %d %d %.3f%s", what, id, flag, speed, noLoop ? " noloop" : "");
        return text;
    }
    // Returns -1.0 for an id with no music info, which keeps a track that never loaded apart from
    // one that is merely silent.
    double Volume(int id) const
    {
        const MusicInfo* info = GetMusicInfo(id);
        return info != nullptr ? info->volume : -1.0;
    }
};

// Message boxes are recorded as "caption|text" and answered with 1, so error reports can be
// checked without any window.
class MusicApp : public AppTest::TestApp {
public:
    std::vector<std::string> boxes;
    int ShowMessageBox(const std::string& text, const std::string& caption, uint32_t) override
    {
        boxes.push_back(caption + "|" + text);
        return 1;
    }
};

class MusicManagerTest : public ::testing::Test {
protected:
    // Members are built in declaration order, so the fake device is installed before the
    // application and the music interface exist, and the device it replaces is kept for the
    // destructor.
    std::shared_ptr<Platform::FakeAudioDevice> device = std::make_shared<Platform::FakeAudioDevice>();
    std::shared_ptr<Platform::AudioDevice> previousDevice = Platform::SetAudioDeviceOverride(device);
    AppTest::FakeClockScope clock;
    TempDir game;
    // Taken before the constructor body changes the working directory, so the destructor can go
    // back to it.
    std::filesystem::path previousFolder = std::filesystem::current_path();
    MusicApp app;
    // Created bare because the application takes ownership at the assignment below; the fixture
    // keeps the pointer only to read calls and volumes.
    RecordingMusic* music = new RecordingMusic();

    MusicManagerTest()
    {
        app.mMusicInterface = music; // the application deletes it
        // The track list names files relative to the working directory, such as "music\menu.wav",
        // so they resolve inside the temporary folder.
        std::filesystem::current_path(game.Path());
        std::filesystem::create_directories("music");
        std::filesystem::create_directories("properties");
        // Each track two seconds of its own steady level.
        const char* names[] = {"menu", "room", "level1", "level2", "level3"};
        // Track i holds a constant sample of 1000*(i+1): 88200 mono samples at 44100 Hz make two
        // seconds each.
        for (int i = 0; i < 5; ++i)
            game.WriteFile(std::string("music/") + names[i] + ".wav",
                           Wav16(1, 44100, std::vector<int16_t>(88200, int16_t(1000 * (i + 1)))));
        // Read in list order, this maps menu to id 0, room to 1 and the three level tracks to 2, 3
        // and 4, as the first test shows.
        WriteTrackList("<menu_track file=\"music\\menu.wav\"/><room_track file=\"music\\room.wav\"/>"
                       "<level_track1 file=\"music\\level1.wav\"/><level_track2 file=\"music\\level2.wav\"/>"
                       "<level_track3 file=\"music\\level3.wav\"/>");
    }
    ~MusicManagerTest() override
    {
        // Dropping the singleton makes the next test read its own list again. The reload error
        // display is cleared because one test installs a callback that writes to a static vector.
        MusicManager::DeleteInstance();
        SetReloadErrorDisplay(nullptr);
        std::filesystem::current_path(previousFolder);
        Platform::SetAudioDeviceOverride(previousDevice);
    }
    void WriteTrackList(const std::string& tracks)
    {
        game.WriteFile("properties/music.xml", "<?xml version=\"1.0\"?>\n<Music>" + tracks + "</Music>\n");
    }
    // Each TickUpdate is one update step. At a fade speed of 0.010 the volume moves 0.01 per step,
    // so 100 steps take a track from silent to full.
    void Ticks(int count)
    {
        for (int i = 0; i < count; ++i)
            app.TickUpdate();
    }
    std::vector<std::string> TakeCalls() { return std::exchange(music->calls, {}); }
};

} // namespace

TEST_F(MusicManagerTest, TheListLoadsEveryTrackUnderItsId)
{
    // The first GetInstance loads every listed track, and nothing plays yet, so the current track
    // stays -1.
    MusicManager::GetInstance();
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"load 0 music\\menu.wav", "load 1 music\\room.wav",
                                                      "load 2 music\\level1.wav", "load 3 music\\level2.wav",
                                                      "load 4 music\\level3.wav"}));
    for (int id = 0; id < 5; ++id)
        EXPECT_NE(music->GetMusicInfo(id), nullptr) << id;
    EXPECT_EQ(MusicManager::GetInstance()->GetCurrentTrack(), -1);
    EXPECT_TRUE(app.boxes.empty());
}

TEST_F(MusicManagerTest, ScreensAndLevelsChooseTheirTracks)
{
    // The cases show level 0 using the room track, and levels cycling through ids 2, 3, 4 with
    // period three. For example level 8 gives 2 + (8-1)%3 = 3 and level 9 gives 4.
    const struct {
        const char* call;
        int level;
        int track;
    } cases[] = {{"menu", 0, 0}, {"room", 0, 1}, {"level", 1, 2}, {"level", 2, 3}, {"level", 3, 4},
                 {"level", 4, 2}, {"level", 8, 3}, {"level", 9, 4},  {"level", 0, 1}};
    for (const auto& c : cases) {
        if (std::string(c.call) == "menu")
            PlayMenuMusic();
        else if (std::string(c.call) == "room")
            PlayRoomMusic();
        else
            PlayLevelMusic(c.level);
        EXPECT_EQ(MusicManager::GetInstance()->GetCurrentTrack(), c.track) << c.call << " " << c.level;
    }
}

TEST_F(MusicManagerTest, ASwitchFadesTheOldTrackOutAndTheNewOneInOverOneSecond)
{
    PlayMenuMusic();
    TakeCalls();
    Ticks(100);
    EXPECT_NEAR(music->Volume(0), 1.0, 1e-6);
    EXPECT_TRUE(music->IsPlaying(0));
    // The volume reaches 1.0 at step 100, and the fade only ends at the step after that.
    Ticks(1); // the step that passes the top ends the fade

    PlayLevelMusic(1);
    // The old track is faded with stop set, and the new one starts at offset 0, both at 0.010 per
    // step.
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"out 0 1 0.010", "in 2 0 0.010"}));
    Ticks(50);
    EXPECT_NEAR(music->Volume(0), 0.5, 1e-4);
    EXPECT_NEAR(music->Volume(2), 0.5, 1e-4);
    Ticks(50);
    EXPECT_NEAR(music->Volume(0), 0.0, 1e-6);
    EXPECT_NEAR(music->Volume(2), 1.0, 1e-6);
    Ticks(1);
    // At step 100 track 0 is silent, and it stops one step later.
    EXPECT_FALSE(music->IsPlaying(0)); // stopped once silent
    EXPECT_TRUE(music->IsPlaying(2));

    // Level 4 after level 3: track 4 out, track 2 in again from its beginning.
    PlayLevelMusic(3);
    Ticks(101);
    TakeCalls();
    PlayLevelMusic(4);
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"out 4 1 0.010", "in 2 0 0.010"}));
}

TEST_F(MusicManagerTest, ATrackCalledBackMidFadeRisesFromWhereItsVolumeStands)
{
    PlayMenuMusic();
    Ticks(101);
    PlayRoomMusic();
    // 30 steps at 0.01 per step move the volumes 0.3 each way.
    Ticks(30); // the menu track down to 0.7, the room track up to 0.3
    PlayMenuMusic();
    EXPECT_NEAR(music->Volume(0), 0.7, 1e-4);
    Ticks(10);
    // From 0.7, ten steps of 0.01 give 0.8, and twenty more give 1.0.
    EXPECT_NEAR(music->Volume(0), 0.8, 1e-4); // rising again, not from silence
    EXPECT_NEAR(music->Volume(1), 0.2, 1e-4); // and the room track on its way out
    Ticks(20);
    EXPECT_NEAR(music->Volume(0), 1.0, 1e-4);
    Ticks(1);
    EXPECT_FALSE(music->IsPlaying(1));
}

TEST_F(MusicManagerTest, TheSameTrackTwiceIsNotDisturbed)
{
    PlayMenuMusic();
    Ticks(30);
    TakeCalls();
    // Asking again for the current track records no call at all, so after 30 + 10 steps the
    // fade-in stands at 0.4.
    PlayMenuMusic();
    EXPECT_TRUE(TakeCalls().empty());
    Ticks(10);
    EXPECT_NEAR(music->Volume(0), 0.4, 1e-4); // the fade-in carried on
}

TEST_F(MusicManagerTest, SceneFadesKeepTheTrackPlayingOrRestartIt)
{
    PlayMenuMusic();
    Ticks(100);
    TakeCalls();

    // At 0.005 per step, 100 steps halve the volume and 200 reach silence. The recorded stop flag
    // of 0 leaves the track playing.
    FadeOutMusic(0.005f);
    Ticks(100);
    EXPECT_NEAR(music->Volume(0), 0.5, 1e-4); // two seconds to silence
    Ticks(100);
    EXPECT_NEAR(music->Volume(0), 0.0, 1e-6);
    EXPECT_TRUE(music->IsPlaying(0)); // silent but playing

    FadeInMusic(0.01f, true);
    FadeInMusic(0.005f, false);
    // The fade-in with true is recorded with offset -1 and the one with false with offset 0.
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"out 0 0 0.005", "in 0 -1 0.010", "in 0 0 0.005"}));
    EXPECT_EQ(MusicManager::GetInstance()->GetCurrentTrack(), 0); // fades never change it
}

TEST_F(MusicManagerTest, EntriesWithoutAFileAreLeftOutAndTheirTracksStaySilent)
{
    // Only the first menu_track entry is loaded. The room entry without a file is dropped, while
    // missing.wav is still tried under id 2. No third level entry is given.
    WriteTrackList("<menu_track file=\"music\\menu.wav\"/><menu_track file=\"music\\room.wav\"/>"
                   "<room_track/><level_track1 file=\"music\\missing.wav\"/><level_track2 file=\"music\\level2.wav\"/>");
    MusicManager::GetInstance();
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"load 0 music\\menu.wav", "load 2 music\\missing.wav",
                                                      "load 3 music\\level2.wav"}));
    PlayLevelMusic(2);
    Ticks(102);
    EXPECT_TRUE(music->IsPlaying(3));
    // The current track becomes 4 even though nothing loaded under that id, and track 3 fades out
    // to a stop.
    PlayLevelMusic(3); // no third level track: the second fades out and nothing follows
    Ticks(102);
    EXPECT_FALSE(music->IsPlaying(3));
    EXPECT_EQ(music->GetMusicInfo(4), nullptr);
    EXPECT_EQ(MusicManager::GetInstance()->GetCurrentTrack(), 4);
    // The room track has no entry and level 1's file failed to load, so neither call makes any
    // sound.
    PlayRoomMusic();
    PlayLevelMusic(1);
    Ticks(100);
    for (int id = 0; id < 5; ++id)
        EXPECT_FALSE(music->IsPlaying(id)) << id;
}

TEST_F(MusicManagerTest, AnUnreadableListIsReportedAndTheGameGoesOnWithoutMusic)
{
    // The unclosed element makes parsing fail. The report has the caption "Error", and the
    // parser's message is quoted.
    game.WriteFile("properties/music.xml", "<Music><menu_track file=\"x\"></Music>");
    MusicManager::GetInstance();
    ASSERT_EQ(app.boxes.size(), 1u);
    EXPECT_EQ(app.boxes[0].rfind("Error|Couldn't open music.xml. Error returned:\n\"", 0), 0u) << app.boxes[0];
    EXPECT_EQ(app.boxes[0].back(), '"');
    EXPECT_TRUE(TakeCalls().empty());
    PlayMenuMusic(); // harmless
    Ticks(10);
    EXPECT_FALSE(music->IsPlaying(0));

    MusicManager::DeleteInstance();
    std::filesystem::remove("properties/music.xml");
    // A missing list is reported in the same way, as a second box.
    MusicManager::GetInstance();
    EXPECT_EQ(app.boxes.size(), 2u);

    // Nested deep enough to overflow the XML library's stack: refused unread, with the reason.
    MusicManager::DeleteInstance();
    // 60000 nested elements; the report says the parse stopped at the depth limit of 256.
    game.WriteFile("properties/music.xml", TestSupport::NestedXml(60000, "<Music>"));
    MusicManager::GetInstance();
    ASSERT_EQ(app.boxes.size(), 3u);
    EXPECT_EQ(app.boxes[2], "Error|Couldn't open music.xml. Error returned:\n\"elements nested deeper than 256 (row 257)\"");
}

TEST_F(MusicManagerTest, ReloadingTheSoundsTakesChangedFilesAndReportsFailures)
{
    // Ownership passes to the application at the next line. ReloadSounds parses the manifest again
    // and reloads the "Sounds" group.
    auto* sounds = new DSoundManager(&TestSupport::kSoundWindow, false);
    app.mSoundManager = sounds; // the application deletes it
    std::filesystem::create_directories("sounds");
    game.WriteFile("sounds/a.wav", Wav16(1, 22050, std::vector<int16_t>(100, 500)));
    game.WriteFile("sounds/b.wav", Wav16(1, 22050, std::vector<int16_t>(300, 500)));
    // The manifest points SOUND_CLICK at the given name under the sounds folder.
    auto manifest = [this](const std::string& file) {
        game.WriteFile("properties/sounds.xml",
                       "<?xml version=\"1.0\"?>\n<ResourceManifest><Resources id=\"Sounds\">"
                       "<SetDefaults path=\"sounds\" idprefix=\"SOUND_\"/><Sound id=\"CLICK\" path=\"" + file +
                           "\"/></Resources></ResourceManifest>\n");
    };
    manifest("a");
    ResourceManager* resources = app.mResourceManager;
    ASSERT_TRUE(resources->ParseResourcesFile("properties\\sounds.xml"));
    ASSERT_TRUE(resources->LoadResources("Sounds"));
    const int number = resources->FindSoundId("SOUND_CLICK");
    ASSERT_GE(number, 0);

    manifest("b");
    EXPECT_TRUE(ReloadSounds());
    EXPECT_TRUE(resources->IsGroupLoaded("Sounds"));
    EXPECT_GE(resources->FindSoundId("SOUND_CLICK"), 0);

    // Static so that the lambda, which captures nothing, can reach it.
    static std::vector<std::string> shown;
    shown.clear();
    SetReloadErrorDisplay([](const std::string& text) { shown.push_back(text); });
    manifest("missing");
    EXPECT_FALSE(ReloadSounds());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_FALSE(shown[0].empty());
    // A cut-off manifest fails too and gives a second report.
    game.WriteFile("properties/sounds.xml", "<ResourceManifest><Resources id=\"Sounds\">");
    EXPECT_FALSE(ReloadSounds());
    EXPECT_EQ(shown.size(), 2u);
}
