/*
 * Builds WAV file bytes in memory from small pieces. The integer encoders feed RiffChunk, FmtChunk
 * and Pcm16, which Wav16 and RiffWave join into a whole file. Sine16 supplies sample data, and
 * ReadTestData loads stored fixtures from disk.
 */
#include "tests/support/SoundFixtures.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace TestSupport {

std::string U16(uint16_t value)
{
    // The low byte comes first, so 0x1234 gives the bytes 0x34, 0x12.
    return std::string{char(value & 0xFF), char(value >> 8)};
}

std::string U32(uint32_t value)
{
    return std::string{char(value & 0xFF), char((value >> 8) & 0xFF), char((value >> 16) & 0xFF),
                       char(value >> 24)};
}

std::string U32BE(uint32_t value)
{
    // The high byte comes first, so 0x01020304 gives 01, 02, 03, 04.
    return std::string{char(value >> 24), char((value >> 16) & 0xFF), char((value >> 8) & 0xFF),
                       char(value & 0xFF)};
}

std::string RiffChunk(const std::string& id, const std::string& body, uint32_t declaredLength)
{
    // Ids longer than four characters are cut to four, and shorter ones are not padded, so callers
    // pass four-character ids. declaredLength may differ from the body's size to build malformed
    // chunks.
    return id.substr(0, 4) + U32(declaredLength) + body;
}

std::string RiffChunk(const std::string& id, const std::string& body)
{
    return RiffChunk(id, body, uint32_t(body.size()));
}

std::string FmtChunk(uint16_t formatTag, uint16_t channels, uint32_t sampleRate, uint16_t bits)
{
    // Bytes per frame: 2 channels of 16 bits give 4, so at 44100 Hz the byte rate written next is
    // 176400.
    uint16_t blockAlign = uint16_t(channels * bits / 8);
    return RiffChunk("fmt ", U16(formatTag) + U16(channels) + U32(sampleRate) +
                                 U32(sampleRate * blockAlign) + U16(blockAlign) + U16(bits));
}

std::string RiffWave(const std::string& chunks)
{
    // The RIFF size counts the 4-byte "WAVE" tag plus the chunks, but not the 8 bytes of "RIFF"
    // and the size itself.
    return "RIFF" + U32(uint32_t(chunks.size() + 4)) + "WAVE" + chunks;
}

std::string Pcm16(const std::vector<int16_t>& samples)
{
    std::string bytes;
    for (int16_t sample : samples)
        bytes += U16(uint16_t(sample));
    return bytes;
}

std::string Wav16(uint16_t channels, uint32_t sampleRate, const std::vector<int16_t>& samples)
{
    return RiffWave(FmtChunk(1, channels, sampleRate, 16) + RiffChunk("data", Pcm16(samples)));
}

std::vector<int16_t> Sine16(size_t frames, double amplitude, double periodFrames)
{
    std::vector<int16_t> samples(frames);
    for (size_t i = 0; i < frames; ++i)
        samples[i] = int16_t(std::lround(amplitude * std::sin(2.0 * M_PI * double(i) / periodFrames)));
    return samples;
}

std::string ReadTestData(const std::string& relativePath)
{
    const char* root = std::getenv("ZORVA_TEST_DATA");
    // ZORVA_TEST_DATA, when set, replaces the folder fixed at build time. A missing file leaves
    // the stream failed, so the result is empty.
    std::ifstream in(std::string(root != nullptr ? root : ZORVA_SOURCE_TEST_DATA) + "/" + relativePath,
                     std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace TestSupport
