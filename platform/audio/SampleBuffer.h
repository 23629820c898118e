#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace Platform {

// The layout of PCM data: interleaved channels, 8-bit unsigned or 16-bit signed
// little-endian samples.
struct PcmFormat {
    uint16_t channels = 1;
    uint32_t sampleRate = 22050;
    uint16_t bitsPerSample = 16;

    // Bytes of one frame (one sample of every channel).
    uint32_t BlockAlign() const { return uint32_t(channels) * bitsPerSample / 8; }
};

// Whether the mixer can play the format: 1 or 2 channels, 8 or 16 bits, a sample rate
// from kMinFrequency to kMaxFrequency.
bool IsPlayableFormat(const PcmFormat& format);

// Immutable PCM data of one loaded sound, shared by every voice that plays it: a voice
// keeps its buffer alive, so releasing a sound while a copy still plays is safe.
class SampleBuffer {
public:
    // Null when the format cannot be played or the data holds no whole frame. Bytes after
    // the last whole frame are dropped.
    static std::shared_ptr<const SampleBuffer> Create(const PcmFormat& format,
                                                      std::vector<uint8_t> bytes);

    const PcmFormat& Format() const { return mFormat; }
    uint64_t FrameCount() const { return mFrameCount; }
    const std::vector<uint8_t>& Bytes() const { return mBytes; }

    // Sample of a channel of a frame as a 16-bit value (8-bit data is scaled up). The
    // caller keeps frame below FrameCount and channel below the channel count.
    int32_t Sample(uint64_t frame, int channel) const
    {
        const uint8_t* p = mBytes.data() + frame * mBlockAlign;
        if (mFormat.bitsPerSample == 8)
            return (int32_t(p[channel]) - 128) * 256;
        p += channel * 2;
        return int16_t(uint16_t(p[0] | (p[1] << 8)));
    }

    SampleBuffer(const PcmFormat& format, std::vector<uint8_t> bytes);

private:
    PcmFormat mFormat;
    uint32_t mBlockAlign;
    uint64_t mFrameCount;
    std::vector<uint8_t> mBytes;
};

} // namespace Platform
