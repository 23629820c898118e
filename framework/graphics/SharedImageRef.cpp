/*
 * Keeps a hold on a shared image entry by raising and lowering the entry's atomic count, beside a
 * plain image pointer that GetImage prefers. Release is the one path that drops a hold: it clears
 * both pointers and, when its decrement takes the count to 0, flags the host's shared images for
 * cleanup.
 */
#include "framework/graphics/SharedImageRef.h"

#include "framework/graphics/ImageHost.h"
#include "framework/graphics/MemoryImage.h"

namespace Zorva {

// The copy takes the plain pointer but not its ownership flag, so only the original handle deletes
// that image.
SharedImageRef::SharedImageRef(const SharedImageRef& other) : mPlainImage(other.mPlainImage)
{
    Share(other.mShared);
}

SharedImageRef::SharedImageRef(SharedImage* shared)
{
    Share(shared);
}

SharedImageRef::~SharedImageRef()
{
    Release();
}

void SharedImageRef::Share(SharedImage* shared)
{
    mShared = shared;
    if (mShared)
        mShared->mRefCount.fetch_add(1);
}

SharedImageRef& SharedImageRef::operator=(const SharedImageRef& other)
{
    if (&other != this)
        *this = other.mShared;
    return *this;
}

SharedImageRef& SharedImageRef::operator=(SharedImage* shared)
{
    // Count the new entry before dropping the old one, so reassigning the same entry never
    // lets its count touch 0.
    if (shared)
        shared->mRefCount.fetch_add(1);
    Release();
    mShared = shared;
    return *this;
}

SharedImageRef& SharedImageRef::operator=(MemoryImage* plainImage)
{
    Release();
    mPlainImage = plainImage;
    return *this;
}

void SharedImageRef::Release()
{
    if (mOwnsPlainImage && mPlainImage)
        delete mPlainImage;
    mPlainImage = nullptr;
    if (mShared) {
        // fetch_sub returns the count before the drop, so 1 means this was the last hold.
        if (mShared->mRefCount.fetch_sub(1) == 1)
            GetImageHost()->SetSharedImagesDirty();
        mShared = nullptr;
    }
}

MemoryImage* SharedImageRef::GetSharedImage() const
{
    return mShared ? mShared->mImage : nullptr;
}

MemoryImage* SharedImageRef::GetImage() const
{
    if (mPlainImage)
        return mPlainImage;
    return GetSharedImage();
}

} // namespace Zorva
