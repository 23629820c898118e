/*
 * Keeps the registry of live memory images, a display object with a fixed pixel format, and a
 * process-wide pointer to the installed host. Registration, removal, the bulk walks and the lookup
 * all hold the display lock, so images may come and go on one thread while another walks the set.
 * GetImageHost falls back to a default that is created on first use and never deleted.
 */
#include "framework/graphics/ImageHost.h"

#include "framework/graphics/MemoryImage.h"

namespace Zorva {

namespace {
std::atomic<ImageHost*> gImageHost{nullptr};

ImageHost* DefaultImageHost()
{
    static ImageHost* host = new ImageHost();
    return host;
}
} // namespace

ImageHost::ImageHost()
{
    // Only the default display's pixel format is set here; the 3D queries of the base class all
    // answer false.
    mDisplay.SetPixelFormat(32, 0x00FF0000, 0x0000FF00, 0x000000FF);
}

ImageHost::~ImageHost() = default;

void ImageHost::AddMemoryImage(MemoryImage* image)
{
    ScopedLock lock(GetDisplayLock());
    mMemoryImages.insert(image);
}

void ImageHost::RemoveMemoryImage(MemoryImage* image)
{
    {
        ScopedLock lock(GetDisplayLock());
        mMemoryImages.erase(image);
    }
    // Runs after the set's lock is released; the base version does nothing.
    RemoveImageFromDisplay(image);
}

void ImageHost::RemoveImageFromDisplay(MemoryImage*) {}

bool ImageHost::Is3DAccelerated()
{
    return false;
}

NativeDisplay* ImageHost::GetNativeDisplay()
{
    return &mDisplay;
}

CriticalSection& ImageHost::GetDisplayLock()
{
    return mLock;
}

bool ImageHost::ReadBackTextures(MemoryImage*, uint32_t*)
{
    return false;
}

bool ImageHost::IsDisplay3DTarget(const Image*)
{
    return false;
}

// The loading thread adds and removes images while the main thread rebuilds the display:
// every walk of the set holds the display lock.
void ImageHost::ReInitImages()
{
    ScopedLock lock(GetDisplayLock());
    for (MemoryImage* image : mMemoryImages)
        image->ReInit();
}

void ImageHost::DeleteImagesNativeData()
{
    ScopedLock lock(GetDisplayLock());
    for (MemoryImage* image : mMemoryImages)
        image->DeleteNativeData();
}

void ImageHost::DeleteImagesExtraBuffers()
{
    ScopedLock lock(GetDisplayLock());
    for (MemoryImage* image : mMemoryImages)
        image->DeleteExtraBuffers();
}

bool ImageHost::IsMemoryImageRegistered(MemoryImage* image)
{
    ScopedLock lock(GetDisplayLock());
    return mMemoryImages.count(image) != 0;
}

ImageHost* GetImageHost()
{
    ImageHost* host = gImageHost.load();
    return host ? host : DefaultImageHost();
}

void SetImageHost(ImageHost* host)
{
    gImageHost = host;
}

} // namespace Zorva
