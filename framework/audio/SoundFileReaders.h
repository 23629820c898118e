#pragma once

#include "platform/audio/SampleBuffer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Zorva {

// PCM data read from a sound file, ready to become a sound buffer.
struct DecodedSound {
    Platform::PcmFormat format;
    std::vector<uint8_t> data;
};

// The whole of a file, read through the file layer (mounted archives first, then the
// disk). False when it is missing or cannot be read to its end.
bool ReadWholeFile(const std::string& fileName, std::vector<uint8_t>& bytes);

// The sound file formats. Each answers false for a file it cannot use, without touching
// more than the bytes it was given; formats the mixer cannot play are refused.
//
// WAV: "RIFF"/"WAVE" with chunks walked by their declared lengths (no pad byte is
// skipped). "fmt " (format tag 1 only) sets the format, which is 1 channel, 22050 Hz,
// 16 bits until then; "xor " sets a byte every data byte is combined with; "dep " names a
// file on disk (never in an archive) and its last-write time, and the WAV file is
// refused unless that file still has that time (so the source it was made from is loaded
// instead); "data" ends the reading.
bool DecodeWavSound(const std::vector<uint8_t>& file, DecodedSound& sound);
// Sun audio (".snd"): 8-bit mu-law (decoded to 16 bits) or 8-bit linear; nothing else.
bool DecodeAuSound(const std::vector<uint8_t>& file, DecodedSound& sound);
// Ogg Vorbis to 16-bit samples; the whole length the stream claims must decode.
bool DecodeOggSound(std::shared_ptr<const std::vector<uint8_t>> file, DecodedSound& sound);

// The mu-law code table of the AU reader: a piecewise-linear form of its own, from 0 up
// to +/-31616, that differs slightly from the published tables.
int16_t MuLawToLinear(uint8_t code);

} // namespace Zorva
