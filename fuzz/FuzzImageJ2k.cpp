// JPEG-2000 images: JP2 files and bare code streams (chosen by the code stream's marker, as
// a file of either kind would be named).

#include "fuzz/FuzzImage.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Zorva::ImageLib::LoadJ2KCodec();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const bool codeStream = size >= 2 && data[0] == 0xFF && data[1] == 0x4F;
    return FuzzSupport::LoadImageInput(codeStream ? "input.j2k" : "input.jp2", data, size,
                                       [](const std::string& path) { return Zorva::ImageLib::LoadJ2K(path); });
}
