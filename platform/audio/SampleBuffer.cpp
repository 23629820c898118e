/*
 * Decides which PCM layouts the mixer accepts and builds the shared, read-only sample buffer from
 * raw bytes, dropping any partial frame at the end.
 */
#include "platform/audio/SampleBuffer.h"

#include "platform/audio/AudioLevels.h"

namespace Platform {

bool IsPlayableFormat(const PcmFormat& format)
{
    return (format.channels == 1 || format.channels == 2) &&
           (format.bitsPerSample == 8 || format.bitsPerSample == 16) &&
           format.sampleRate >= kMinFrequency && format.sampleRate <= kMaxFrequency;
}

SampleBuffer::SampleBuffer(const PcmFormat& format, std::vector<uint8_t> bytes)
    : mFormat(format), mBlockAlign(format.BlockAlign()),
      mFrameCount(bytes.size() / format.BlockAlign()), mBytes(std::move(bytes))
{
    // Stereo 16-bit with 10 bytes gives 2 frames, so 8 bytes are kept.
    mBytes.resize(mFrameCount * mBlockAlign);
}

std::shared_ptr<const SampleBuffer> SampleBuffer::Create(const PcmFormat& format,
                                                         std::vector<uint8_t> bytes)
{
    // Checked first, so the constructor never divides by a BlockAlign of 0.
    if (!IsPlayableFormat(format) || bytes.size() < format.BlockAlign())
        return nullptr;
    return std::make_shared<const SampleBuffer>(format, std::move(bytes));
}

} // namespace Platform
