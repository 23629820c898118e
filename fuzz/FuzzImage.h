#pragma once

// One image input: written to a scratch file under the given name, read by the loader; a
// picture it returns must have a size and every pixel readable.

#include "framework/graphics/ImageLib.h"
#include "fuzz/FuzzSupport.h"

#include <memory>

namespace FuzzSupport {

template <typename Loader>
int LoadImageInput(const std::string& name, const uint8_t* data, size_t size, Loader load)
{
    const std::string path = WriteScratchFile(name, data, size);
    ScopedFileLayer files;
    std::unique_ptr<Zorva::ImageLib::Image> image = load(path);
    if (image == nullptr)
        return 0;
    if (image->mWidth <= 0 || image->mHeight <= 0 || image->GetBits() == nullptr)
        std::abort();
    volatile uint32_t last = image->GetBits()[size_t(image->mWidth) * size_t(image->mHeight) - 1];
    (void)last;
    return 0;
}

} // namespace FuzzSupport
