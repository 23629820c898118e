#include "framework/audio/BassMusicInterface.h"
#include "framework/audio/FModMusicInterface.h"

#include "platform/audio/FakeAudioDevice.h"

#include "tests/support/SoundFixtures.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

using namespace Zorva;
using namespace TestSupport;

namespace {

constexpr int16_t kLevel = 10000;

class BassMusicInterfaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mPreviousDevice = Platform::SetAudioDeviceOverride(mDevice);
        // One second of a constant level: the output level tells the applied volume.
        mDir.WriteFile("steady.wav", Wav16(1, 44100, std::vector<int16_t>(44100, kLevel)));
        // A ramp of 1000 frames, so the output tells the position.
        std::vector<int16_t> ramp(1000);
        for (size_t i = 0; i < ramp.size(); ++i)
            ramp[i] = int16_t(i * 10);
        mDir.WriteFile("ramp.WAV", Wav16(1, 44100, ramp));
        mMusic = std::make_unique<BassMusicInterface>(&TestSupport::kSoundWindow);
        ASSERT_TRUE(mMusic->LoadMusic(0, mDir.File("steady.wav")));
        ASSERT_TRUE(mMusic->LoadMusic(1, mDir.File("ramp.WAV")));
    }
    void TearDown() override
    {
        mMusic.reset();
        Platform::SetAudioDeviceOverride(mPreviousDevice);
    }

    double Volume(int id) { return mMusic->GetMusicInfo(id)->volume; }
    // The left sample of the next rendered frame.
    int16_t NextSample()
    {
        mDevice->ClearRecording();
        mDevice->Render(1);
        return mDevice->Recording()[0];
    }

    std::shared_ptr<Platform::FakeAudioDevice> mDevice = std::make_shared<Platform::FakeAudioDevice>();
    std::shared_ptr<Platform::AudioDevice> mPreviousDevice;
    TempDir mDir;
    std::unique_ptr<BassMusicInterface> mMusic;
};

} // namespace

TEST_F(BassMusicInterfaceTest, FadeInReachesTheMaximumAndStays)
{
    // The game hands its fade speeds over as single-precision values: 0.01f is a little
    // below 0.01, so the hundredth step ends just short of 1 and the next one caps it.
    const float speed = 0.01f;
    mMusic->FadeIn(0, 0, speed, false);
    EXPECT_TRUE(mMusic->IsPlaying(0));
    EXPECT_EQ(NextSample(), 0);
    int updates = 0;
    while (mMusic->GetMusicInfo(0)->volumeStep != 0.0 && updates < 1000) {
        mMusic->Update();
        ++updates;
        if (updates == 50) {
            EXPECT_NEAR(NextSample(), kLevel / 2, 2);
        }
    }
    EXPECT_EQ(updates, 101);
    EXPECT_DOUBLE_EQ(Volume(0), 1.0);
    EXPECT_EQ(NextSample(), kLevel);
    mMusic->Update();
    EXPECT_DOUBLE_EQ(Volume(0), 1.0);

    // With a double speed of 0.01 the hundredth step passes 1.
    mMusic->StopMusic(0);
    mMusic->FadeIn(0, 0, 0.01, false);
    for (int i = 0; i < 100; ++i)
        mMusic->Update();
    EXPECT_EQ(mMusic->GetMusicInfo(0)->volumeStep, 0.0);
}

TEST_F(BassMusicInterfaceTest, MaximumVolumeCapsAPlayingTrackAndLaterFades)
{
    mMusic->PlayMusic(0, 0, false);
    EXPECT_DOUBLE_EQ(Volume(0), 1.0);
    EXPECT_EQ(NextSample(), kLevel);
    mMusic->SetSongMaxVolume(0, 0.5);
    EXPECT_DOUBLE_EQ(Volume(0), 0.5);
    EXPECT_EQ(NextSample(), kLevel / 2);

    mMusic->StopMusic(0);
    mMusic->FadeIn(0, -1, 0.1, false);
    for (int i = 0; i < 20; ++i)
        mMusic->Update();
    EXPECT_DOUBLE_EQ(Volume(0), 0.5);
    EXPECT_EQ(NextSample(), kLevel / 2);
}

TEST_F(BassMusicInterfaceTest, OverallVolumeZeroSilencesWithoutStopping)
{
    mMusic->PlayMusic(0, 0, false);
    mMusic->PlayMusic(1, 0, false);
    mMusic->SetSongVolume(1, 0.0);
    mMusic->SetVolume(0.0);
    EXPECT_EQ(NextSample(), 0);
    EXPECT_TRUE(mMusic->IsPlaying(0));
    EXPECT_TRUE(mMusic->IsPlaying(1));
    mMusic->SetSongVolume(1, 0.5);
    mMusic->SetVolume(1.0);
    EXPECT_DOUBLE_EQ(Volume(0), 1.0);
    EXPECT_DOUBLE_EQ(Volume(1), 0.5);
    mMusic->SetVolume(0.5);
    EXPECT_FLOAT_EQ(mMusic->GetMusicInfo(1)->stream->GetVolume(), 0.25f);
}

TEST_F(BassMusicInterfaceTest, FadeOutWithAndWithoutStop)
{
    mMusic->PlayMusic(0, 0, false);
    mMusic->FadeOut(0, true, 0.25);
    for (int i = 0; i < 3; ++i)
        mMusic->Update();
    EXPECT_DOUBLE_EQ(Volume(0), 0.25);
    EXPECT_TRUE(mMusic->IsPlaying(0));
    mMusic->Update();
    mMusic->Update();
    EXPECT_DOUBLE_EQ(Volume(0), 0.0);
    EXPECT_FALSE(mMusic->IsPlaying(0)) << "stopped when silent";

    // Without the stop the track goes on silently and a fade-in with offset -1 continues
    // from where it had got to.
    mMusic->PlayMusic(1, 0, false);
    mDevice->Render(100);
    mMusic->FadeOut(1, false, 0.5);
    mMusic->Update();
    mMusic->Update();
    mMusic->Update();
    EXPECT_TRUE(mMusic->IsPlaying(1));
    EXPECT_DOUBLE_EQ(Volume(1), 0.0);
    mDevice->Render(100);
    mMusic->FadeIn(1, -1, 1.0, false);
    mMusic->Update();
    EXPECT_EQ(NextSample(), 2000) << "frame 200 of the ramp";

    // A fade-out of a silent entry starts no fade but sets the stop flag.
    mMusic->StopMusic(0);
    mMusic->FadeOut(0, true, 0.1);
    EXPECT_EQ(mMusic->GetMusicInfo(0)->volumeStep, 0.0);
    EXPECT_TRUE(mMusic->GetMusicInfo(0)->stopWhenSilent);
    mMusic->FadeOutAll(false, 0.1);
    EXPECT_EQ(mMusic->GetMusicInfo(0)->volumeStep, -0.1);
    EXPECT_FALSE(mMusic->GetMusicInfo(0)->stopWhenSilent);
}

TEST_F(BassMusicInterfaceTest, PlayMusicSetsLoopingBothWays)
{
    mMusic->PlayMusic(1, 0, false);
    mDevice->Render(2500);
    EXPECT_TRUE(mMusic->IsPlaying(1)) << "loops";
    mMusic->PlayMusic(1, 0, true);
    EXPECT_TRUE(mMusic->GetMusicInfo(1)->stopWhenSilent);
    mDevice->Render(2500);
    EXPECT_FALSE(mMusic->IsPlaying(1)) << "played once after having looped";

    // An offset above 0 is a byte position of the 16-bit output.
    mMusic->PlayMusic(1, 400 * 2, true);
    EXPECT_EQ(NextSample(), 4000);
}

TEST_F(BassMusicInterfaceTest, PauseResumeAndUnload)
{
    mMusic->PlayMusic(1, 0, false);
    mDevice->Render(10);
    mMusic->PauseAllMusic();
    EXPECT_FALSE(mMusic->IsPlaying(1));
    EXPECT_FALSE(mMusic->IsPlaying(0));
    EXPECT_EQ(NextSample(), 0);
    mMusic->ResumeAllMusic();
    EXPECT_TRUE(mMusic->IsPlaying(1));
    EXPECT_FALSE(mMusic->IsPlaying(0)) << "only paused entries resume";
    EXPECT_EQ(NextSample(), 100);
    mMusic->PauseMusic(1);
    mMusic->ResumeMusic(1);
    EXPECT_EQ(NextSample(), 110);

    mMusic->UnloadMusic(1);
    EXPECT_EQ(mMusic->GetMusicInfo(1), nullptr);
    EXPECT_FALSE(mMusic->IsPlaying(1));
    mMusic->PlayMusic(1, 0, false);
    mMusic->UnloadAllMusic();
    EXPECT_EQ(mMusic->GetMusicInfo(0), nullptr);
    EXPECT_EQ(NextSample(), 0);
}

TEST_F(BassMusicInterfaceTest, LoadingRules)
{
    // A second load under a used id keeps the first entry and reads nothing.
    const MusicInfo* first = mMusic->GetMusicInfo(0);
    EXPECT_TRUE(mMusic->LoadMusic(0, mDir.File("does-not-exist.ogg")));
    EXPECT_EQ(mMusic->GetMusicInfo(0), first);
    EXPECT_DOUBLE_EQ(first->maxVolume, 1.0);

    // Any other extension, or none, is a tracker module, which cannot be played.
    mDir.WriteFile("song.mod", "M.K.");
    mDir.WriteFile("song", "M.K.");
    mDir.WriteFile("song.mp3", "ID3");
    EXPECT_FALSE(mMusic->LoadMusic(2, mDir.File("song.mod")));
    EXPECT_FALSE(mMusic->LoadMusic(3, mDir.File("song")));
    EXPECT_FALSE(mMusic->LoadMusic(4, mDir.File("song.mp3")));
    EXPECT_FALSE(mMusic->LoadMusic(5, mDir.File("missing.wav")));
    mDir.WriteFile("tone.ogg", ReadTestData("audio/tone.ogg"));
    EXPECT_TRUE(mMusic->LoadMusic(6, mDir.File("tone.ogg")));
    // Operations on ids without an entry do nothing.
    mMusic->PlayMusic(2, 0, false);
    mMusic->FadeIn(2, 0, 0.1, false);
    mMusic->SetSongVolume(2, 1.0);
    mMusic->SetSongAmplification(2, 50);
    EXPECT_FALSE(mMusic->IsPlaying(2));
}

TEST(FModMusicInterface, IsSilentWithoutItsLibrary)
{
    FModMusicInterface music(&TestSupport::kSoundWindow);
    EXPECT_FALSE(music.LoadMusic(0, "music/menu.ogg"));
    EXPECT_FALSE(music.LoadSampleMusic(1, "music/menu", true));
    EXPECT_FALSE(music.LoadMusicWithIntro(2, "music/intro", "music/loop", true));
    music.PlayMusic(0, 0, false);
    EXPECT_FALSE(music.IsPlaying(0));
}
