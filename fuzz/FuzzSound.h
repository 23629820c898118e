#pragma once

// What a sound input goes through once a reader has taken it: the sound manager's buffer
// (its last whole frame played) and the music player's streaming decoder (read to the end,
// with a seek back).

#include "framework/audio/SoundFileReaders.h"
#include "platform/audio/PcmDecoder.h"
#include "platform/audio/SampleBuffer.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace FuzzSupport {

inline void PlayDecodedSound(Zorva::DecodedSound& sound)
{
    auto buffer = Platform::SampleBuffer::Create(sound.format, std::move(sound.data));
    if (buffer != nullptr)
        (void)buffer->Sample(buffer->FrameCount() - 1, buffer->Format().channels - 1);
}

inline void StreamSound(const std::shared_ptr<const std::vector<uint8_t>>& bytes)
{
    std::unique_ptr<Platform::PcmDecoder> decoder = Platform::OpenPcmDecoder(bytes);
    if (decoder == nullptr)
        return;
    std::vector<int16_t> frames(size_t(1024) * size_t(decoder->Channels()));
    for (int i = 0; i < 4096 && decoder->Read(frames.data(), 1024) > 0; ++i) {
    }
    decoder->Seek(1);
    decoder->Read(frames.data(), 1024);
}

} // namespace FuzzSupport
