#pragma once

#include <atomic>
#include <cstdint>

namespace Zorva {

class MemoryImage;

// One entry of the application's map of shared images. The map owns the image and deletes
// it at a cleanup that finds the count at 0. The count changes on any thread.
struct SharedImage {
    MemoryImage* mImage = nullptr;
    std::atomic<int32_t> mRefCount{0};
};

// A counted handle to a shared image, or a plain pointer to an image that is not shared.
// Copies share the entry (count + 1); releasing drops the count and, at 0, asks the
// application for a cleanup of unreferenced shared images. The destructor releases.
class SharedImageRef {
public:
    SharedImage* mShared = nullptr;
    MemoryImage* mPlainImage = nullptr;
    bool mOwnsPlainImage = false; // releasing deletes mPlainImage; copies start without it

    SharedImageRef() = default;
    SharedImageRef(const SharedImageRef& other);
    explicit SharedImageRef(SharedImage* shared);
    ~SharedImageRef();

    SharedImageRef& operator=(const SharedImageRef& other);
    SharedImageRef& operator=(SharedImage* shared);
    SharedImageRef& operator=(MemoryImage* plainImage);

    void Release();
    MemoryImage* GetSharedImage() const;
    MemoryImage* GetImage() const;

private:
    void Share(SharedImage* shared);
};

} // namespace Zorva
