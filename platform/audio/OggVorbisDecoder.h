#pragma once

#include "platform/audio/PcmDecoder.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Platform {

// Ogg Vorbis from memory through the integer Vorbis decoder, to 16-bit frames.
class OggVorbisDecoder : public PcmDecoder {
public:
    // Null when the bytes are no Vorbis stream or the channel count or rate cannot be
    // played.
    static std::unique_ptr<OggVorbisDecoder> Open(std::shared_ptr<const std::vector<uint8_t>> bytes);
    ~OggVorbisDecoder() override;

    int Channels() const override { return mChannels; }
    uint32_t SampleRate() const override { return mSampleRate; }
    // Frames per channel of the whole stream as its last page claims; -1 when unknown.
    // Outside data: never trust it for an allocation.
    int64_t TotalFrames();
    // Stops at the end, at a decoding error, or where a chained stream changes its
    // channel count or rate.
    size_t Read(int16_t* frames, size_t maxFrames) override;
    bool Seek(uint64_t frame) override;

    struct State;
    explicit OggVorbisDecoder(std::unique_ptr<State> state);

private:
    std::unique_ptr<State> mState;
    int mChannels = 0;
    uint32_t mSampleRate = 0;
};

} // namespace Platform
