/*
 * These tests exercise DSoundManager and DSoundInstance against a FakeAudioDevice and FakeClock,
 * which the fixture installs as overrides in SetUp and puts back in TearDown. Sounds are written
 * as WAV files into a temporary folder and loaded by base name. Tests fetch instances with
 * GetSoundInstance and reach the underlying platform voice by casting to DSoundInstance. They then
 * check the voice's volume in hundredths of a decibel, its pan, its frequency and its decoded
 * sample. The device mixes only when a test calls Render, so whether a sound has finished depends
 * only on the frames rendered.
 */
#include "framework/audio/DSoundInstance.h"
#include "framework/audio/DSoundManager.h"

#include "platform/audio/AudioLevels.h"
#include "platform/system/Clock.h"
#include "platform/system/DebugOutput.h"
#include "platform/audio/FakeAudioDevice.h"

#include "tests/support/ScopedSetting.h"
#include "tests/support/SoundFixtures.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Zorva;
using namespace TestSupport;

namespace {

// Each test gets its own device, clock and folder, so no test inherits voices or time from
// another.
class DSoundManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The override setters return the previous device and clock, which TearDown restores in
        // reverse order.
        mPreviousDevice = Platform::SetAudioDeviceOverride(mDevice);
        mPreviousClock = Platform::SetClock(&mClock);
        // A short sound (100 frames at 22050 Hz) and a long one (2 s at 44100 Hz).
        mDir.WriteFile("short.wav", Wav16(1, 22050, std::vector<int16_t>(100, 8000)));
        // At 88200 frames, this sound lasts far longer than any render in these tests, so its
        // instances keep playing.
        mDir.WriteFile("long.wav", Wav16(1, 44100, std::vector<int16_t>(88200, 8000)));
    }
    void TearDown() override
    {
        Platform::SetClock(mPreviousClock);
        Platform::SetAudioDeviceOverride(mPreviousDevice);
        // Resets the platform output gain to full so a gain change, such as the one in
        // WaveOutVolumeIsTheOutputGain, does not leak into the next test.
        Platform::SetOutputVolume(1.0);
    }

    // Names are given without an extension because LoadSound chooses the file by trying
    // extensions, as ExtensionsAreTriedInOrder shows.
    std::string Name(const std::string& base) { return mDir.File(base); }
    // Valid only for instances handed out by DSoundManager. The result is in hundredths of a
    // decibel: 0 is full volume and -10000 is silence, following the VolumeLaw table.
    static int32_t BufferVolume(SoundInstance* instance)
    {
        return static_cast<DSoundInstance*>(instance)->GetVoice()->GetVolume();
    }
    static const Platform::AudioVoice* Voice(SoundInstance* instance)
    {
        return static_cast<DSoundInstance*>(instance)->GetVoice();
    }

    std::shared_ptr<Platform::FakeAudioDevice> mDevice = std::make_shared<Platform::FakeAudioDevice>();
    std::shared_ptr<Platform::AudioDevice> mPreviousDevice;
    // The fake clock starts at 5000, and tests move it forward only with Advance.
    Platform::FakeClock mClock{5000};
    Platform::Clock* mPreviousClock = nullptr;
    TempDir mDir;
};

} // namespace

// One short auto-release instance plus 31 long instances fill all 32 places, so the 33rd request
// gets null.
TEST_F(DSoundManagerTest, ThirtyTwoPlacesAndFinishedAutoReleaseInstancesAreReused)
{
    DSoundManager manager(&TestSupport::kSoundWindow, false);
    ASSERT_TRUE(manager.IsInitialized());
    ASSERT_TRUE(manager.LoadSound(1, Name("long")));
    ASSERT_TRUE(manager.LoadSound(2, Name("short")));
    EXPECT_EQ(manager.GetLoadedSoundCount(), 2);

    SoundInstance* shortOne = manager.GetSoundInstance(2);
    ASSERT_NE(shortOne, nullptr);
    EXPECT_TRUE(shortOne->Play(false, true));
    for (int i = 0; i < 31; ++i) {
        SoundInstance* instance = manager.GetSoundInstance(1);
        ASSERT_NE(instance, nullptr) << i;
        instance->Play(false, false);
    }
    EXPECT_EQ(manager.GetSoundInstance(1), nullptr) << "33rd instance";

    // The short sound has finished after 200 output frames; its place is taken again.
    mDevice->Render(300);
    // Rendering 300 frames goes past the short sound's end. Its auto-release place then serves the
    // next request, and because it is the only freed place, the request after that gets null
    // again.
    EXPECT_FALSE(shortOne->IsPlaying());
    SoundInstance* reused = manager.GetSoundInstance(1);
    EXPECT_NE(reused, nullptr);
    EXPECT_EQ(manager.GetSoundInstance(1), nullptr);

    // After releasing every instance, no voice is left mixing and places are available again.
    manager.ReleaseAllInstances();
    EXPECT_EQ(mDevice->Mixer().ActiveVoiceCount(), 0);
    EXPECT_NE(manager.GetSoundInstance(1), nullptr);
}

// Finished auto-release instances keep their voices, so 3 stay active after rendering. Only a
// request made more than 1000 clock units later purges them, and that request itself creates the
// one voice counted afterwards.
TEST_F(DSoundManagerTest, PurgeReclaimsFinishedInstancesAtMostOnceASecond)
{
    DSoundManager manager(&TestSupport::kSoundWindow, false);
    ASSERT_TRUE(manager.LoadSound(2, Name("short")));
    for (int i = 0; i < 3; ++i)
        manager.GetSoundInstance(2)->Play(false, true);
    mDevice->Render(300);
    EXPECT_EQ(mDevice->Mixer().ActiveVoiceCount(), 3);
    // The first request after a second has passed deletes every finished instance.
    mClock.Advance(1001);
    manager.GetSoundInstance(2);
    EXPECT_EQ(mDevice->Mixer().ActiveVoiceCount(), 1);
}

TEST_F(DSoundManagerTest, VolumeLaw)
{
    struct Case {
        double volume;
        int32_t hundredthsDb;
    } cases[] = {{1.0, 0}, {0.5, -1384}, {0.1, -3846}, {0.0, -10000}, {0.001, -5312}, {0.0001, -5330}, {0.00001, -5332}, {1e-300, -10000}, {-1.0, -10000}};
    for (const Case& c : cases)
        EXPECT_EQ(DSoundInstance::VolumeToHundredthsDb(c.volume), c.hundredthsDb) << c.volume;

    DSoundManager manager(&TestSupport::kSoundWindow, false);
    ASSERT_TRUE(manager.LoadSound(1, Name("long")));
    SoundInstance* instance = manager.GetSoundInstance(1);
    EXPECT_EQ(BufferVolume(instance), 0);
    instance->SetVolume(0.5);
    EXPECT_EQ(BufferVolume(instance), -1384);
    EXPECT_DOUBLE_EQ(instance->GetVolume(), 0.5);
    // Base volume x instance volume x master volume.
    instance->SetVolume(1.0);
    instance->SetBaseVolume(0.1);
    EXPECT_EQ(BufferVolume(instance), -3846);
    // The manager's base volume applies only to instances created afterwards.
    ASSERT_TRUE(manager.SetBaseVolume(1, 0.5));
    EXPECT_EQ(BufferVolume(manager.GetSoundInstance(1)), -1384) << "base volume of later instances";
    EXPECT_EQ(BufferVolume(instance), -3846) << "existing instances keep theirs";
}

// A master volume of 0 drives every voice to -10000, including one created afterwards. Ten
// rendered frames of two channels are 20 zero samples. Setting the master back to 1.0 restores
// each instance's own level, so the half-volume instance returns to -1384.
TEST_F(DSoundManagerTest, MasterVolumeZeroSilencesEveryInstanceAndOneRestores)
{
    DSoundManager manager(&TestSupport::kSoundWindow, false);
    ASSERT_TRUE(manager.LoadSound(1, Name("long")));
    SoundInstance* full = manager.GetSoundInstance(1);
    SoundInstance* half = manager.GetSoundInstance(1);
    half->SetVolume(0.5);
    manager.SetMasterVolume(0.0);
    EXPECT_EQ(BufferVolume(full), -10000);
    EXPECT_EQ(BufferVolume(half), -10000);
    EXPECT_EQ(BufferVolume(manager.GetSoundInstance(1)), -10000) << "later instances too";
    full->Play(false, false);
    mDevice->Render(10);
    EXPECT_EQ(mDevice->Recording(), std::vector<int16_t>(20, 0));
    manager.SetMasterVolume(1.0);
    EXPECT_EQ(BufferVolume(full), 0);
    EXPECT_EQ(BufferVolume(half), -1384);
}

TEST_F(DSoundManagerTest, PitchTableWithItsClamps)
{
    mDir.WriteFile("rate44.wav", Wav16(1, 44100, {1, 2, 3}));
    DSoundManager manager(&TestSupport::kSoundWindow, false);
    ASSERT_TRUE(manager.LoadSound(2, Name("short")));
    ASSERT_TRUE(manager.LoadSound(3, Name("rate44")));
    SoundInstance* low = manager.GetSoundInstance(2);
    SoundInstance* high = manager.GetSoundInstance(3);
    // Each case sets the voice frequency to the sound's rate times 2^(semitones/12), truncated and
    // clamped to the range 100 to 100000. For example, 22050 × 2^(7/12) ≈ 33037.7 gives 33037. On
    // the 44100 Hz sound, +48 semitones would give 705600, which is clamped to 100000.
    struct Case {
        SoundInstance* instance;
        double semitones;
        uint32_t frequency;
    } cases[] = {
        {low, 12, 44100},  {low, 0, 22050},     {low, -12, 11024} /* 0.4999... truncated */, {low, -100, 100},
        {low, 7, 33037},   {high, 48, 100000},  {high, -1, 41624}, {high, 12, 88200},
        {high, 1e300, 100000}, {high, -1e300, 100},
    };
    for (const Case& c : cases) {
        c.instance->AdjustPitch(c.semitones);
        EXPECT_EQ(Voice(c.instance)->GetFrequency(), c.frequency) << c.semitones;
    }
    // Set from the sound's own rate every time, never added up.
    low->AdjustPitch(12);
    // If shifts were added up, a second +12 would give 88200. The result stays at 44100.
    low->AdjustPitch(12);
    EXPECT_EQ(Voice(low)->GetFrequency(), 44100u);
}

// Ids -1, 256 and 1000 are rejected by every call, while 255 is accepted in FindOrLoadSound.
// ReleaseSound on a rejected id changes nothing, and the loaded count stays at 0.
TEST_F(DSoundManagerTest, IdsOutOfRangeAreRefused)
{
    DSoundManager manager(&TestSupport::kSoundWindow, false);
    for (int id : {-1, 256, 1000}) {
        EXPECT_EQ(manager.GetSoundInstance(id), nullptr) << id;
        EXPECT_FALSE(manager.LoadSound(id, Name("short"))) << id;
        EXPECT_FALSE(manager.SetBaseVolume(id, 0.5)) << id;
        EXPECT_FALSE(manager.SetBasePan(id, 100)) << id;
        manager.ReleaseSound(id);
    }
    EXPECT_EQ(manager.GetSoundInstance(7), nullptr) << "an id without a sound";
    EXPECT_EQ(manager.GetLoadedSoundCount(), 0);
}

// Stop clears an instance's auto-release flag, so IsReleased is false afterwards. StopAllInstances
// stops playback but keeps the flag. An explicit Release sets it in either case.
TEST_F(DSoundManagerTest, StopClearsAutoReleaseWhileStopAllKeepsIt)
{
    DSoundManager manager(&TestSupport::kSoundWindow, false);
    ASSERT_TRUE(manager.LoadSound(1, Name("long")));
    SoundInstance* stopped = manager.GetSoundInstance(1);
    SoundInstance* stoppedByAll = manager.GetSoundInstance(1);
    stopped->Play(false, true);
    stopped->Stop();
    EXPECT_FALSE(stopped->IsPlaying());
    EXPECT_FALSE(stopped->IsReleased()) << "Stop clears auto-release";

    stoppedByAll->Play(true, true);
    mDevice->Render(10);
    EXPECT_TRUE(stoppedByAll->IsPlaying());
    manager.StopAllInstances();
    EXPECT_FALSE(stoppedByAll->IsPlaying());
    EXPECT_TRUE(stoppedByAll->IsReleased()) << "StopAllInstances keeps auto-release";
    EXPECT_FALSE(stopped->IsReleased());

    stopped->Release();
    EXPECT_TRUE(stopped->IsReleased());
}

// The voice pan is the sound's base pan plus the instance pan. For example, 1000 + 9500 = 10500,
// which is clamped to the device limit of 10000.
TEST_F(DSoundManagerTest, PanAddsTheBasePan)
{
    DSoundManager manager(&TestSupport::kSoundWindow, false);
    ASSERT_TRUE(manager.LoadSound(1, Name("long")));
    ASSERT_TRUE(manager.SetBasePan(1, 1000));
    SoundInstance* instance = manager.GetSoundInstance(1);
    EXPECT_EQ(Voice(instance)->GetPan(), 1000);
    instance->SetPan(-3000);
    EXPECT_EQ(Voice(instance)->GetPan(), -2000);
    instance->SetPan(9500);
    EXPECT_EQ(Voice(instance)->GetPan(), 10000) << "clamped to the device range";
}

// Without a window there is no device: LoadSound reports success but stores nothing. Instances are
// still handed out and accept every call, but they never play. Forty requests, more than the 32
// places, all succeed.
TEST_F(DSoundManagerTest, NoWindowMeansNoDeviceAndSilentWork)
{
    DSoundManager manager(nullptr, false);
    EXPECT_FALSE(manager.IsInitialized());
    EXPECT_TRUE(manager.LoadSound(1, Name("short")));
    EXPECT_EQ(manager.GetLoadedSoundCount(), 0);
    // The application plays one-shot sounds with auto-release: each is reclaimed at once,
    // so the places never run out.
    for (int i = 0; i < 40; ++i) {
        SoundInstance* instance = manager.GetSoundInstance(1);
        ASSERT_NE(instance, nullptr) << i;
        EXPECT_FALSE(instance->Play(false, true));
        instance->SetVolume(0.5);
        instance->SetPan(100);
        instance->AdjustPitch(3);
        EXPECT_FALSE(instance->IsPlaying());
    }
    EXPECT_EQ(mDevice->Mixer().ActiveVoiceCount(), 0);
}

TEST_F(DSoundManagerTest, AVoiceThatCannotBeCreatedGivesNullAndALogLine)
{
    // On this device, the first instance's voice is created and the second one's is not. TearDown
    // still restores the device that was in place before the fixture.
    auto small = std::make_shared<Platform::FakeAudioDevice>(1);
    Platform::SetAudioDeviceOverride(small);
    std::string log;
    {
        // Debug output is captured only for this block, and the swap is undone when it ends.
        auto sink = TestSupport::ScopedSetting::Swap(Platform::SetDebugSink,
                                                     [&log](const std::string& text) { log += text; });
        DSoundManager manager(&TestSupport::kSoundWindow, false);
        ASSERT_TRUE(manager.LoadSound(1, Name("long")));
        EXPECT_NE(manager.GetSoundInstance(1), nullptr);
        EXPECT_EQ(manager.GetSoundInstance(1), nullptr);
    }
    EXPECT_NE(log.find("Sound 1"), std::string::npos) << log;
}

// FindOrLoadSound gives new sounds ids counting down from 255. It finds an already loaded file by
// name and gives -1 when no file can be loaded.
TEST_F(DSoundManagerTest, FindOrLoadSoundAndReleasing)
{
    DSoundManager manager(&TestSupport::kSoundWindow, false);
    EXPECT_EQ(manager.GetFreeSoundId(), 0);
    EXPECT_EQ(manager.FindOrLoadSound(Name("short")), 255);
    EXPECT_EQ(manager.FindOrLoadSound(Name("short")), 255) << "found by name";
    EXPECT_EQ(manager.FindOrLoadSound(Name("long")), 254);
    EXPECT_EQ(manager.FindOrLoadSound(Name("missing")), -1);
    EXPECT_EQ(manager.GetLoadedSoundCount(), 2);

    // A sound released while an instance plays it keeps sounding.
    SoundInstance* instance = manager.GetSoundInstance(255);
    instance->Play(false, false);
    manager.ReleaseSound(255);
    EXPECT_EQ(manager.GetLoadedSoundCount(), 1);
    mDevice->Render(50);
    // Output is interleaved stereo, so index 98 is frame 49. It still carries the sound after
    // ReleaseSound.
    EXPECT_EQ(mDevice->Recording()[98], 8000);

    // Released and loaded again, an id keeps its base volume.
    ASSERT_TRUE(manager.SetBaseVolume(254, 0.5));
    // The base volume of 0.5 set before release applies to instances of the sound loaded again
    // under the same id (-1384).
    manager.ReleaseSound(254);
    ASSERT_TRUE(manager.LoadSound(254, Name("long")));
    EXPECT_EQ(BufferVolume(manager.GetSoundInstance(254)), -1384);

    manager.ReleaseAllSounds();
    EXPECT_EQ(manager.GetLoadedSoundCount(), 0);
    EXPECT_EQ(manager.GetSoundInstance(254), nullptr);
}

TEST_F(DSoundManagerTest, ExtensionsAreTriedInOrder)
{
    // A floating-point WAV is refused, so the OGG file of the same name is loaded.
    mDir.WriteFile("tone.wav", RiffWave(FmtChunk(3, 1, 44100, 32) + RiffChunk("data", std::string(64, '\0'))));
    mDir.WriteFile("tone.ogg", ReadTestData("audio/tone.ogg"));
    // The loaded sample's 8000 Hz rate comes from this file's header, showing the .au file is
    // chosen over the .mp3 file.
    mDir.WriteFile("beep.au", ".snd" + U32BE(24) + U32BE(4) + U32BE(1) + U32BE(8000) + U32BE(1) + std::string("\x80\xFF\x00\x7F", 4));
    mDir.WriteFile("beep.mp3", "ID3");
    DSoundManager manager(&TestSupport::kSoundWindow, true);
    ASSERT_TRUE(manager.LoadSound(1, Name("tone")));
    SoundInstance* tone = manager.GetSoundInstance(1);
    EXPECT_EQ(Voice(tone)->Sample()->Format().channels, 2);
    EXPECT_EQ(Voice(tone)->Sample()->FrameCount(), 13230u);
    ASSERT_TRUE(manager.LoadSound(2, Name("beep")));
    EXPECT_EQ(Voice(manager.GetSoundInstance(2))->Sample()->Format().sampleRate, 8000u);
    // With no file of that base name under any extension, loading fails.
    EXPECT_FALSE(manager.LoadSound(3, Name("nothing")));
}

TEST_F(DSoundManagerTest, WaveOutVolumeIsTheOutputGain)
{
    DSoundManager manager(&TestSupport::kSoundWindow, false);
    manager.SetWaveOutVolume(0.5);
    // A gain of 0.5 reads back as 32767/65535, a 16-bit step just below one half.
    EXPECT_DOUBLE_EQ(manager.GetWaveOutVolume(), 32767.0 / 65535.0);
    ASSERT_TRUE(manager.LoadSound(1, Name("long")));
    manager.GetSoundInstance(1)->Play(false, false);
    mDevice->Render(1);
    // The output sample is the source level of 8000 times that gain in single precision, rounded
    // to the nearest integer.
    EXPECT_EQ(mDevice->Recording()[0], int16_t(std::lround(8000 * float(32767.0 / 65535.0))));
    manager.SetCooperativeWindow(&TestSupport::kSoundWindow, true);
}
