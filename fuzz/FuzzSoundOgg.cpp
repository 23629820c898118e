// Ogg Vorbis sounds: the sound manager's reader, and the music player's streaming decoder (read
// to the end, with a seek back).

#include "fuzz/FuzzSound.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto bytes = std::make_shared<const std::vector<uint8_t>>(data, data + size);
    Zorva::DecodedSound sound;
    if (Zorva::DecodeOggSound(bytes, sound))
        FuzzSupport::PlayDecodedSound(sound);
    FuzzSupport::StreamSound(bytes);
    return 0;
}
