#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace TestSupport {

// The window the sound and music managers are given: any non-null address asks for the
// output device.
inline const int kSoundWindow = 0;

// Byte strings of sound files built in tests. Numbers are little-endian unless the name
// says BE.
std::string U16(uint16_t value);
std::string U32(uint32_t value);
std::string U32BE(uint32_t value);

// A RIFF chunk: 4-byte id, 32-bit length (the body's size unless given), the body, with no
// pad byte.
std::string RiffChunk(const std::string& id, const std::string& body);
std::string RiffChunk(const std::string& id, const std::string& body, uint32_t declaredLength);
// A "fmt " chunk of 16 bytes; block align and byte rate are computed.
std::string FmtChunk(uint16_t formatTag, uint16_t channels, uint32_t sampleRate, uint16_t bits);
// "RIFF", size, "WAVE" and the chunks.
std::string RiffWave(const std::string& chunks);
// A complete PCM WAV file of 16-bit samples (interleaved when stereo).
std::string Wav16(uint16_t channels, uint32_t sampleRate, const std::vector<int16_t>& samples);
std::string Pcm16(const std::vector<int16_t>& samples);

// A sine of the given amplitude and period in frames, as 16-bit samples.
std::vector<int16_t> Sine16(size_t frames, double amplitude, double periodFrames);

// The bytes of a file below the tests' data folder (tests/data); empty when missing.
std::string ReadTestData(const std::string& relativePath);

inline std::vector<uint8_t> ToBytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

} // namespace TestSupport
