// Sun audio (".snd") sounds through the sound manager's reader.

#include "fuzz/FuzzSound.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<uint8_t> bytes(data, data + size);
    Zorva::DecodedSound sound;
    if (Zorva::DecodeAuSound(bytes, sound))
        FuzzSupport::PlayDecodedSound(sound);
    return 0;
}
