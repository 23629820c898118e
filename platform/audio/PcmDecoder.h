#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace Platform {

// Decodes a compressed or plain sound file held in memory to interleaved 16-bit frames,
// a piece at a time. One thread at a time.
class PcmDecoder {
public:
    virtual ~PcmDecoder() = default;
    virtual int Channels() const = 0;
    virtual uint32_t SampleRate() const = 0;
    // Reads up to maxFrames frames; 0 at the end of the data or when decoding fails.
    virtual size_t Read(int16_t* frames, size_t maxFrames) = 0;
    // Moves to a frame; false when the frame cannot be reached.
    virtual bool Seek(uint64_t frame) = 0;
};

// A decoder for a RIFF WAVE file (plain PCM, 8 or 16 bits) or an Ogg Vorbis file, told
// apart by their first bytes; null when the bytes are neither or the format cannot be
// played (see IsPlayableFormat). The decoder keeps the bytes alive.
std::unique_ptr<PcmDecoder> OpenPcmDecoder(std::shared_ptr<const std::vector<uint8_t>> bytes);

} // namespace Platform
