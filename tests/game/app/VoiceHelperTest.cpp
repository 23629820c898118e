/*
 * Tests the voice functions against a real sound manager on a fake audio device, with short WAV
 * files written to a temporary folder and loaded through a resource manifest. RecordingSounds sits
 * between the voice code and that manager, keeping each instance handed out and noting whether the
 * one before had been released and silenced by the next request. The fixture constructor builds
 * the files, manifest and sounds, and the destructor drops the voice and profile singletons. Tests
 * call app.TickUpdate() between requests because only the first voice request of an update is
 * honoured.
 */
#include "game/app/VoiceHelper.h"

#include "framework/audio/DSoundManager.h"
#include "framework/audio/SoundInstance.h"
#include "framework/files/PathFunctions.h"
#include "framework/resources/ResourceManager.h"
#include "game/app/GlobalLookups.h"
#include "game/app/Profile.h"
#include "game/app/ProfileManager.h"
#include "game/effects/RandomFunctions.h"
#include "platform/audio/FakeAudioDevice.h"
#include "tests/framework/app/TestApp.h"
#include "tests/support/ScopedSetting.h"
#include "tests/support/SoundFixtures.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace Zorva;
using namespace TestSupport;

namespace {

// The sound manager on the fake output, keeping every instance it hands out. A request may
// reclaim released instances, so what became of the one handed out before is noted first.
class RecordingSounds : public DSoundManager {
public:
    std::vector<SoundInstance*> given;
    std::vector<bool> previousCutOff; // per request: released and silent at that moment
    RecordingSounds() : DSoundManager(&TestSupport::kSoundWindow, false) {}
    SoundInstance* GetSoundInstance(int soundId) override
    {
        // Checked before the base call, because that call may reclaim the released instance and
        // leave given.back() pointing at a reused one. An entry is pushed even when the new
        // request then fails, so previousCutOff can grow while given does not.
        if (!given.empty())
            previousCutOff.push_back(given.back()->IsReleased() && !given.back()->IsPlaying());
        SoundInstance* instance = DSoundManager::GetSoundInstance(soundId);
        // An unknown id yields null and is not kept, so the size of given counts only requests
        // that got an instance.
        if (instance != nullptr)
            given.push_back(instance);
        return instance;
    }
};

class VoiceHelperTest : public ::testing::Test {
protected:
    // Members are built in declaration order: the fake device and the data folder must be in place
    // before app is constructed, and the old device and folder are saved so the destructor can
    // restore them.
    std::shared_ptr<Platform::FakeAudioDevice> device = std::make_shared<Platform::FakeAudioDevice>();
    std::shared_ptr<Platform::AudioDevice> previousDevice = Platform::SetAudioDeviceOverride(device);
    AppTest::FakeClockScope clock;
    TempDir game;
    ScopedSetting dataFolder = ScopedSetting::Change(GetAppDataFolder, SetAppDataFolder, game.File("data") + "/");
    std::filesystem::path previousFolder = std::filesystem::current_path();
    AppTest::TestApp app;
    RecordingSounds* sounds = new RecordingSounds();

    VoiceHelperTest()
    {
        app.mSoundManager = sounds; // the application deletes it
        // The relative paths "voices" and "voice.xml" below resolve inside the temporary game
        // folder from here on.
        std::filesystem::current_path(game.Path());
        std::filesystem::create_directories("voices");
        // 1000 output frames each at 44100 Hz, the welcome longer.
        std::string entries;
        for (const char* name : {"WELCOME", "YEAH1", "YEAH2", "YEAH3", "ONLY1"}) {
            // At 44100 Hz, 1000 frames last about 22.7 ms and the welcome's 4000 frames about 90.7
            // ms, so rendering 2000 frames ends a short voice but not the welcome.
            const size_t frames = std::string(name) == "WELCOME" ? 4000 : 1000;
            game.WriteFile(std::string("voices/") + name + ".wav", Wav16(1, 44100, std::vector<int16_t>(frames, 3000)));
            // With the manifest's idprefix "VOICE_", the entry for YEAH1 becomes the id
            // VOICE_YEAH1 used by the tests.
            entries += std::string("<Sound id=\"") + name + "\" path=\"" + name + "\"/>";
        }
        game.WriteFile("voice.xml", "<?xml version=\"1.0\"?>\n<ResourceManifest><Resources id=\"Sounds\">"
                                    "<SetDefaults path=\"voices\" idprefix=\"VOICE_\"/>" +
                                        entries + "</Resources></ResourceManifest>\n");
        EXPECT_TRUE(app.mResourceManager->ParseResourcesFile("voice.xml"));
        EXPECT_TRUE(app.mResourceManager->LoadResources("Sounds"));
        app.TickUpdate();
    }
    ~VoiceHelperTest() override
    {
        // Deleting both singletons lets each test, and each loop case that does the same, start
        // without a remembered voice or profile.
        VoiceHelper::DeleteInstance();
        ProfileManager::DeleteInstance();
        std::filesystem::current_path(previousFolder);
        Platform::SetAudioDeviceOverride(previousDevice);
    }
    static int Number(const std::string& id) { return GetSoundNumberById(id); }
    static int Current() { return VoiceHelper::GetInstance()->GetCurrentVoice(); }
    // A current profile in slot 0 with its voice switch.
    void UseProfile(int voice)
    {
        // The manager is recreated by the GetInstance call below, which must then find
        // slot0.profile and make slot 0 current.
        ProfileManager::DeleteInstance();
        std::filesystem::create_directories(game.File("data/profiles"));
        Profile profile;
        profile.SetInt("voice", voice);
        ASSERT_TRUE(profile.SaveToFile(game.File("data/profiles/slot0.profile")));
        ASSERT_EQ(ProfileManager::GetInstance()->GetCurrentSlot(), 0);
    }
};

} // namespace

TEST_F(VoiceHelperTest, OneVoiceAtATimeAndTheFirstRequestOfAnUpdateWins)
{
    PlayVoiceById("VOICE_WELCOME");
    ASSERT_EQ(sounds->given.size(), 1u);
    SoundInstance* welcome = sounds->given[0];
    EXPECT_TRUE(IsVoicePlaying());
    EXPECT_EQ(Current(), Number("VOICE_WELCOME"));

    PlayVoiceById("VOICE_YEAH1"); // same update: refused, the welcome goes on
    EXPECT_EQ(sounds->given.size(), 1u);
    EXPECT_TRUE(welcome->IsPlaying());

    app.TickUpdate();
    PlayVoiceById("VOICE_YEAH1");
    ASSERT_EQ(sounds->given.size(), 2u);
    // The welcome's 4000 frames were never rendered, so it can only be released and silent because
    // the new request cut it off.
    EXPECT_EQ(sounds->previousCutOff, std::vector<bool>{true}); // the welcome was cut off
    EXPECT_TRUE(sounds->given[1]->IsPlaying());
    EXPECT_EQ(Current(), Number("VOICE_YEAH1"));

    app.TickUpdate();
    PlayVoiceById("VOICE_YEAH1"); // the same voice again starts over
    ASSERT_EQ(sounds->given.size(), 3u);
    EXPECT_EQ(sounds->previousCutOff, (std::vector<bool>{true, true}));
    EXPECT_TRUE(sounds->given[2]->IsPlaying());
}

TEST_F(VoiceHelperTest, AMissingVoiceCutsTheCurrentOneOffAndPlaysNothing)
{
    PlayVoiceById("VOICE_WELCOME");
    app.TickUpdate();
    // The missing id still cuts the welcome off (previousCutOff gains true), but no instance is
    // added because the base manager returns null.
    PlayVoiceById("VOICE_NOT_THERE");
    EXPECT_FALSE(IsVoicePlaying());
    EXPECT_EQ(sounds->previousCutOff, std::vector<bool>{true});
    EXPECT_EQ(sounds->given.size(), 1u);
    PlayVoiceById("VOICE_YEAH1"); // that update is taken
    EXPECT_FALSE(IsVoicePlaying());
    PlayVoice(300); // a number out of range
    // Even in a fresh update the out-of-range number plays nothing.
    app.TickUpdate();
    PlayVoice(300);
    EXPECT_FALSE(IsVoicePlaying());
}

TEST_F(VoiceHelperTest, AFinishedVoiceIsNoLongerPlayingButStaysCurrent)
{
    PlayVoiceById("VOICE_YEAH2");
    EXPECT_TRUE(IsVoicePlaying());
    // 2000 frames outlast YEAH2's 1000, so the voice ends on its own.
    device->Render(2000);
    EXPECT_FALSE(IsVoicePlaying());
    EXPECT_EQ(Current(), Number("VOICE_YEAH2"));
    // A voice that ends on its own is not released; it stays the current voice.
    EXPECT_FALSE(sounds->given[0]->IsReleased());
}

TEST_F(VoiceHelperTest, SoundOffTheProfilesSwitchOrTheApplicationsSwitchSilenceVoices)
{
    const struct {
        const char* name;
        bool noSound;
        int profileVoice; // -1: no profile
        bool voiceCurrent;
        bool plays;
    } cases[] = {
        {"sound off", true, 1, true, false},
        {"profile off, application on", false, 0, true, false},
        {"profile on, application off", false, 1, false, true},
        {"no profile, application off", false, -1, false, false},
        {"no profile, application on", false, -1, true, true},
    };
    for (const auto& c : cases) {
        VoiceHelper::DeleteInstance();
        ProfileManager::DeleteInstance();
        // Removing the profiles folder makes the no-profile cases start with no current slot.
        std::filesystem::remove_all(game.File("data/profiles"));
        if (c.profileVoice >= 0)
            UseProfile(c.profileVoice);
        else
            ASSERT_EQ(ProfileManager::GetInstance()->GetCurrentSlot(), -1);
        // Sound off wins over both switches. With a profile, its voice switch decides whatever
        // "voice_current" says; without one, "voice_current" decides.
        app.mNoSound = c.noSound;
        app.SetBoolean("voice_current", c.voiceCurrent);
        // A fresh update so the request below is the first of its update.
        app.TickUpdate();
        const size_t before = sounds->given.size();
        PlayVoiceById("VOICE_WELCOME");
        EXPECT_EQ(sounds->given.size() > before, c.plays) << c.name;
        EXPECT_EQ(IsVoicePlaying(), c.plays) << c.name;
    }
}

TEST_F(VoiceHelperTest, ARandomVoiceAvoidsTheOneThatPlayedLast)
{
    const int second = Number("VOICE_YEAH2");
    int others = 0;
    // Each seed plays YEAH2 in one update, then asks for a random YEAH1 to YEAH3 with probability
    // 1 in the next.
    for (uint32_t seed = 1; seed <= 200; ++seed) {
        SetRandomState(seed);
        app.TickUpdate();
        PlayVoice(second);
        app.TickUpdate();
        PlayRandomVoice("VOICE_YEAH", 1, 3, 1.0f);
        ASSERT_NE(Current(), second) << seed;
        ASSERT_TRUE(IsVoicePlaying()) << seed;
        // The bool sum counts picks of YEAH1 or YEAH3; a total of 200 means every seed picked one
        // of the two others.
        others += Current() == Number("VOICE_YEAH1") || Current() == Number("VOICE_YEAH3");
    }
    EXPECT_EQ(others, 200);

    // A family of one plays its voice again; an empty family plays nothing.
    app.TickUpdate();
    PlayVoiceById("VOICE_ONLY1");
    const size_t given = sounds->given.size();
    app.TickUpdate();
    // The range 1 to 1 holds only the voice that just played, yet it is played again rather than
    // skipped.
    PlayRandomVoice("VOICE_ONLY", 1, 1, 1.0f);
    EXPECT_EQ(sounds->given.size(), given + 1);
    EXPECT_EQ(Current(), Number("VOICE_ONLY1"));
    app.TickUpdate();
    // A minimum of 3 above a maximum of 1 is an empty family: no instance is requested.
    PlayRandomVoice("VOICE_YEAH", 3, 1, 1.0f);
    EXPECT_EQ(sounds->given.size(), given + 1);
}

TEST_F(VoiceHelperTest, TheProbabilityDecidesWhetherAnythingPlays)
{
    // Seed 99 makes the 400 draws repeat from run to run; at 0.25 about 100 should play, and 60 to
    // 140 leaves room around that.
    SetRandomState(99);
    int played = 0;
    for (int i = 0; i < 400; ++i) {
        app.TickUpdate();
        const size_t before = sounds->given.size();
        PlayRandomVoice("VOICE_YEAH", 1, 3, 0.25f);
        played += sounds->given.size() > before;
    }
    EXPECT_GT(played, 60);
    EXPECT_LT(played, 140);

    played = 0;
    for (int i = 0; i < 400; ++i) {
        app.TickUpdate();
        const size_t before = sounds->given.size();
        PlayRandomVoice("VOICE_YEAH", 1, 3, 0.0f);
        played += sounds->given.size() > before;
    }
    EXPECT_LE(played, 1); // only a draw of exactly 0
}

TEST_F(VoiceHelperTest, WithoutAVoicePackVoicesAreSilentAndNothingFails)
{
    // A game whose voice archive or manifest is missing knows no voice ids at all.
    PlayVoiceById("VOICE_GAME_COMPLETED");
    for (int i = 0; i < 20; ++i) {
        app.TickUpdate();
        PlayRandomVoice("VOICE_NO_MOVES", 1, 3, 1.0f);
        PlayVoiceById("VOICE_TIMER1");
    }
    EXPECT_FALSE(IsVoicePlaying());
    // No id resolves to an instance, so nothing is ever handed out.
    EXPECT_TRUE(sounds->given.empty());
}
