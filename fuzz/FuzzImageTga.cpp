// TGA images through the image loader, as the resource manager and the fonts load them.

#include "framework/graphics/ImageLib.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = FuzzSupport::WriteScratchFile("input.tga", data, size);
    FuzzSupport::ScopedFileLayer files;
    std::unique_ptr<Zorva::ImageLib::Image> image = Zorva::ImageLib::LoadTGA(path);
    if (image != nullptr && (image->mWidth <= 0 || image->mHeight <= 0 || image->GetBits() == nullptr))
        std::abort();
    if (image != nullptr) {
        // Every pixel is there to be read.
        volatile uint32_t last = image->GetBits()[size_t(image->mWidth) * size_t(image->mHeight) - 1];
        (void)last;
    }
    return 0;
}
