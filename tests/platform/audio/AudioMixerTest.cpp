/*
 * Unit tests for the platform audio layer cover decibel and pan gain conversion, the process-wide
 * output volume, SampleBuffer format checks, and AudioVoice playback through a FakeAudioDevice.
 * Render on the fake device mixes a set number of frames into Recording() as interleaved stereo
 * 16-bit samples. Each mixer test builds a fresh fake device, creates voices on it, starts them
 * with Play, renders, and compares the recording with values computed from the source samples.
 * Tests that change the output volume hold an OutputVolumeGuard so later tests see full volume
 * again. The last tests cover feed hooks on a bare AudioMixer and device acquisition.
 */
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioLevels.h"
#include "platform/audio/AudioVoice.h"
#include "platform/audio/FakeAudioDevice.h"
#include "platform/audio/SampleBuffer.h"
#include "platform/audio/SdlAudioDevice.h"

#include "tests/support/ScopedSetting.h"
#include "tests/support/SoundFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Platform;

namespace {

// Builds a one-channel 16-bit SampleBuffer, so each output frame in the mixer tests can be traced
// to one source sample.
std::shared_ptr<const SampleBuffer> Mono16(uint32_t rate, const std::vector<int16_t>& samples)
{
    PcmFormat format{1, rate, 16};
    return SampleBuffer::Create(format, TestSupport::ToBytes(TestSupport::Pcm16(samples)));
}

// Restores the output volume a test changed.
struct OutputVolumeGuard {
    // Resets the volume to 1.0 on scope exit, so even an assertion that ends the test early leaves
    // full volume for the tests that follow.
    ~OutputVolumeGuard() { SetOutputVolume(1.0); }
};

} // namespace

TEST(AudioLevels, DecibelsToGain)
{
    // Values are hundredths of a decibel: -600 is -6 dB, giving 10^(-6/20) ≈ 0.501, and -2000
    // gives 0.1. Values of -10000 and below are silence rather than 1e-5, and positive values
    // clamp to unity gain.
    struct Case {
        int32_t value;
        float gain;
    } cases[] = {
        {0, 1.0f}, {-2000, 0.1f}, {-4000, 0.01f}, {-600, 0.5011872f}, {-9999, 1.0011528e-5f},
        {-10000, 0.0f}, {-20000, 0.0f}, {500, 1.0f},
    };
    // The tolerance is relative to the expected gain, so the silent cases, which expect 0.0, must
    // match exactly.
    for (const Case& c : cases)
        EXPECT_NEAR(GainFromHundredthsDb(c.value), c.gain, c.gain * 1e-5f) << c.value;
}

TEST(AudioLevels, PanAttenuatesTheOtherSide)
{
    // A positive pan keeps the right side at full gain and attenuates the left by the same
    // hundredths-of-dB rule, so pan 2000 leaves the left at 0.1 and pan 600 at 0.501. Pans past
    // ±10000 silence the far side completely.
    struct Case {
        int32_t pan;
        float left, right;
    } cases[] = {
        {0, 1.0f, 1.0f},       {2000, 0.1f, 1.0f},     {-2000, 1.0f, 0.1f},
        {10000, 0.0f, 1.0f},   {-10000, 1.0f, 0.0f},   {30000, 0.0f, 1.0f},
        {600, 0.5011872f, 1.0f},
    };
    for (const Case& c : cases) {
        // Both outputs start at -1, so a PanGains that skips writing either side fails the check.
        float left = -1, right = -1;
        PanGains(c.pan, left, right);
        EXPECT_NEAR(left, c.left, 1e-6f) << c.pan;
        EXPECT_NEAR(right, c.right, 1e-6f) << c.pan;
    }
}

TEST(AudioLevels, OutputVolumeKeepsSixteenBitUnits)
{
    OutputVolumeGuard guard;
    SetOutputVolume(0.5);
    // The volume is held in 16-bit units, so 0.5 reads back as 32767/65535 rather than exactly
    // half; values above 1 and below 0 are clamped.
    EXPECT_DOUBLE_EQ(GetOutputVolume(), 32767.0 / 65535.0);
    SetOutputVolume(2.0);
    EXPECT_DOUBLE_EQ(GetOutputVolume(), 1.0);
    SetOutputVolume(-1.0);
    EXPECT_DOUBLE_EQ(GetOutputVolume(), 0.0);
}

TEST(SampleBuffer, RefusesFormatsTheMixerCannotPlay)
{
    std::vector<uint8_t> bytes(64, 0);
    PcmFormat good{2, 44100, 16};
    EXPECT_NE(SampleBuffer::Create(good, bytes), nullptr);
    // Refused formats: zero or more than two channels, rates outside 100..100000 Hz, and sample
    // sizes other than 8 or 16 bits.
    PcmFormat bad[] = {{0, 44100, 16}, {3, 44100, 16}, {1, 0, 16}, {1, 99, 16}, {1, 100001, 16},
                       {1, 22050, 0}, {1, 22050, 12}, {1, 22050, 24}, {1, 22050, 32}};
    for (const PcmFormat& format : bad)
        EXPECT_EQ(SampleBuffer::Create(format, bytes), nullptr)
            << format.channels << " " << format.sampleRate << " " << format.bitsPerSample;
    // A stereo 16-bit frame takes four bytes, so three bytes hold no whole frame and the buffer is
    // refused.
    EXPECT_EQ(SampleBuffer::Create(good, std::vector<uint8_t>(3, 0)), nullptr) << "no whole frame";
    // Ten bytes hold two whole frames; the two bytes left over are dropped rather than rejected.
    auto trimmed = SampleBuffer::Create(good, std::vector<uint8_t>(10, 0));
    ASSERT_NE(trimmed, nullptr);
    EXPECT_EQ(trimmed->FrameCount(), 2u);
}

TEST(AudioMixer, VoiceVolumeAndPanReachTheOutput)
{
    auto device = std::make_shared<FakeAudioDevice>();
    std::vector<int16_t> samples = {1000, -2000, 3000, -4000, 20000, -20000, 32767, -32768};
    auto voice = AudioVoice::Create(device, Mono16(44100, samples));
    ASSERT_NE(voice, nullptr);
    // -600 scales both sides by about 0.501, and pan 1000 further cuts the left by 10 dB (about
    // 0.316), so the left ends near 0.158 of the source.
    voice->SetVolume(-600);
    voice->SetPan(1000);
    voice->Play(false);
    // The four frames past the eight samples show that a finished non-looping voice renders
    // silence.
    device->Render(samples.size() + 4);
    const std::vector<int16_t>& out = device->Recording();
    float gain = GainFromHundredthsDb(-600);
    float left = gain * GainFromHundredthsDb(-1000);
    for (size_t i = 0; i < samples.size(); ++i) {
        // A tolerance of one allows for rounding in the float mixing.
        EXPECT_NEAR(out[i * 2], std::lround(samples[i] * left), 1) << i;
        EXPECT_NEAR(out[i * 2 + 1], std::lround(samples[i] * gain), 1) << i;
    }
    for (size_t i = samples.size() * 2; i < out.size(); ++i)
        EXPECT_EQ(out[i], 0) << "silence after the end";
    // A non-looping voice stops by itself once its last frame has been mixed.
    EXPECT_FALSE(voice->IsPlaying());
}

TEST(AudioMixer, FrequencyIsAResamplingStep)
{
    auto device = std::make_shared<FakeAudioDevice>();
    std::vector<int16_t> samples = {0, 1000, 3000, -3000, 500, 700, 9000, 100};
    auto voice = AudioVoice::Create(device, Mono16(22050, samples));
    ASSERT_NE(voice, nullptr);
    // A new voice's frequency starts at the buffer's own rate.
    EXPECT_EQ(voice->GetFrequency(), 22050u);
    voice->Play(false);
    // At 22050 Hz against the 44100 Hz output, each output frame advances half a source frame, so
    // 14 output frames reach source position 6.5.
    device->Render(14);
    // Half a source frame per output frame: every second output lies halfway between two
    // source frames; past the last frame the last value holds.
    const std::vector<int16_t>& out = device->Recording();
    for (size_t i = 0; i < 14; ++i) {
        size_t index = i / 2;
        int32_t a = samples[index];
        // b falls back to a past the buffer's end, modelling the held last value; with 14 frames
        // the index never gets that far.
        int32_t b = index + 1 < samples.size() ? samples[index + 1] : a;
        double expected = (i % 2 == 0) ? a : (a + b) / 2.0;
        EXPECT_NEAR(out[i * 2], expected, 1.0) << i;
        EXPECT_EQ(out[i * 2], out[i * 2 + 1]) << "mono goes to both sides";
    }

    // Three quarters of a frame per output frame.
    device->ClearRecording();
    // 33075 / 44100 = 0.75 source frames per output frame. For example, output 3 sits at 2.25, a
    // quarter of the way from 3000 to -3000, so the expected value is 1500.
    voice->SetFrequency(33075);
    // The rewind is needed because the first run ended at the buffer's end and stopped the voice.
    voice->SetPosition(0);
    voice->Play(false);
    device->Render(8);
    for (size_t i = 0; i < 8; ++i) {
        double position = i * 0.75;
        size_t index = size_t(position);
        double fraction = position - double(index);
        double expected = samples[index] + (samples[index + 1] - samples[index]) * fraction;
        EXPECT_NEAR(device->Recording()[i * 2], expected, 1.0) << i;
    }

    // Frequencies are clamped to 100..100000 Hz, the same range SampleBuffer accepts for rates.
    voice->SetFrequency(5);
    EXPECT_EQ(voice->GetFrequency(), 100u);
    voice->SetFrequency(500000);
    EXPECT_EQ(voice->GetFrequency(), 100000u);
}

TEST(AudioMixer, EightBitAndStereoSamples)
{
    auto device = std::make_shared<FakeAudioDevice>();
    PcmFormat eight{2, 44100, 8};
    // Eight-bit samples are unsigned: each byte minus 128 is shifted up by 8 bits, so 128 gives 0,
    // 255 gives 127*256 and 0 gives -128*256. The four bytes form two stereo frames, left then
    // right.
    auto buffer = SampleBuffer::Create(eight, {128, 255, 0, 64});
    auto voice = AudioVoice::Create(device, buffer);
    ASSERT_NE(voice, nullptr);
    voice->Play(false);
    device->Render(2);
    std::vector<int16_t> expected = {0, 127 * 256, -128 * 256, -64 * 256};
    EXPECT_EQ(device->Recording(), expected);
}

TEST(AudioMixer, SaturatesInsteadOfWrapping)
{
    auto device = std::make_shared<FakeAudioDevice>();
    auto buffer = Mono16(44100, {30000, -30000, 20000, -20000});
    auto first = AudioVoice::Create(device, buffer);
    auto second = AudioVoice::Create(device, buffer);
    first->Play(false);
    second->Play(false);
    device->Render(4);
    // 30000 + 30000 = 60000 exceeds int16 and clamps to 32767, and -60000 clamps to -32768; 20000
    // + 20000 = 40000 clamps too.
    std::vector<int16_t> expected = {32767, 32767, -32768, -32768, 32767, 32767, -32768, -32768};
    EXPECT_EQ(device->Recording(), expected);
}

TEST(AudioMixer, LoopingVoiceWrapsAndStopKeepsPosition)
{
    auto device = std::make_shared<FakeAudioDevice>();
    auto voice = AudioVoice::Create(device, Mono16(44100, {100, 200, 300}));
    // Play(true) loops, so after frame 2 the voice wraps to frame 0.
    voice->Play(true);
    device->Render(7);
    EXPECT_TRUE(voice->IsPlaying());
    std::vector<int16_t> left;
    for (size_t i = 0; i < 7; ++i)
        left.push_back(device->Recording()[i * 2]);
    EXPECT_EQ(left, (std::vector<int16_t>{100, 200, 300, 100, 200, 300, 100}));

    // Seven frames of a three-frame loop leave the position at frame 1, which Stop keeps.
    voice->Stop();
    device->ClearRecording();
    device->Render(2);
    EXPECT_EQ(device->Recording(), (std::vector<int16_t>{0, 0, 0, 0}));
    // The recording still holds the two silent stereo frames, so index 4 is the left side of the
    // first frame after Play, which resumes at frame 1 (200). Without looping, the voice stops
    // after frames 1 and 2.
    voice->Play(false);
    device->Render(3);
    EXPECT_EQ(device->Recording()[4], 200) << "continues where it stopped";
    EXPECT_FALSE(voice->IsPlaying());
}

TEST(AudioMixer, OutputVolumeScalesEverything)
{
    OutputVolumeGuard guard;
    auto device = std::make_shared<FakeAudioDevice>();
    auto voice = AudioVoice::Create(device, Mono16(44100, {10000, -10000}));
    SetOutputVolume(0.5);
    voice->Play(false);
    device->Render(2);
    // The expected factor is the stored 16-bit-unit volume, not exactly 0.5.
    float half = float(32767.0 / 65535.0);
    EXPECT_EQ(device->Recording()[0], int16_t(std::lround(10000 * half)));
    // Index 2 is the left side of the second frame.
    EXPECT_EQ(device->Recording()[2], int16_t(std::lround(-10000 * half)));
}

TEST(AudioMixer, VoiceKeepsItsBufferAliveAfterTheOwnerLetsGo)
{
    auto device = std::make_shared<FakeAudioDevice>();
    auto buffer = Mono16(44100, std::vector<int16_t>(256, 1234));
    // The weak_ptr watches the buffer's lifetime without keeping it alive.
    std::weak_ptr<const SampleBuffer> watch = buffer;
    auto voice = AudioVoice::Create(device, buffer);
    voice->Play(false);
    // After this reset the voice is the buffer's only holder, so the buffer must stay alive while
    // it plays.
    buffer.reset();
    ASSERT_FALSE(watch.expired());
    device->Render(256);
    // Index 510 is the left side of frame 255, the last one, which shows the whole buffer was
    // still readable.
    EXPECT_EQ(device->Recording()[510], 1234);
    voice.reset();
    // Destroying the voice releases the buffer and frees its slot in the mixer.
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(device->Mixer().ActiveVoiceCount(), 0);
}

TEST(AudioMixer, FullVoiceTableRefusesANewVoice)
{
    // The constructor argument limits the voice table to two slots.
    auto device = std::make_shared<FakeAudioDevice>(2);
    auto buffer = Mono16(44100, {1, 2});
    auto a = AudioVoice::Create(device, buffer);
    auto b = AudioVoice::Create(device, buffer);
    EXPECT_NE(a, nullptr);
    EXPECT_NE(b, nullptr);
    // A third voice finds no free slot, and Create returns null rather than evicting one.
    EXPECT_EQ(AudioVoice::Create(device, buffer), nullptr);
    a.reset();
    // Freeing a's slot lets a new voice in; the returned pointer is a temporary and is destroyed
    // at the end of the statement.
    EXPECT_NE(AudioVoice::Create(device, buffer), nullptr);
    EXPECT_EQ(AudioVoice::Create(nullptr, buffer), nullptr);
}

// The feeder rests while there is nothing to feed: the mixer says so, and a source added
// later, or one asking to be fed, calls the hook that wakes it (outside the mixer's locks).
TEST(AudioMixer, SourcesToFeedAndTheFeedWantedHook)
{
    // The source only counts Feed calls; MixInto contributes nothing.
    struct CountingSource : MixerSource {
        int feeds = 0;
        void MixInto(float*, size_t) override {}
        void Feed() override { ++feeds; }
    };
    AudioMixer mixer(4);
    // With no sources, FeedSources reports nothing to feed.
    EXPECT_FALSE(mixer.FeedSources());
    int added = 0;
    mixer.SetFeedWantedHook([&] {
        ++added;
        // Outside the locks: the hook may use the mixer.
        EXPECT_TRUE(mixer.FeedSources());
    });
    CountingSource source;
    // Adding the first source calls the hook once, and the FeedSources inside the hook is the
    // first feed; the explicit call that follows is the second.
    mixer.AddSource(&source);
    EXPECT_EQ(added, 1);
    EXPECT_TRUE(mixer.FeedSources());
    EXPECT_EQ(source.feeds, 2);
    // WantFeed calls the hook again, which feeds a third time.
    mixer.WantFeed();
    EXPECT_EQ(added, 2);
    EXPECT_EQ(source.feeds, 3);
    mixer.RemoveSource(&source);
    // Once the only source is removed there is nothing to feed.
    EXPECT_FALSE(mixer.FeedSources());
    // With the hook cleared, AddSource and WantFeed call nothing, so the count stays at 2.
    mixer.SetFeedWantedHook(nullptr);
    mixer.AddSource(&source);
    mixer.WantFeed();
    EXPECT_EQ(added, 2);
    mixer.RemoveSource(&source);
}

TEST(AudioDevice, OverrideIsHandedOutAndNoDeviceIsNoFailure)
{
    {
        auto fake = std::make_shared<FakeAudioDevice>();
        auto device = TestSupport::ScopedSetting::Swap(SetAudioDeviceOverride, fake);
        // While swapped in, the override is what AcquireAudioDevice hands out.
        EXPECT_EQ(AcquireAudioDevice(), fake);
    }
    // Whatever the machine offers (tests run with SDL's dummy driver), opening and
    // closing the real device neither fails loudly nor hangs.
    std::shared_ptr<AudioDevice> real = AcquireAudioDevice();
    // A machine without output yields null, which does not fail the test.
    if (real) {
        // Repeated acquisition returns the same shared device.
        EXPECT_EQ(AcquireAudioDevice(), real) << "one shared device";
        auto voice = AudioVoice::Create(real, SampleBuffer::Create({1, 44100, 16}, std::vector<uint8_t>(400, 0)));
        ASSERT_NE(voice, nullptr);
        // The looping voice is still playing when it and the device go out of scope, and that
        // teardown must not hang.
        voice->Play(true);
    }
}
