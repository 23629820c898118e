// Sun audio (".snd") sounds through the sound manager's reader.

#include "framework/audio/SoundFileReaders.h"
#include "platform/audio/SampleBuffer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<uint8_t> bytes(data, data + size);
    Zorva::DecodedSound sound;
    if (Zorva::DecodeAuSound(bytes, sound)) {
        // As the sound manager stores it: the last whole frame is played.
        auto buffer = Platform::SampleBuffer::Create(sound.format, std::move(sound.data));
        if (buffer != nullptr)
            (void)buffer->Sample(buffer->FrameCount() - 1, buffer->Format().channels - 1);
    }
    return 0;
}
