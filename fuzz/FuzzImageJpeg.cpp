// JPEG images through the image loader, as the resource manager and the fonts load them.

#include "fuzz/FuzzImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzSupport::LoadImageInput("input.jpg", data, size,
                                       [](const std::string& path) { return Zorva::ImageLib::LoadJPEG(path); });
}
