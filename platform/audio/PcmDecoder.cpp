/*
 * Picks a decoder by the file's first four bytes and passes the shared bytes on, so the chosen
 * decoder keeps them alive.
 */
#include "platform/audio/PcmDecoder.h"

#include "platform/audio/OggVorbisDecoder.h"
#include "platform/audio/WavePcmDecoder.h"

#include <cstring>

namespace Platform {

std::unique_ptr<PcmDecoder> OpenPcmDecoder(std::shared_ptr<const std::vector<uint8_t>> bytes)
{
    if (!bytes)
        return nullptr;
    // Only the tag is checked here; WavePcmDecoder::Open checks the WAVE mark and the chunks.
    if (bytes->size() >= 4 && std::memcmp(bytes->data(), "RIFF", 4) == 0)
        return WavePcmDecoder::Open(std::move(bytes));
    if (bytes->size() >= 4 && std::memcmp(bytes->data(), "OggS", 4) == 0)
        return OggVorbisDecoder::Open(std::move(bytes));
    return nullptr;
}

} // namespace Platform
