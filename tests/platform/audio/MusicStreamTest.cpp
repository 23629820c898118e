/*
 * Tests for the music path cover WavePcmDecoder and OggVorbisDecoder turning byte blobs into
 * interleaved 16-bit frames, OpenPcmDecoder refusing bytes it cannot decode, and MusicStream
 * playing through a FakeAudioDevice or the real device. Inputs come from the SoundFixtures
 * helpers, mostly a mono ramp whose every output sample shows which source frame and gain produced
 * it. Stream tests call Play, Pause, Stop, SetPosition or SetLooping, render a set number of
 * frames, and read the left channel of the stereo recording. Where a test must see when decoding
 * is asked for, a feed-wanted hook on the device's mixer does the feeding.
 */
#include "platform/audio/AudioVoice.h"
#include "platform/audio/FakeAudioDevice.h"
#include "platform/audio/MusicStream.h"
#include "platform/audio/OggVorbisDecoder.h"
#include "platform/audio/PcmDecoder.h"
#include "platform/audio/WavePcmDecoder.h"

#include "tests/support/SoundFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Platform;
using namespace TestSupport;

namespace {

// Decoders and streams take the encoded bytes as a shared pointer to a const vector, so this wraps
// a fixture string that way.
std::shared_ptr<const std::vector<uint8_t>> Shared(const std::string& bytes)
{
    return std::make_shared<const std::vector<uint8_t>>(ToBytes(bytes));
}

// A mono ramp 0, 10, 20, ... at 44100 Hz, so every output sample tells its frame.
std::vector<int16_t> Ramp(size_t frames)
{
    // Values stay within int16 up to 3277 frames; the tests use at most 3000.
    std::vector<int16_t> samples(frames);
    for (size_t i = 0; i < frames; ++i)
        samples[i] = int16_t(i * 10);
    return samples;
}

std::vector<int16_t> LeftChannel(const std::vector<int16_t>& recording)
{
    std::vector<int16_t> left;
    // The even indices of the interleaved stereo recording are the left side.
    for (size_t i = 0; i < recording.size(); i += 2)
        left.push_back(recording[i]);
    return left;
}

} // namespace

TEST(WavePcmDecoder, ReadsPlainPcmAndRefusesTheRest)
{
    std::string pcm = Pcm16({1, -2, 3, -4});
    // Two channels and four samples make two stereo frames.
    auto decoder = WavePcmDecoder::Open(Shared(Wav16(2, 22050, {1, -2, 3, -4})));
    ASSERT_NE(decoder, nullptr);
    EXPECT_EQ(decoder->Channels(), 2);
    EXPECT_EQ(decoder->SampleRate(), 22050u);
    int16_t frames[8] = {};
    // Read counts frames, not samples: asking for 4 returns the 2 there are, and frames[3] is the
    // right side of the second frame. The read at the end returns 0.
    EXPECT_EQ(decoder->Read(frames, 4), 2u);
    EXPECT_EQ(frames[3], -4);
    EXPECT_EQ(decoder->Read(frames, 4), 0u);

    // Each case differs from a valid file in one way: format tag 3 instead of PCM's 1, the data
    // chunk ahead of fmt, zero channels, a zero rate, 24-bit samples, a RIFX header, or an fmt
    // chunk only four bytes long.
    struct Case {
        const char* what;
        std::string bytes;
    } refused[] = {
        {"float samples", RiffWave(FmtChunk(3, 1, 44100, 32) + RiffChunk("data", pcm))},
        {"data before fmt", RiffWave(RiffChunk("data", pcm) + FmtChunk(1, 1, 44100, 16))},
        {"no channels", RiffWave(FmtChunk(1, 0, 44100, 16) + RiffChunk("data", pcm))},
        {"rate 0", RiffWave(FmtChunk(1, 1, 0, 16) + RiffChunk("data", pcm))},
        {"24 bits", RiffWave(FmtChunk(1, 1, 44100, 24) + RiffChunk("data", pcm))},
        {"not RIFF", "RIFX" + U32(4) + "WAVE"},
        {"short fmt", RiffWave(RiffChunk("fmt ", U16(1) + U16(1)) + RiffChunk("data", pcm))},
    };
    for (const Case& c : refused)
        EXPECT_EQ(WavePcmDecoder::Open(Shared(c.bytes)), nullptr) << c.what;
}

TEST(WavePcmDecoder, DataIsBoundedByTheFileAndOddChunksArePadded)
{
    // The LIST chunk has the odd length 3 and is followed by a pad byte the parser must skip to
    // find fmt. The data chunk claims 0x7FFFFFF0 bytes, but only 3 follow.
    std::string bytes = RiffWave(RiffChunk("LIST", "abc") + std::string(1, '\0') + FmtChunk(1, 1, 8000, 8) +
                                 RiffChunk("data", std::string("\x80\xFF\x00", 3), 0x7FFFFFF0u));
    auto decoder = WavePcmDecoder::Open(Shared(bytes));
    ASSERT_NE(decoder, nullptr);
    int16_t frames[8] = {};
    // The read is cut to the 3 bytes actually present, each one an 8-bit mono frame.
    ASSERT_EQ(decoder->Read(frames, 8), 3u);
    // Unsigned 8-bit conversion works as in the mixer: 0x80 gives 0, 0xFF gives 127*256 and 0x00
    // gives -128*256.
    EXPECT_EQ(frames[0], 0);
    EXPECT_EQ(frames[1], 127 * 256);
    EXPECT_EQ(frames[2], -128 * 256);
    // Seek takes a frame index; 4 lies past the three frames and is refused.
    EXPECT_TRUE(decoder->Seek(1));
    EXPECT_FALSE(decoder->Seek(4));
}

TEST(OggVorbisDecoder, DecodesTheCommittedTone)
{
    std::string ogg = ReadTestData("audio/tone.ogg");
    ASSERT_FALSE(ogg.empty());
    auto decoder = OggVorbisDecoder::Open(Shared(ogg));
    ASSERT_NE(decoder, nullptr);
    EXPECT_EQ(decoder->Channels(), 2);
    EXPECT_EQ(decoder->SampleRate(), 44100u);
    // 13230 frames at 44100 Hz is 0.3 s.
    EXPECT_EQ(decoder->TotalFrames(), 13230);
    std::vector<int16_t> pcm(20000 * 2);
    size_t frames = 0;
    // The loop ends when Read returns 0 and never asks for more than the room left in the
    // 20000-frame buffer.
    while (size_t got = decoder->Read(pcm.data() + frames * 2, 20000 - frames))
        frames += got;
    EXPECT_EQ(frames, 13230u);
    // 440 Hz left and 660 Hz right at half scale: count rising zero crossings.
    int crossingsLeft = 0, crossingsRight = 0, peak = 0;
    // A rising crossing is a negative sample followed by a non-negative one, once per cycle: 440
    // Hz over 0.3 s gives 132 and 660 Hz gives 198. Half scale is 16384, and the wide peak
    // tolerance allows for lossy coding.
    for (size_t i = 1; i < frames; ++i) {
        crossingsLeft += pcm[(i - 1) * 2] < 0 && pcm[i * 2] >= 0;
        crossingsRight += pcm[(i - 1) * 2 + 1] < 0 && pcm[i * 2 + 1] >= 0;
        peak = std::max(peak, std::abs(int(pcm[i * 2])));
    }
    EXPECT_NEAR(crossingsLeft, 132, 2);
    EXPECT_NEAR(crossingsRight, 198, 2);
    EXPECT_NEAR(peak, 16384, 1200);

    // OpenPcmDecoder refuses an Ogg signature with nothing after it, empty bytes, and a null
    // pointer alike.
    EXPECT_EQ(OpenPcmDecoder(Shared("OggS but nothing more")), nullptr);
    EXPECT_EQ(OpenPcmDecoder(Shared("")), nullptr);
    EXPECT_EQ(OpenPcmDecoder(nullptr), nullptr);
}

TEST(MusicStream, PlaysWithVolumeAndStopsAtTheEnd)
{
    auto device = std::make_shared<FakeAudioDevice>();
    auto stream = MusicStream::Create(device, Shared(Wav16(1, 44100, Ramp(3000))));
    ASSERT_NE(stream, nullptr);
    // A new stream is Stopped and contributes silence until Play.
    EXPECT_EQ(stream->GetState(), MusicStream::State::Stopped);
    device->Render(100);
    EXPECT_EQ(device->Recording(), std::vector<int16_t>(200, 0)) << "silent until played";

    device->ClearRecording();
    // Volume 0.5 halves the ramp, so frame i becomes i*5.
    stream->SetVolume(0.5f);
    stream->Play(false);
    EXPECT_EQ(stream->GetState(), MusicStream::State::Playing);
    // 3100 frames cover the 3000-frame stream plus 100 past its end.
    device->Render(3100);
    std::vector<int16_t> left = LeftChannel(device->Recording());
    for (size_t i = 0; i < 2999; ++i)
        ASSERT_EQ(left[i], int16_t(i * 5)) << i;
    // Frame 3050 lies past the end and is silent, and by then the stream reports Stopped by
    // itself.
    EXPECT_EQ(left[3050], 0);
    // Index 201 is the right side of frame 100: 100*10*0.5 = 500.
    EXPECT_EQ(device->Recording()[201], 500) << "mono goes to both sides";
    EXPECT_EQ(stream->GetState(), MusicStream::State::Stopped);

    // Played to the end, the next Play starts over.
    device->ClearRecording();
    stream->Play(false);
    device->Render(10);
    // Frame 9 reads 9*10*0.5 = 45, which shows the position went back to 0.
    EXPECT_EQ(LeftChannel(device->Recording())[9], 45);
}

TEST(MusicStream, PauseStopRestartAndPosition)
{
    auto device = std::make_shared<FakeAudioDevice>();
    auto stream = MusicStream::Create(device, Shared(Wav16(1, 44100, Ramp(3000))));
    stream->Play(false);
    // After 100 frames, Pause holds the position at frame 100 and the stream renders silence.
    device->Render(100);
    stream->Pause();
    EXPECT_EQ(stream->GetState(), MusicStream::State::Paused);
    device->ClearRecording();
    device->Render(50);
    EXPECT_EQ(device->Recording(), std::vector<int16_t>(100, 0));
    stream->Play(false);
    device->ClearRecording();
    device->Render(1);
    // Frame 100 of the ramp at full volume is 1000.
    EXPECT_EQ(device->Recording()[0], 1000) << "resumes at frame 100";

    // After Stop, Play(false) resumes at frame 101 (1010), right after the one frame just
    // rendered.
    stream->Stop();
    stream->Play(false);
    device->ClearRecording();
    device->Render(1);
    EXPECT_EQ(device->Recording()[0], 1010) << "Stop keeps the position";

    // Play(true) restarts at frame 0.
    stream->Play(true);
    device->ClearRecording();
    device->Render(1);
    EXPECT_EQ(device->Recording()[0], 0) << "restart";

    // SetPosition takes bytes of 16-bit output; this mono stream has 2 bytes per frame, so 4000
    // bytes is frame 2000, whose value is 20000.
    EXPECT_TRUE(stream->SetPosition(2000 * 2));
    device->ClearRecording();
    device->Render(1);
    EXPECT_EQ(device->Recording()[0], 20000) << "byte position of 16-bit output";
    // Byte 6002 is frame 3001, past the 3000-frame end, so the jump is refused.
    EXPECT_FALSE(stream->SetPosition(3001 * 2));
}

// Starting or jumping decodes only a short stretch at once: the stream asks the feeder to
// top it up now, after letting go of its decoder (the hook feeds here as the feeder would).
TEST(MusicStream, StartAndJumpAskForAFeed)
{
    auto device = std::make_shared<FakeAudioDevice>();
    auto stream = MusicStream::Create(device, Shared(Wav16(1, 44100, Ramp(3000))));
    int wanted = 0;
    // The hook feeds at once, as the feeder would, and counts each request for a feed.
    device->Mixer().SetFeedWantedHook([&] {
        ++wanted;
        device->Mixer().FeedSources();
    });
    // Starting playback asks for one feed.
    stream->Play(true);
    EXPECT_EQ(wanted, 1);
    // A jump while playing asks for another.
    EXPECT_TRUE(stream->SetPosition(1000 * 2));
    EXPECT_EQ(wanted, 2);
    // While stopped, a jump only moves the position, and the refused jump changes nothing.
    stream->Stop();
    EXPECT_TRUE(stream->SetPosition(10 * 2));
    EXPECT_FALSE(stream->SetPosition(3001 * 2));
    EXPECT_EQ(wanted, 2) << "a stopped stream and a refused jump decode nothing";
    // Play asks for a feed; the rendered frame then shows frame 10 (100) from the earlier jump.
    stream->Play(false);
    EXPECT_EQ(wanted, 3);
    device->Render(1);
    EXPECT_EQ(device->Recording()[0], 100);
    // The hook's lambda captures device by reference, so it is cleared before the test ends.
    device->Mixer().SetFeedWantedHook(nullptr);
}

TEST(MusicStream, LoopsWhenAskedEvenAfterTheDecoderReachedTheEnd)
{
    auto device = std::make_shared<FakeAudioDevice>();
    auto stream = MusicStream::Create(device, Shared(Wav16(1, 44100, Ramp(500))));
    // The whole file is decoded when playback starts, before looping is switched on.
    stream->Play(true);
    // Looping switched on after the decoder has reached the end must still make the stream wrap.
    stream->SetLooping(true);
    device->Render(1600);
    std::vector<int16_t> left = LeftChannel(device->Recording());
    // Frame 499 is the last (4990). Frame 501 is frame 1 of the second pass (10), and 1501 = 3*500
    // + 1 gives 10 again.
    EXPECT_EQ(left[499], 4990);
    EXPECT_EQ(left[501], 10);
    EXPECT_EQ(left[1501], 10);
    EXPECT_EQ(stream->GetState(), MusicStream::State::Playing);

    // With looping off, the current pass ends and the stream stops; 40000 frames is far more than
    // one 500-frame pass.
    stream->SetLooping(false);
    device->Render(40000);
    EXPECT_EQ(stream->GetState(), MusicStream::State::Stopped);
}

TEST(MusicStream, ResamplesOtherRatesAndPlaysStereoOgg)
{
    auto device = std::make_shared<FakeAudioDevice>();
    // At 22050 Hz against the 44100 Hz output, each source frame spans two output frames and every
    // second one lies halfway, so the ramp 0, 10, 20 plays as 0, 5, 10, 15.
    auto slow = MusicStream::Create(device, Shared(Wav16(1, 22050, Ramp(100))));
    slow->Play(false);
    device->Render(6);
    std::vector<int16_t> left = LeftChannel(device->Recording());
    EXPECT_EQ(left, (std::vector<int16_t>{0, 5, 10, 15, 20, 25}));
    slow.reset();

    device->ClearRecording();
    auto ogg = Shared(ReadTestData("audio/tone.ogg"));
    auto stream = MusicStream::Create(device, ogg);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->Channels(), 2);
    stream->Play(false);
    // 20000 frames exceed the 13230-frame tone, so by now the stream has stopped.
    device->Render(20000);
    EXPECT_EQ(stream->GetState(), MusicStream::State::Stopped);
    // A separate decoder over the same bytes is the reference: at 44100 Hz stereo and full volume,
    // the stream must reproduce its first 1000 frames sample for sample.
    auto decoder = OggVorbisDecoder::Open(ogg);
    std::vector<int16_t> direct(1000 * 2);
    ASSERT_EQ(decoder->Read(direct.data(), 1000), 1000u);
    for (size_t i = 0; i < direct.size(); ++i)
        ASSERT_EQ(device->Recording()[i], direct[i]) << i;
}

TEST(MusicStream, RefusesWhatItCannotDecode)
{
    auto device = std::make_shared<FakeAudioDevice>();
    // Bytes no decoder recognises and a null device both make Create return null.
    EXPECT_EQ(MusicStream::Create(device, Shared("ID3\x03 an mp3 file")), nullptr);
    EXPECT_EQ(MusicStream::Create(nullptr, Shared(Wav16(1, 44100, Ramp(10)))), nullptr);
}

// The real device's callback and feeder run while the main thread works the streams and
// voices; run under a thread sanitizer this shows the locking.
TEST(MusicStream, MainThreadWorkWhileTheRealDeviceRuns)
{
    std::shared_ptr<AudioDevice> device = AcquireAudioDevice();
    if (!device)
        GTEST_SKIP() << "no audio output on this machine";
    auto bytes = Shared(Wav16(2, 22050, Sine16(3000, 8000, 50)));
    auto sample = SampleBuffer::Create({1, 44100, 16}, ToBytes(Pcm16(Sine16(500, 8000, 20))));
    // Each round drives a new stream and voice through every control call while the device runs,
    // then drops both at the end of the round.
    for (int round = 0; round < 300; ++round) {
        auto stream = MusicStream::Create(device, bytes);
        ASSERT_NE(stream, nullptr);
        // Alternating restart with resume, and looping on every third round, vary the state each
        // call meets.
        stream->Play(round % 2 == 0);
        stream->SetLooping(round % 3 == 0);
        stream->SetVolume(0.5f);
        auto voice = AudioVoice::Create(device, sample);
        ASSERT_NE(voice, nullptr);
        voice->SetVolume(-600);
        voice->Play(true);
        // Positions grow by 4 bytes a round, one frame of this stereo 16-bit stream.
        stream->SetPosition(uint64_t(round) * 4);
        stream->Pause();
        stream->Play(false);
        // Play after Pause must leave the Paused state, whether the stream then plays or has
        // already stopped.
        EXPECT_NE(stream->GetState(), MusicStream::State::Paused);
        // The main thread feeds too, alongside the device's own feeder.
        device->Mixer().FeedSources();
    }
}
