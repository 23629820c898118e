// WAV sounds: the sound manager's reader, and the music player's streaming decoder (read
// to the end, with a seek back).

#include "framework/audio/SoundFileReaders.h"
#include "platform/audio/SampleBuffer.h"
#include "platform/audio/PcmDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto bytes = std::make_shared<const std::vector<uint8_t>>(data, data + size);
    Zorva::DecodedSound sound;
    if (Zorva::DecodeWavSound(*bytes, sound)) {
        // As the sound manager stores it: the last whole frame is played.
        auto buffer = Platform::SampleBuffer::Create(sound.format, std::move(sound.data));
        if (buffer != nullptr)
            (void)buffer->Sample(buffer->FrameCount() - 1, buffer->Format().channels - 1);
    }

    std::unique_ptr<Platform::PcmDecoder> decoder = Platform::OpenPcmDecoder(bytes);
    if (decoder != nullptr) {
        std::vector<int16_t> frames(size_t(1024) * size_t(decoder->Channels()));
        for (int i = 0; i < 4096 && decoder->Read(frames.data(), 1024) > 0; ++i) {
        }
        decoder->Seek(1);
        decoder->Read(frames.data(), 1024);
    }
    return 0;
}
