/*
 * Exercises the WAV, AU and Ogg decoders on byte strings built in memory with the fixture helpers,
 * plus one committed Ogg recording. The tests check which headers and chunk layouts decode, what
 * format and sample bytes come out, and that a refused file gives false rather than a usable
 * sound. A seeded mutation loop feeds damaged copies of each format to the decoders and to the
 * streaming PCM decoder. A last test mounts a pak archive and a fake audio device, then loads a
 * sound and a music track through the managers.
 */
#include "framework/audio/BassMusicInterface.h"
#include "framework/audio/DSoundInstance.h"
#include "framework/audio/DSoundManager.h"
#include "framework/audio/SoundFileReaders.h"
#include "framework/files/PakArchiveWriter.h"
#include "framework/files/PakInterface.h"

#include "platform/audio/FakeAudioDevice.h"
#include "platform/files/FileWriteTime.h"
#include "platform/audio/PcmDecoder.h"

#include "tests/support/ScopedSetting.h"
#include "tests/support/SoundFixtures.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <random>

using namespace Zorva;
using namespace TestSupport;

namespace {

// These wrappers turn a test string into the byte form each decoder takes; the Ogg decoder takes a
// shared, read-only byte vector rather than a plain vector.
bool Wav(const std::string& file, DecodedSound& sound) { return DecodeWavSound(ToBytes(file), sound); }
bool Au(const std::string& file, DecodedSound& sound) { return DecodeAuSound(ToBytes(file), sound); }
bool Ogg(const std::string& file, DecodedSound& sound)
{
    return DecodeOggSound(std::make_shared<const std::vector<uint8_t>>(ToBytes(file)), sound);
}

// Builds an AU file from the magic, five big-endian 32-bit header fields (data offset, data size,
// encoding, rate, channels) and the data. The header alone is 24 bytes, so an offset of 24 starts
// the data right after it.
std::string Au(uint32_t offset, uint32_t size, uint32_t encoding, uint32_t rate, uint32_t channels,
               const std::string& data)
{
    return ".snd" + U32BE(offset) + U32BE(size) + U32BE(encoding) + U32BE(rate) + U32BE(channels) + data;
}

// Four 16-bit samples, eight bytes, reused as the data chunk in the WAV tests so a decoded sound
// can be compared byte for byte.
const std::string kPcm = Pcm16({100, -200, 300, -400});

} // namespace

// With no fmt chunk the decoder falls back to one channel, 16 bits and 22050 Hz, and still returns
// the data chunk unchanged.
TEST(WavSound, WithoutFmtPlaysAsMonoSixteenBitAt22050)
{
    DecodedSound sound;
    ASSERT_TRUE(Wav(RiffWave(RiffChunk("data", kPcm)), sound));
    EXPECT_EQ(sound.format.channels, 1);
    EXPECT_EQ(sound.format.sampleRate, 22050u);
    EXPECT_EQ(sound.format.bitsPerSample, 16);
    EXPECT_EQ(sound.data, ToBytes(kPcm));
}

TEST(WavSound, FormatsAndSizesThatAreRefused)
{
    // Each case changes one thing in a file that would otherwise decode. The third argument of
    // RiffChunk overrides the declared length, so a chunk can claim more bytes than follow it.
    struct Case {
        const char* what;
        std::string file;
    } cases[] = {
        {"floating point", RiffWave(FmtChunk(3, 1, 44100, 32) + RiffChunk("data", kPcm))},
        {"no channels", RiffWave(FmtChunk(1, 0, 44100, 16) + RiffChunk("data", kPcm))},
        {"three channels", RiffWave(FmtChunk(1, 3, 44100, 16) + RiffChunk("data", kPcm))},
        {"rate 0", RiffWave(FmtChunk(1, 1, 0, 16) + RiffChunk("data", kPcm))},
        {"12 bits", RiffWave(FmtChunk(1, 1, 44100, 12) + RiffChunk("data", kPcm))},
        {"24 bits", RiffWave(FmtChunk(1, 1, 44100, 24) + RiffChunk("data", kPcm))},
        {"data longer than the file", RiffWave(RiffChunk("data", kPcm, 9))},
        {"data of 4 GB", RiffWave(RiffChunk("data", kPcm, 0xFFFFFFFFu))},
        {"a chunk reaching past the end", RiffWave(RiffChunk("LIST", "", 0xFFFFFFF0u) + RiffChunk("data", kPcm))},
        {"no data", RiffWave(FmtChunk(1, 1, 44100, 16))},
        {"a chunk header cut short", RiffWave(FmtChunk(1, 1, 44100, 16) + "dat")},
        {"fmt cut short", RiffWave(RiffChunk("fmt ", U16(1) + U16(1)))},
        {"not RIFF", "RIFX" + U32(4) + "WAVE" + RiffChunk("data", kPcm)},
        {"not WAVE", "RIFF" + U32(4) + "AVI " + RiffChunk("data", kPcm)},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        DecodedSound sound;
        EXPECT_FALSE(Wav(c.file, sound)) << c.what;
    }
    DecodedSound sound;
    // Two channels at 8 bits are accepted, so the refusals above come from the field each case
    // changes and not from the layout.
    ASSERT_TRUE(Wav(RiffWave(FmtChunk(1, 2, 11025, 8) + RiffChunk("data", "abcd")), sound));
    EXPECT_EQ(sound.format.channels, 2);
    EXPECT_EQ(sound.format.bitsPerSample, 8);
}

TEST(WavSound, ChunksAreWalkedByTheirDeclaredLengthWithoutPadBytes)
{
    DecodedSound sound;
    // A longer "fmt " chunk: its extra bytes are skipped.
    std::string longFmt = U16(1) + U16(2) + U32(8000) + U32(32000) + U16(4) + U16(16) + U16(0);
    // The fields add up to 18 bytes and the chunk declares 18, so the walker skips the 2 bytes
    // beyond the ones it reads and lands on the data header.
    ASSERT_TRUE(Wav(RiffWave(RiffChunk("fmt ", longFmt) + RiffChunk("data", kPcm)), sound));
    EXPECT_EQ(sound.format.channels, 2);
    EXPECT_EQ(sound.format.sampleRate, 8000u);
    // An odd-length chunk followed by a pad byte misplaces the next header by one byte.
    std::string padded = RiffWave(RiffChunk("LIST", "abc") + std::string(1, '\0') + RiffChunk("data", kPcm));
    // The pad byte becomes the first byte of the next chunk id, so no data chunk is found and
    // decoding fails.
    EXPECT_FALSE(Wav(padded, sound));
    std::string unpadded = RiffWave(RiffChunk("LIST", "abc") + RiffChunk("data", kPcm));
    EXPECT_TRUE(Wav(unpadded, sound));
}

TEST(WavSound, XorKeyAppliesOnlyBeforeTheData)
{
    DecodedSound sound;
    std::string plain = "\x01\x02\x03\x04";
    // The key byte 0x5A is xored into each data byte: 0x01 becomes 0x5B and 0x04 becomes 0x5E.
    ASSERT_TRUE(Wav(RiffWave(RiffChunk("xor ", "\x5A") + RiffChunk("data", plain)), sound));
    EXPECT_EQ(sound.data, (std::vector<uint8_t>{0x5B, 0x58, 0x59, 0x5E}));
    // A key chunk placed after the data chunk leaves the returned bytes as stored.
    ASSERT_TRUE(Wav(RiffWave(RiffChunk("data", plain) + RiffChunk("xor ", "\x5A")), sound));
    EXPECT_EQ(sound.data, ToBytes(plain));
}

TEST(WavSound, DependencyMustKeepItsWriteTime)
{
    TempDir dir;
    dir.WriteFile("source.ogg", "source");
    uint64_t time = Platform::FileWriteTime(dir.File("source.ogg"));
    ASSERT_NE(time, 0u);
    // Builds a dep chunk from a 16-bit name length, the name, and the stored write time as its low
    // and high 32-bit halves. Decoding succeeds only while the stored time equals the file's
    // current write time.
    auto dep = [](const std::string& name, uint64_t stored) {
        return RiffChunk("dep ", U16(uint16_t(name.size())) + name + U32(uint32_t(stored)) +
                                     U32(uint32_t(stored >> 32)));
    };
    DecodedSound sound;
    EXPECT_TRUE(Wav(RiffWave(dep(dir.File("source.ogg"), time) + RiffChunk("data", kPcm)), sound));
    EXPECT_FALSE(Wav(RiffWave(dep(dir.File("source.ogg"), time + 1) + RiffChunk("data", kPcm)), sound));
    // A change in the high half alone is also caught, so both halves take part in the comparison.
    EXPECT_FALSE(Wav(RiffWave(dep(dir.File("source.ogg"), time + (1ull << 32)) + RiffChunk("data", kPcm)), sound));
    EXPECT_FALSE(Wav(RiffWave(dep(dir.File("missing.ogg"), time) + RiffChunk("data", kPcm)), sound));
    // A file that cannot be opened has the time 0.
    EXPECT_TRUE(Wav(RiffWave(dep(dir.File("missing.ogg"), 0) + RiffChunk("data", kPcm)), sound));
    // A name length above 255 reads 255 bytes, then the time.
    std::string longName = dir.Path() + "/" + std::string(255 - dir.Path().size() - 1, 'n');
    // The name is exactly 255 characters and names no existing file. The stored time of 0
    // therefore matches only if 255 name bytes are taken before the time. The chunk's real size
    // keeps the walk to the data chunk intact.
    std::string chunk = U16(300) + longName + U32(0) + U32(0);
    EXPECT_TRUE(Wav(RiffWave(RiffChunk("dep ", chunk) + RiffChunk("data", kPcm)), sound));
}

TEST(AuSound, MuLawTable)
{
    // Fixed expansions of single 8-bit codes to 16-bit values; the loop below then checks
    // properties over all 256 codes.
    struct Case {
        uint8_t code;
        int16_t value;
    } cases[] = {
        {0xFF, 0},     {0x7F, 0},     {0x80, 31616}, {0x00, -31616}, {0xF0, 120},  {0x70, -120},
        {0xEF, 128},   {0xE0, 368},   {0xDF, 384},   {0xD0, 864},    {0xC0, 1856}, {0xB0, 3840},
        {0xA0, 7808},  {0x90, 15744}, {0x8F, 16256}, {0x81, 30592},  {0x01, -30592},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MuLawToLinear(c.code), c.value) << int(c.code);
    // Symmetric, and monotonic within each half.
    for (int code = 128; code < 256; ++code) {
        EXPECT_EQ(MuLawToLinear(uint8_t(code)), -MuLawToLinear(uint8_t(code - 128))) << code;
        if (code > 128) {
            // As the code rises within the upper half, the value never rises: 0x80 gives 31616,
            // while 0xFF gives 0.
            EXPECT_LE(MuLawToLinear(uint8_t(code)), MuLawToLinear(uint8_t(code - 1))) << code;
        }
    }
}

TEST(AuSound, EncodingsAndBounds)
{
    DecodedSound sound;
    // Offset 28 skips four padding bytes after the 24-byte header, and size 4 takes the four
    // codes. Each code expands to a 16-bit sample, so 4 bytes become 8.
    ASSERT_TRUE(Au(Au(28, 4, 1, 8000, 1, "pad!" + std::string("\x80\xFF\x00\x7F", 4)), sound));
    EXPECT_EQ(sound.format.bitsPerSample, 16);
    EXPECT_EQ(sound.format.sampleRate, 8000u);
    EXPECT_EQ(sound.data, ToBytes(Pcm16({31616, 0, -31616, 0})));

    // Linear 8-bit samples are signed; the mixer's are unsigned.
    ASSERT_TRUE(Au(Au(24, 3, 2, 11025, 1, std::string("\x00\x7F\x80", 3)), sound));
    EXPECT_EQ(sound.format.bitsPerSample, 8);
    // Each byte gains 0x80: 0x00 becomes 0x80, 0x7F becomes 0xFF and 0x80 wraps to 0x00.
    EXPECT_EQ(sound.data, (std::vector<uint8_t>{0x80, 0xFF, 0x00}));

    // Encodings 3 and 6 are refused, as are sizes or offsets that point beyond the file, a zero
    // rate or channel count, and a short or wrong header.
    struct Case {
        const char* what;
        std::string file;
    } cases[] = {
        {"16-bit linear", Au(24, 4, 3, 8000, 1, "abcd")},
        {"float", Au(24, 4, 6, 8000, 1, "abcd")},
        {"size past the end", Au(24, 5, 1, 8000, 1, "abcd")},
        {"size of 4 GB", Au(24, 0xFFFFFFFFu, 1, 8000, 1, "abcd")},
        {"offset past the end", Au(0xFFFFFFF0u, 1, 1, 8000, 1, "abcd")},
        {"no channels", Au(24, 4, 1, 8000, 0, "abcd")},
        {"rate 0", Au(24, 4, 1, 0, 1, "abcd")},
        {"no data", Au(24, 0, 1, 8000, 1, "")},
        {"header cut short", ".snd" + U32BE(24)},
        {"not AU", "RIFF" + U32BE(24) + U32BE(4) + U32BE(1) + U32BE(8000) + U32BE(1) + "abcd"},
    };
    for (const Case& c : cases) {
        DecodedSound refused;
        bool loaded = Au(c.file, refused);
        // An empty sound may decode but can never become a sound buffer.
        EXPECT_TRUE(!loaded || Platform::SampleBuffer::Create(refused.format, refused.data) == nullptr) << c.what;
    }
}

TEST(OggSound, DecodesTheCommittedToneAndRefusesDamage)
{
    // The committed file holds 13230 stereo frames at 44100 Hz, 0.3 seconds; at 2 channels of 16
    // bits that is 52920 bytes.
    std::string ogg = ReadTestData("audio/tone.ogg");
    DecodedSound sound;
    ASSERT_TRUE(Ogg(ogg, sound));
    EXPECT_EQ(sound.format.channels, 2);
    EXPECT_EQ(sound.format.sampleRate, 44100u);
    EXPECT_EQ(sound.data.size(), 13230u * 4);
    // Cut short, the stream ends before the length its last page claimed... or the
    // last page is gone and so is the length: either way nothing half-decoded is kept.
    EXPECT_FALSE(Ogg(ogg.substr(0, ogg.size() / 2), sound));
    EXPECT_FALSE(Ogg(ogg.substr(0, 50), sound));
    EXPECT_FALSE(Ogg("", sound));
}

// Mutated sound files give a clean refusal or a playable sound, never a crash.
TEST(SoundReaders, SurviveMutatedInput)
{
    // The seed files are a WAV with fmt, xor, LIST and data chunks, and an AU whose offset of 32
    // leaves an 8-byte comment before 64 codes. The committed Ogg file is the third.
    std::string wav = RiffWave(FmtChunk(1, 2, 22050, 16) + RiffChunk("xor ", "\x11") +
                               RiffChunk("LIST", "info") + RiffChunk("data", Pcm16(Sine16(64, 9000, 16))));
    std::string au = Au(32, 64, 1, 8000, 1, "comment!" + std::string(64, '\x55'));
    std::string ogg = ReadTestData("audio/tone.ogg");
    ASSERT_FALSE(ogg.empty());
    // A fixed seed makes every run mutate the same way, so a failure repeats.
    std::mt19937 random(12345);
    // Applies one to four edits: overwrite a byte, flip one bit, cut the string at that point, or
    // insert a random byte. A cut can empty the string, which ends the edits early.
    auto mutate = [&random](std::string bytes) {
        int edits = 1 + int(random() % 4);
        for (int i = 0; i < edits && !bytes.empty(); ++i) {
            size_t at = random() % bytes.size();
            switch (random() % 4) {
            case 0: bytes[at] = char(random()); break;
            case 1: bytes[at] = char(bytes[at] ^ (1 << (random() % 8))); break;
            case 2: bytes.resize(at); break;
            default: bytes.insert(at, 1, char(random())); break;
            }
        }
        return bytes;
    };
    // A decode that reports success must leave a format the platform can play; a refusal needs no
    // further check.
    auto check = [](bool loaded, const DecodedSound& sound) {
        if (loaded) {
            EXPECT_TRUE(Platform::IsPlayableFormat(sound.format));
        }
    };
    for (int round = 0; round < 2000; ++round) {
        DecodedSound sound;
        check(Wav(mutate(wav), sound), sound);
        check(Au(mutate(au), sound), sound);
    }
    for (int round = 0; round < 1000; ++round) {
        DecodedSound sound;
        check(Ogg(mutate(ogg), sound), sound);
        // The streaming decoder gets its own mutated copy and is drained until Read returns 0 or
        // less. Its buffer holds 4096 frames of two 16-bit samples.
        auto decoder = Platform::OpenPcmDecoder(std::make_shared<const std::vector<uint8_t>>(ToBytes(mutate(ogg))));
        if (decoder) {
            std::vector<int16_t> frames(4096 * 2);
            while (decoder->Read(frames.data(), 4096) > 0) {
            }
        }
    }
}

TEST(SoundReaders, SoundsAndMusicComeFromMountedArchives)
{
    TempDir dir;
    PakArchiveWriter writer;
    // The archive stores a backslash path with capitals. The manager below asks for it in other
    // capitals and without the extension, and must still find the .wav entry.
    ASSERT_TRUE(writer.AddFile("sounds\\Click.wav", ToBytes(Wav16(1, 22050, {5, 6, 7})), 0));
    ASSERT_TRUE(writer.AddFile("music/menu.wav", ToBytes(Wav16(2, 44100, std::vector<int16_t>(200, 9))), 0));
    ASSERT_TRUE(writer.WriteFile(dir.File("test.pak")));
    PakInterface pak;
    // These guards stay alive for the whole test, so the mounted archive and the fake device
    // outlast the block below.
    auto layer = TestSupport::ScopedSetting::Swap(SetPakInterface, &pak);
    ASSERT_TRUE(pak.AddPakFile(dir.File("test.pak")));

    auto device = std::make_shared<Platform::FakeAudioDevice>();
    auto output = TestSupport::ScopedSetting::Swap(Platform::SetAudioDeviceOverride, device);
    {
        int window = 0;
        DSoundManager sounds(&window, false);
        EXPECT_TRUE(sounds.LoadSound(4, "SOUNDS\\click"));
        auto* instance = static_cast<DSoundInstance*>(sounds.GetSoundInstance(4));
        ASSERT_NE(instance, nullptr);
        // Three frames, one for each mono sample written into Click.wav, show the decoded data
        // came from the archive.
        EXPECT_EQ(instance->GetVoice()->Sample()->FrameCount(), 3u);
        BassMusicInterface music(&window);
        EXPECT_TRUE(music.LoadMusic(0, "music\\menu.wav"));
    }
}
