#pragma once

#include "framework/files/CriticalSection.h"
#include "framework/graphics/NativeDisplay.h"

#include <atomic>
#include <cstdint>
#include <set>

namespace Zorva {

class Image;
class MemoryImage;

// What images need of the application object and its display: the registry of live memory
// images, the display's pixel format and lock, whether drawing goes through the 3D device,
// and the flag that asks for a cleanup of unreferenced shared images.
// The application class derives from it and installs itself with SetImageHost; until then
// a process-wide default stands in: a 32-bit ARGB format, no 3D device, its own lock.
class ImageHost {
public:
    ImageHost();
    virtual ~ImageHost();
    ImageHost(const ImageHost&) = delete;
    ImageHost& operator=(const ImageHost&) = delete;

    // Called by every MemoryImage constructor and destructor; take the display lock.
    virtual void AddMemoryImage(MemoryImage* image);
    virtual void RemoveMemoryImage(MemoryImage* image);
    // Has the display drop the image's texture data.
    virtual void RemoveImageFromDisplay(MemoryImage* image);
    virtual bool Is3DAccelerated();
    virtual NativeDisplay* GetNativeDisplay();
    virtual CriticalSection& GetDisplayLock();
    // Copies the image's textures back into pixels (width x height words); false when the
    // textures are missing or older than the image's pixels.
    virtual bool ReadBackTextures(MemoryImage* image, uint32_t* pixels);
    // True when the image is the display's draw surface and drawing goes through the 3D device.
    virtual bool IsDisplay3DTarget(const Image* image);

    // Walks over every registered image; only DeleteImagesExtraBuffers takes the lock.
    void ReInitImages();
    void DeleteImagesNativeData();
    void DeleteImagesExtraBuffers();
    bool IsMemoryImageRegistered(MemoryImage* image);

    void SetSharedImagesDirty() { mSharedImagesDirty = true; }
    // Reads and clears the cleanup request.
    bool TakeSharedImagesDirty() { return mSharedImagesDirty.exchange(false); }

    std::set<MemoryImage*> mMemoryImages; // guarded by the display lock

private:
    CriticalSection mLock;
    NativeDisplay mDisplay;
    std::atomic<bool> mSharedImagesDirty{false};
};

// The host of images made without an explicit one; never null.
ImageHost* GetImageHost();
// Installs a host (null puts the process-wide default back).
void SetImageHost(ImageHost* host);

} // namespace Zorva
