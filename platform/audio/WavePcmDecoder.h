#pragma once

#include "platform/audio/PcmDecoder.h"
#include "platform/audio/SampleBuffer.h"

namespace Platform {

// Plain PCM from a RIFF WAVE file in memory: the "fmt " chunk (format tag 1) must come
// before the "data" chunk; odd-length chunks are followed by a pad byte. The data is
// bounded by the bytes really in the file.
class WavePcmDecoder : public PcmDecoder {
public:
    // Null when the bytes are not such a file or the format cannot be played.
    static std::unique_ptr<WavePcmDecoder> Open(std::shared_ptr<const std::vector<uint8_t>> bytes);

    int Channels() const override { return mFormat.channels; }
    uint32_t SampleRate() const override { return mFormat.sampleRate; }
    size_t Read(int16_t* frames, size_t maxFrames) override;
    bool Seek(uint64_t frame) override;

    WavePcmDecoder(std::shared_ptr<const std::vector<uint8_t>> bytes, const PcmFormat& format,
                   uint64_t dataOffset, uint64_t frameCount);

private:
    std::shared_ptr<const std::vector<uint8_t>> mBytes;
    PcmFormat mFormat;
    uint64_t mDataOffset;
    uint64_t mFrameCount;
    uint64_t mFrame = 0;
};

} // namespace Platform
