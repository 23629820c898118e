/*
 * Keeps one shared image per file path and variant: the first request loads the file into a memory
 * image, and later requests return a reference to that same entry. The destructor deletes each
 * entry's image.
 */
#include "tools/fontgen/FontSheetHost.h"

#include "framework/graphics/ImageLib.h"
#include "framework/graphics/MemoryImage.h"

namespace FontGen {

FontSheetHost::~FontSheetHost()
{
    for (auto& [name, shared] : mImages)
        delete shared->mImage;
}

Zorva::SharedImageRef FontSheetHost::GetSharedImage(const std::string& fileName, const std::string& variant,
                                                    bool* isNew)
{
    if (isNew != nullptr)
        *isNew = false;
    // The variant only forms part of the key. Two variants of one file load the same pixels into
    // separate entries.
    std::string key = fileName + "|" + variant;
    auto it = mImages.find(key);
    if (it == mImages.end()) {
        std::unique_ptr<Zorva::ImageLib::Image> loaded = Zorva::ImageLib::LoadImageFile(fileName, true);
        // A file that fails to load gives an empty reference and is not remembered, so a later
        // call tries again.
        if (!loaded)
            return Zorva::SharedImageRef();
        auto* image = new Zorva::MemoryImage();
        image->mFilePath = fileName;
        image->SetBits(loaded->GetBits(), loaded->mWidth, loaded->mHeight, true);
        auto shared = std::make_unique<Zorva::SharedImage>();
        shared->mImage = image;
        it = mImages.emplace(key, std::move(shared)).first;
        if (isNew != nullptr)
            *isNew = true;
    }
    return Zorva::SharedImageRef(it->second.get());
}

} // namespace FontGen
