/*
 * Keeps a cache of shared memory images keyed by upper-cased path and variant, and decodes image
 * files into memory images. GetSharedImage has three steps: it creates the entry under mLock,
 * decodes the file with the lock released, then stores the image pointer under the lock again.
 * CleanSharedImages later deletes entries that no reference holds, and the destructor deletes
 * whatever images remain. mLock guards both the map and each entry's image pointer.
 */
#include "framework/resources/StandaloneResourceHost.h"

#include "framework/files/StringFunctions.h"
#include "framework/graphics/ImageLib.h"
#include "framework/graphics/MemoryImage.h"

namespace Zorva {

StandaloneResourceHost::~StandaloneResourceHost()
{
    // Each entry holds its image as a raw pointer, so the images are deleted here before clear
    // drops the entries.
    ScopedLock lock(mLock);
    for (auto& [key, shared] : mSharedImages)
        delete shared->mImage;
    mSharedImages.clear();
}

SharedImageRef StandaloneResourceHost::GetSharedImage(const std::string& path, const std::string& variant,
                                                      bool* created)
{
    // Upper-casing both parts makes "a.png" and "A.PNG" one entry.
    const std::pair<std::string, std::string> key(StringToUpper(path), StringToUpper(variant));
    SharedImageRef ref;
    bool inserted = false;
    {
        ScopedLock lock(mLock);
        // try_emplace leaves an existing entry untouched, so a later caller gets the same shared
        // image and created false.
        auto [it, isNew] = mSharedImages.try_emplace(key);
        if (isNew)
            it->second = std::make_unique<SharedImage>();
        inserted = isNew;
        ref = it->second.get();
    }
    if (created != nullptr)
        *created = inserted;
    if (inserted) {
        // Decoded outside the lock; the reference keeps the entry from being cleaned.
        MemoryImage* image = !path.empty() && path[0] == '!' ? new MemoryImage() : LoadImage(path, false);
        ScopedLock lock(mLock);
        ref.mShared->mImage = image;
    }
    return ref;
}

MemoryImage* StandaloneResourceHost::LoadImage(const std::string& path, bool commit)
{
    std::unique_ptr<ImageLib::Image> decoded = ImageLib::LoadImageFile(path, true);
    if (decoded == nullptr)
        return nullptr;
    ++mFilesLoaded;
    auto* image = new MemoryImage();
    image->mFilePath = path;
    if (!image->SetBits(decoded->GetBits(), decoded->mWidth, decoded->mHeight, commit)) {
        delete image;
        return nullptr;
    }
    return image;
}

void StandaloneResourceHost::CleanSharedImages()
{
    ScopedLock lock(mLock);
    for (auto it = mSharedImages.begin(); it != mSharedImages.end();) {
        // Only entries with a count of zero go; the returned iterator keeps the loop valid after
        // erase.
        if (it->second->mRefCount.load() == 0) {
            delete it->second->mImage;
            it = mSharedImages.erase(it);
        } else {
            ++it;
        }
    }
}

int StandaloneResourceHost::GetSharedImageCount()
{
    ScopedLock lock(mLock);
    return int(mSharedImages.size());
}

} // namespace Zorva
