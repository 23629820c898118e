// JPEG-2000 images: JP2 files and bare code streams (chosen by the code stream's marker, as
// a file of either kind would be named).

#include "framework/graphics/ImageLib.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Zorva::ImageLib::LoadJ2KCodec();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const bool codeStream = size >= 2 && data[0] == 0xFF && data[1] == 0x4F;
    const std::string path = FuzzSupport::WriteScratchFile(codeStream ? "input.j2k" : "input.jp2", data, size);
    FuzzSupport::ScopedFileLayer files;
    std::unique_ptr<Zorva::ImageLib::Image> image = Zorva::ImageLib::LoadJ2K(path);
    if (image != nullptr && (image->mWidth <= 0 || image->mHeight <= 0 || image->GetBits() == nullptr))
        std::abort();
    if (image != nullptr) {
        volatile uint32_t last = image->GetBits()[size_t(image->mWidth) * size_t(image->mHeight) - 1];
        (void)last;
    }
    return 0;
}
