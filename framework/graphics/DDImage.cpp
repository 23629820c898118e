/*
 * Keeps an image's pixels in memory as 32-bit ARGB bits, on a display surface in the screen's
 * 16-bit or 32-bit layout, or in both, and sends each drawing call to one of four paths: the 3D
 * device when this image is its draw target, a surface-to-surface copy, the locked-surface
 * routines, or the MemoryImage software routines. ToSurfacePixel packs bits into the surface
 * layout (CreateSurfaceFromBits, BitsChanged), and GetBits unpacks the surface back into bits.
 * After any drawing onto the surface, DeleteAllNonSurfaceData drops the memory copies, so the
 * surface is the only picture. Before a surface is dropped, DeleteSurface reads it back into bits.
 * Lock and Unlock count nesting, and only the outermost pair locks the surface itself.
 */
#include "framework/graphics/DDImage.h"

#include "framework/graphics/Compositing.h"
#include "framework/graphics/D3DInterface.h"
#include "framework/graphics/DDInterface.h"
#include "framework/graphics/DirectXResultNames.h"
#include "framework/graphics/ImageHost.h"
#include "framework/graphics/ResampleFunctions.h"
#include "framework/graphics/SurfacePixelFunctions.h"
#include "framework/graphics/Truncate.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace Zorva {

namespace {

// Null when either the display or its app is missing, so an image made without a display is still
// constructed.
ImageHost* HostOf(DDInterface* display)
{
    return display != nullptr && display->mApp != nullptr ? display->mApp->GetSurfaceImageHost() : nullptr;
}

// One 32-bit ARGB pixel in the surface's layout (alpha dropped).
uint32_t ToSurfacePixel(uint32_t v, const NativeDisplay& d, const Platform::SurfaceLock& lock)
{
    // Moves a channel down so its top bits sit at bit 0, then up to the surface's position, and
    // masks it. A negative amount shifts the other way. For example, red with 5 bits at shift 11
    // and mask 0xF800 turns 0x00FF0000 into 0x1F, then 0xF800.
    auto channel = [](uint32_t value, int down, int shift, uint32_t mask) {
        const uint32_t part = down >= 0 ? value >> down : value << -down;
        return (shift >= 0 ? part << shift : part >> -shift) & mask;
    };
    // Alpha is never carried over, because the three masks cover only the colour channels.
    return channel(v, 24 - d.mRedBits, d.mRedShift, lock.redMask)
           | channel(v, 16 - d.mGreenBits, d.mGreenShift, lock.greenMask)
           | channel(v, 8 - d.mBlueBits, d.mBlueShift, lock.blueMask);
}

// The lowest value of the set's range no pixel uses; the words are scanned from the lowest
// and a word counts as full only when all its bits are set. keep when there is none.
uint32_t LowestFreeValue(const std::vector<uint32_t>& used, uint32_t keep)
{
    // Example: with used[0] = 0xFFFFFFFF and used[1] = 0x00000007, word 1 is the first with a
    // clear bit. The complement of word 1 has 3 trailing zeros, so the result is 32 + 3 = 35.
    for (size_t word = 0; word < used.size(); ++word) {
        if (used[word] != 0xFFFFFFFFu)
            return uint32_t(word * 32) + uint32_t(__builtin_ctz(~used[word]));
    }
    return keep;
}

} // namespace

// Registering with the display lets the display reach every image, for example to detach them all
// when it goes away.
DDImage::DDImage(DDInterface* display) : MemoryImage(HostOf(display)), mDisplay(display)
{
    if (mDisplay != nullptr)
        mDisplay->AddImage(this);
}

DDImage::~DDImage()
{
    // The surface is released before the image leaves the display's list. ReleaseSurface also
    // undoes any lock still held.
    ReleaseSurface();
    if (mDisplay != nullptr)
        mDisplay->RemoveImage(this);
}

void DDImage::DetachFromDisplay()
{
    // DeleteSurface first reads the surface back when no memory form is left, so the picture
    // survives the detach.
    DeleteSurface();
    // With mSurfaceSet cleared, PurgeBits, DeleteNativeData and DeleteExtraBuffers stop skipping
    // this image. With mDisplay null, IsSoftwareCase sends every drawing call to the bits.
    mSurfaceSet = false;
    mDisplay = nullptr;
}

bool DDImage::Is3DTarget() const
{
    // The display may draw in 3D while this image has its own surface. Only the display's own draw
    // surface counts as the 3D target.
    return mDisplay != nullptr && mDisplay->mIs3D && mSurface != nullptr && mSurface == mDisplay->mDrawSurface;
}

bool DDImage::IsSoftwareCase() const
{
    return mHasAlpha || mHasTransparency || mDisplay == nullptr || mDisplay->mIs3D;
}

// ---------------------------------------------------------------------------------------
// Surface management

void DDImage::SetSurface(std::shared_ptr<Platform::Surface> surface)
{
    // Undoes any lock held on the previous surface before it is replaced.
    ReleaseSurface();
    mSurfaceSet = true;
    mSurface = std::move(surface);
    if (mSurface != nullptr) {
        mWidth = mSurface->Width();
        mHeight = mSurface->Height();
        // The surface is the picture now.
        DeleteAllNonSurfaceData();
    }
    // An attached surface always allows locking again, whatever the previous surface allowed.
    mNoLock = false;
}

void DDImage::ReleaseSurface()
{
    // Any lock count above 0 stands for a single surface lock, because Lock locks the surface only
    // on the 0-to-1 step. One Unlock is therefore enough here.
    if (mSurface != nullptr && mLockCount > 0)
        mSurface->Unlock();
    mLockCount = 0;
    mSurface.reset();
}

bool DDImage::CreateSurfaceFromBits()
{
    if (mSurface != nullptr)
        return true;
    // Pending writes are committed to the bits before they are read into the surface.
    MemoryImage::CommitBits();
    if (mHasAlpha || mDisplay == nullptr)
        return false; // alpha images are drawn only in software or by the 3D device
    // Set before any failure below, so ReInit and PurgeBits try to make the surface again later.
    mWantsSurface = true;
    if (IsPalettized())
        MemoryImage::GetBits();

    // The display lock is held while the surface is created and filled, and is released when this
    // function returns on any path.
    ScopedLock lock(mDisplay->mCritSect);
    SurfaceDesc desc;
    desc.caps = SurfaceDesc::kOffscreen | (mVideoMemory ? SurfaceDesc::kVideoMemory : SurfaceDesc::kSystemMemory);
    desc.width = mWidth;
    desc.height = mHeight;
    std::shared_ptr<Platform::Surface> surface;
    // On failure mSurface stays null. A surface that was created but cannot be locked is dropped
    // with the local pointer.
    if (Failed(mDisplay->CreateSurface(desc, surface)))
        return false;
    Platform::SurfaceLock locked;
    if (surface->Lock(locked) != Platform::SurfaceResult::Ok)
        return false;

    const uint32_t* bits = MemoryImage::GetBits();
    const NativeDisplay& d = *mDisplay;
    // Rows are walked by width in the bits and by pitch in the surface, because a surface row may
    // be longer than its visible pixels.
    for (int y = 0; y < mHeight; ++y) {
        const uint32_t* row = bits + int64_t(y) * mWidth;
        uint8_t* out = locked.pixels + int64_t(y) * locked.pitch;
        for (int x = 0; x < mWidth; ++x) {
            const uint32_t value = ToSurfacePixel(row[x], d, locked);
            if (locked.bitsPerPixel == 16)
                reinterpret_cast<uint16_t*>(out)[x] = uint16_t(value);
            else
                reinterpret_cast<uint32_t*>(out)[x] = value;
        }
    }

    // A surface has no alpha, so transparency becomes a source colour key. Blits with the
    // source-key flag skip pixels of that value.
    if (mHasTransparency && bits != nullptr) {
        // A colour key no opaque pixel uses; the pixels that are not opaque take it.
        const int64_t count = int64_t(mWidth) * mHeight;
        const bool wide = locked.bitsPerPixel == 32;
        auto keyOf = [&](uint32_t pixel) { return wide ? pixel : ToSurfacePixel(pixel, d, locked); };
        auto colorOf = [&](uint32_t pixel) { return wide ? pixel & 0x00FFFFFF : ToSurfacePixel(pixel, d, locked); };
        uint32_t key = 0;
        // The first pixel that is not fully opaque supplies the candidate key. In a 32-bit surface
        // the pixel's own value is used, otherwise its packed form. When every pixel is opaque,
        // the key stays 0.
        for (int64_t i = 0; i < count; ++i) {
            if ((bits[i] >> 24) < 255) {
                key = keyOf(bits[i]);
                break;
            }
        }
        bool collides = false;
        // Stops at the first opaque pixel whose colour equals the candidate, since keying that
        // colour would punch holes in the opaque picture.
        for (int64_t i = 0; i < count && !collides; ++i)
            collides = (bits[i] >> 24) == 255 && colorOf(bits[i]) == key;
        if (collides) {
            // A bit set over the whole colour range. A 32-bit surface needs 2^24 bits (524288
            // words), a 16-bit surface needs 65536 bits (2048 words). Every pixel with any alpha
            // above 0 is marked as used.
            std::vector<uint32_t> used(wide ? (size_t(1) << 24) / 32 : 65536 / 32, 0);
            for (int64_t i = 0; i < count; ++i) {
                if ((bits[i] >> 24) > 0) {
                    const uint32_t value = colorOf(bits[i]);
                    used[value >> 5] |= 1u << (value & 31);
                }
            }
            // When every value is taken, the colliding candidate is kept.
            key = LowestFreeValue(used, key);
        }
        // Runs after the first pass, so the non-opaque pixels written earlier in packed form are
        // overwritten with the key.
        for (int y = 0; y < mHeight; ++y) {
            const uint32_t* row = bits + int64_t(y) * mWidth;
            uint8_t* out = locked.pixels + int64_t(y) * locked.pitch;
            for (int x = 0; x < mWidth; ++x) {
                if ((row[x] >> 24) == 255)
                    continue;
                if (wide)
                    reinterpret_cast<uint32_t*>(out)[x] = key;
                else
                    reinterpret_cast<uint16_t*>(out)[x] = uint16_t(key);
            }
        }
        surface->SetSourceColorKey(key);
    }
    surface->Unlock();
    // The surface becomes the image's surface only once it is filled and unlocked. A failure above
    // leaves the image without one.
    mSurface = std::move(surface);
    return true;
}

Platform::Surface* DDImage::GetSurface()
{
    // Lazily makes the surface. The result is still null for an image with alpha, without a
    // display, or when creation fails.
    if (mSurface == nullptr)
        CreateSurfaceFromBits();
    return mSurface.get();
}

void DDImage::DeleteSurface()
{
    if (mSurface == nullptr)
        return;
    // A read-back happens only when no memory form of the picture exists. Otherwise the surface's
    // contents are dropped without being copied.
    if (!mPixels && !mPaletteIndices && mTextureData == nullptr)
        GetBits();
    ReleaseSurface();
}

void DDImage::DeleteAllNonSurfaceData()
{
    // All three memory forms go, so nothing stale can later win over the surface.
    mPixels.reset();
    mPalette.reset();
    mPaletteIndices.reset();
    // The surface's pixels changed: counted as any change, the derived data dropped.
    MemoryImage::BitsChanged();
}

bool DDImage::Lock()
{
    // The 3D device's draw surface is never locked from here, so drawing into it goes through the
    // device.
    if (Is3DTarget())
        return false;
    if (mLockCount == 0) {
        // Cleared first, so a failed lock leaves no stale pointer or pitch from an earlier lock.
        mLockDesc = Platform::SurfaceLock();
        if (mSurface == nullptr && !CreateSurfaceFromBits())
            return false;
        if (mSurface->Lock(mLockDesc) != Platform::SurfaceResult::Ok)
            return false;
    }
    // Only the outermost call locks the surface. Nested calls just count, and all of them share
    // the same mLockDesc.
    ++mLockCount;
    return true;
}

bool DDImage::Unlock()
{
    // An unbalanced Unlock returns false and leaves the count at 0, never below it.
    if (Is3DTarget() || mLockCount <= 0)
        return false;
    if (--mLockCount == 0 && mSurface != nullptr)
        mSurface->Unlock();
    return true;
}

void DDImage::SetVideoMemory(bool videoMemory)
{
    if (videoMemory == mVideoMemory)
        return;
    mVideoMemory = videoMemory;
    // The picture is read into bits before the surface in the old memory kind is dropped. The next
    // CreateSurfaceFromBits then builds the surface in the kind now chosen.
    GetBits();
    DeleteSurface();
}

void DDImage::SetupColorKey()
{
    CreateSurfaceFromBits();
}

// ---------------------------------------------------------------------------------------
// Buffers

void DDImage::CommitBits()
{
    // With a surface, the surface already holds the picture, so nothing is committed to the bits.
    if (mSurface == nullptr)
        MemoryImage::CommitBits();
}

void DDImage::BitsChanged()
{
    MemoryImage::BitsChanged();
    if (mSurfaceSet && mSurface != nullptr) {
        // An attached surface (the screen, a cursor area) stays the picture everyone sees,
        // also when no bits are held (a clear that touched nothing): what was written into
        // the bits goes onto it.
        Platform::SurfaceLock locked;
        // The copy is skipped while the image is locked. A locked caller is writing into the
        // surface directly, and the surface is held locked already.
        if (mPixels && mLockCount == 0 && mDisplay != nullptr
            && mSurface->Lock(locked) == Platform::SurfaceResult::Ok) {
            // Only the overlap of the image and the locked surface is copied, so a surface smaller
            // than the image's size is not overrun.
            const int width = std::min(mWidth, locked.width), height = std::min(mHeight, locked.height);
            for (int y = 0; y < height; ++y) {
                const uint32_t* row = mPixels.get() + int64_t(y) * mWidth;
                uint8_t* out = locked.pixels + int64_t(y) * locked.pitch;
                for (int x = 0; x < width; ++x) {
                    const uint32_t value = ToSurfacePixel(row[x], *mDisplay, locked);
                    if (locked.bitsPerPixel == 16)
                        reinterpret_cast<uint16_t*>(out)[x] = uint16_t(value);
                    else
                        reinterpret_cast<uint32_t*>(out)[x] = value;
                }
            }
            mSurface->Unlock();
        }
        return;
    }
    // For an unattached surface the bits are the master now: the surface is dropped without
    // read-back and rebuilt from the bits on demand.
    ReleaseSurface();
}

uint32_t* DDImage::GetBits()
{
    if (mPixels)
        return mPixels.get();
    if (mSurface == nullptr)
        return MemoryImage::GetBits();
    // A no-lock image, or one without a display, cannot read its surface and gets null.
    if (mNoLock || mDisplay == nullptr || !Lock())
        return nullptr;
    const int64_t count = int64_t(mWidth) * mHeight;
    // One extra word past the last pixel holds kGuardWord. A negative size is treated as 0 pixels.
    mPixels = std::make_unique_for_overwrite<uint32_t[]>(size_t(std::max<int64_t>(count, 0) + 1));
    mPixels[size_t(std::max<int64_t>(count, 0))] = kGuardWord;
    const NativeDisplay& d = *mDisplay;
    // Widens a channel to 8 bits. For example, 5-bit red 0x1F becomes 0xF8. The low bits stay 0,
    // so a 565 white reads back as 0xF8FCF8.
    auto widen = [](uint32_t p, int shift, int width) {
        const uint32_t v = p >> shift;
        return (width <= 8 ? v << (8 - width) : v >> (width - 8)) & 0xFF;
    };
    const int width = std::min(mWidth, mLockDesc.width), height = std::min(mHeight, mLockDesc.height);
    // Other pixel depths are not converted, and the buffer is returned as allocated.
    if (mLockDesc.bitsPerPixel == 16 || mLockDesc.bitsPerPixel == 32) {
        for (int y = 0; y < height; ++y) {
            const uint8_t* in = mLockDesc.pixels + int64_t(y) * mLockDesc.pitch;
            uint32_t* out = mPixels.get() + int64_t(y) * mWidth;
            for (int x = 0; x < width; ++x) {
                const uint32_t p = mLockDesc.bitsPerPixel == 16 ? reinterpret_cast<const uint16_t*>(in)[x]
                                                                : reinterpret_cast<const uint32_t*>(in)[x];
                // Alpha is always set to 255, since the surface carries none.
                out[x] = 0xFF000000u | (widen(p, d.mRedShift, d.mRedBits) << 16)
                         | (widen(p, d.mGreenShift, d.mGreenBits) << 8) | widen(p, d.mBlueShift, d.mBlueBits);
            }
        }
    }
    Unlock();
    return mPixels.get();
}

bool DDImage::Create(int width, int height)
{
    return MemoryImage::Create(width, height);
}

void DDImage::PurgeBits()
{
    // An attached surface is never purged. The screen or cursor area must keep its picture.
    if (mSurfaceSet)
        return;
    // Remembered so that ReInit repeats the purge.
    mPurgeRequested = true;
    CommitBits();
    // Under 3D acceleration no surface is kept. The surface is read back and dropped, then the
    // memory purge runs on the bits.
    if (mApp->Is3DAccelerated()) {
        if (mSurface != nullptr) {
            GetBits();
            DeleteSurface();
        }
        MemoryImage::PurgeBits();
    } else if (mWantsSurface && CreateSurfaceFromBits()) {
        mPixels.reset();
        mPaletteIndices.reset();
        mPalette.reset();
    } else {
        MemoryImage::PurgeBits();
    }
}

bool DDImage::ReInit()
{
    // Palettizing comes before purging, and the surface is rebuilt last from what remains.
    if (mPalettizeRequested)
        Palettize();
    if (mPurgeRequested)
        PurgeBits();
    if (mWantsSurface)
        return CreateSurfaceFromBits();
    return true;
}

void DDImage::DeleteNativeData()
{
    if (mSurfaceSet)
        return;
    // Reads the surface back before the native data and the surface are both dropped. Otherwise no
    // copy of the picture would be left.
    if (!mPixels && !mPaletteIndices)
        GetBits();
    ResetNativeData();
    mBlackRunData.reset();
    DeleteSurface();
}

void DDImage::DeleteExtraBuffers()
{
    if (mSurfaceSet)
        return;
    DeleteSoftwareBuffers();
    Release3DData();
    DeleteSurface();
}

bool DDImage::Palettize()
{
    const bool result = MemoryImage::Palettize();
    // Palette indices exist after a successful Palettize, so DeleteSurface drops the surface
    // without reading it back.
    if (result && mSurface != nullptr)
        DeleteSurface();
    return result;
}

// ---------------------------------------------------------------------------------------
// Drawing dispatch

bool DDImage::SurfaceCopy(DDImage* source, const Rect& destRect, const Rect& srcRect)
{
    if (source == nullptr || source->mSurface == nullptr || GetSurface() == nullptr)
        return false;
    // Blt works on an unlocked destination, so any outer lock is undone for the copy and then
    // taken again.
    const bool wasLocked = mLockCount > 0;
    if (wasLocked)
        mSurface->Unlock();
    const Platform::ScreenArea dest = ToScreenArea(destRect);
    const Platform::ScreenArea src = ToScreenArea(srcRect);
    // Sources with transparency carry the colour key set up in CreateSurfaceFromBits, so their
    // keyed pixels are skipped.
    mSurface->Blt(&dest, *source->mSurface, &src, source->mHasTransparency ? Platform::Surface::kBltSourceKey : 0);
    if (wasLocked)
        return mSurface->Lock(mLockDesc) == Platform::SurfaceResult::Ok;
    return true;
}

bool DDImage::PolyFill3D(const PolyPoint* points, int count, const Rect* clipRect, const Color& color, int drawMode,
                         int offsetX, int offsetY)
{
    // False tells the caller that this image is not the 3D target, so the polygon has to be drawn
    // another way.
    if (!Is3DTarget())
        return false;
    mDisplay->mD3DInterface->FillPoly(points, count, clipRect, color, drawMode, offsetX, offsetY);
    return true;
}

void DDImage::FillRect(const Rect& rect, const Color& color, int drawMode)
{
    if (Is3DTarget()) {
        mDisplay->mD3DInterface->FillRect(rect, color, drawMode);
        return;
    }
    CommitBits();
    // Images with alpha or transparency, detached images, and displays drawing in 3D all fill the
    // bits instead of the surface.
    if (IsSoftwareCase()) {
        MemoryImage::FillRect(rect, color, drawMode);
        return;
    }
    // Mode 0 is a normal fill, mode 1 an additive one.
    if (drawMode == 0)
        NormalFillRectToSurface(rect, color);
    else if (drawMode == 1)
        AdditiveFillRectToSurface(rect, color);
    // Once the surface routines have drawn, the surface holds the only correct picture.
    if (mSurface != nullptr)
        DeleteAllNonSurfaceData();
}

void DDImage::DrawLine(double x1, double y1, double x2, double y2, const Color& color, int drawMode)
{
    if (Is3DTarget())
        mDisplay->mD3DInterface->DrawLine(x1, y1, x2, y2, color, drawMode);
    else if (IsSoftwareCase())
        MemoryImage::DrawLine(x1, y1, x2, y2, color, drawMode);
    else
        DrawLineOnSurface(x1, y1, x2, y2, color, drawMode, false);
}

void DDImage::DrawLineAA(double x1, double y1, double x2, double y2, const Color& color, int drawMode)
{
    // The 3D device draws no anti-aliased lines: a plain one stands in.
    if (Is3DTarget())
        mDisplay->mD3DInterface->DrawLine(x1, y1, x2, y2, color, drawMode);
    else if (IsSoftwareCase())
        MemoryImage::DrawLineAA(x1, y1, x2, y2, color, drawMode);
    else
        DrawLineOnSurface(x1, y1, x2, y2, color, drawMode, true);
}

void DDImage::DrawLineOnSurface(double x1, double y1, double x2, double y2, const Color& color, int drawMode,
                                bool antiAliased)
{
    // Out-of-range lines are dropped before any truncation to int.
    if (!LineInRange(x1, y1, x2, y2))
        return;
    // Lines that are horizontal or vertical in whole pixels are rectangle fills.
    const int ix1 = TruncToInt(x1), iy1 = TruncToInt(y1), ix2 = TruncToInt(x2), iy2 = TruncToInt(y2);
    // Example: (2.7, 5.2) to (9.1, 5.9) truncates to y 5 on both ends and becomes FillRect(2, 5,
    // 8, 1), since the width is |9 - 2| + 1. The anti-aliasing flag is ignored on this path.
    if (iy1 == iy2) {
        // FillRect dispatches again, so the fill still reaches the path suited to this image.
        FillRect(Rect(std::min(ix1, ix2), iy1, std::abs(ix2 - ix1) + 1, 1), color, drawMode);
        return;
    }
    if (ix1 == ix2) {
        FillRect(Rect(ix1, std::min(iy1, iy2), 1, std::abs(iy2 - iy1) + 1), color, drawMode);
        return;
    }
    CommitBits();
    if (drawMode == 0 && antiAliased)
        NormalDrawLineAAToSurface(x1, y1, x2, y2, color);
    else if (drawMode == 0)
        NormalDrawLineToSurface(x1, y1, x2, y2, color);
    else if (drawMode == 1 && antiAliased)
        AdditiveDrawLineAAToSurface(x1, y1, x2, y2, color);
    else if (drawMode == 1)
        AdditiveDrawLineToSurface(x1, y1, x2, y2, color);
    if (mSurface != nullptr)
        DeleteAllNonSurfaceData();
}

void DDImage::FillScanLinesWithCoverage(const Span* spans, int count, const Color& color, int drawMode,
                                        const uint8_t* coverage, int coverX, int coverY, int coverStride,
                                        int coverHeight)
{
    if (count <= 0 || spans == nullptr)
        return;
    // Example: spans (x 10, y 4, width 5) and (x 8, y 5, width 3) give left 8, top 4, right 15 and
    // bottom 6. The box is then 7 by 2.
    if (Is3DTarget()) {
        // Filled into a picture with alpha of the spans' bounding box, then blitted.
        int left = spans[0].mX, top = spans[0].mY, right = left + spans[0].mWidth, bottom = top + 1;
        for (int i = 1; i < count; ++i) {
            left = std::min(left, spans[i].mX);
            top = std::min(top, spans[i].mY);
            right = std::max(right, spans[i].mX + spans[i].mWidth);
            bottom = std::max(bottom, spans[i].mY + 1);
        }
        MemoryImage box(mApp);
        if (!box.Create(right - left, bottom - top))
            return;
        // The spans and the coverage origin are both shifted by the box's corner, so they stay
        // aligned with each other inside the box.
        box.SetImageMode(true, true);
        std::vector<Span> shifted(spans, spans + count);
        for (Span& span : shifted) {
            span.mX -= left;
            span.mY -= top;
        }
        box.FillScanLinesWithCoverage(shifted.data(), count, color, drawMode, coverage, coverX - left, coverY - top,
                                      coverStride, coverHeight);
        // White leaves the box's colours as filled, and drawMode is applied again when the box is
        // blitted.
        Blit(&box, left, top, Rect(0, 0, box.mWidth, box.mHeight), Color::White, drawMode);
        return;
    }
    SurfaceSpanFill(spans, count, color, coverage, coverX, coverY, coverStride);
    if (mSurface != nullptr)
        DeleteAllNonSurfaceData();
}

bool DDImage::OpaqueBlitsReplace()
{
    // The surface kernels blend premultiplied colours: an alpha of 255 leaves nothing of
    // the pixel below.
    return mSurface != nullptr && !Is3DTarget() && !IsSoftwareCase();
}

void DDImage::Blit(Image* source, int x, int y, const Rect& srcRect, const Color& color, int drawMode)
{
    if (source == nullptr)
        return;
    // Marks the source as having been drawn, whichever path the blit takes.
    source->mDrawn = true;
    CommitBits();
    if (Is3DTarget()) {
        auto* surfaceSource = dynamic_cast<DDImage*>(source);
        // Only a plain copy qualifies: normal mode, opaque white, and a source surface without
        // alpha. Everything else goes through the device's textured blit.
        if (surfaceSource != nullptr && surfaceSource->mSurface != nullptr && drawMode == 0
            && IsOpaqueWhite(color) && !surfaceSource->mHasAlpha) {
            // A copy straight into the draw surface, in its place among the 3D drawing.
            D3DInterface& d3d = *mDisplay->mD3DInterface;
            // The surface copy is bracketed by these calls so that it lands in order with the
            // device's queued drawing.
            d3d.BeginSurfaceDrawing();
            SurfaceCopy(surfaceSource, Rect(x, y, srcRect.mWidth, srcRect.mHeight), srcRect);
            d3d.EndSurfaceDrawing();
        } else {
            mDisplay->mD3DInterface->Blt(source, float(x), float(y), srcRect, color, drawMode, false);
        }
        return;
    }
    // Cursor-area images in 3D mode still take the surface routines, even though IsSoftwareCase
    // holds for every image while the display draws in 3D.
    const bool cursorArea = mDisplay != nullptr && mDisplay->mIs3D
                            && (this == mDisplay->mOldCursorAreaImage.get() || this == mDisplay->mNewCursorAreaImage.get());
    if (IsSoftwareCase() && !cursorArea) {
        MemoryImage::Blit(source, x, y, srcRect, color, drawMode);
        return;
    }
    if (drawMode == 0)
        NormalBlitToSurface(source, x, y, srcRect, color);
    else if (drawMode == 1)
        AdditiveBlitToSurface(source, x, y, srcRect, color);
    if (mSurface != nullptr)
        DeleteAllNonSurfaceData();
}

void DDImage::BlitF(Image* source, float x, float y, const Rect& srcRect, const Rect& clipRect, const Color& color,
                    int drawMode)
{
    if (source == nullptr)
        return;
    source->mDrawn = true;
    if (Is3DTarget()) {
        const DoubleRect whole(x, y, srcRect.mWidth, srcRect.mHeight);
        const DoubleRect visible = whole.Intersection(DoubleRect(clipRect));
        // Fully visible blits take the unclipped device call. Partly clipped ones take the
        // clipping call, and fully clipped ones draw nothing.
        if (visible == whole)
            mDisplay->mD3DInterface->Blt(source, x, y, srcRect, color, drawMode, false);
        else if (visible.mWidth != 0 && visible.mHeight != 0)
            mDisplay->mD3DInterface->BltClipF(source, x, y, srcRect, &clipRect, color, drawMode);
        return;
    }
    // Off the 3D target, a float blit is a rotation by angle 0.
    BlitRotated(source, x, y, srcRect, clipRect, color, drawMode, 0.0, 0.0f, 0.0f);
}

void DDImage::BlitRotated(Image* source, float x, float y, const Rect& srcRect, const Rect& clipRect,
                          const Color& color, int drawMode, double angle, float centerX, float centerY)
{
    // A no-lock image takes no rotated drawing at all, including on the 3D path.
    if (mNoLock || source == nullptr)
        return;
    source->mDrawn = true;
    if (Is3DTarget()) {
        mDisplay->mD3DInterface->BltRotated(source, x, y, srcRect, color, drawMode, angle, centerX, centerY,
                                            &clipRect);
        return;
    }
    CommitBits();
    if (IsSoftwareCase()) {
        MemoryImage::BlitRotated(source, x, y, srcRect, clipRect, color, drawMode, angle, centerX, centerY);
        return;
    }
    auto* src = dynamic_cast<MemoryImage*>(source);
    // The surface rotation reads MemoryImage pixels, so other image kinds are not drawn.
    if (src == nullptr)
        return;
    RotateToSurface(src, x, y, srcRect, clipRect, color, drawMode, angle, centerX, centerY);
    if (mSurface != nullptr)
        DeleteAllNonSurfaceData();
}

void DDImage::StretchBlit(Image* source, const Rect& destRect, const Rect& srcRect, const Rect& clipRect,
                          const Color& color, int drawMode, bool fastStretch)
{
    if (source == nullptr)
        return;
    source->mDrawn = true;
    CommitBits();
    if (Is3DTarget()) {
        mDisplay->mD3DInterface->StretchBlt(source, destRect, srcRect, &clipRect, color, drawMode, fastStretch, false);
        return;
    }
    Rect clippedDest;
    DoubleRect srcPart;
    // Returns early when the clipped area is empty. clippedDest is in whole pixels, while srcPart
    // may be fractional.
    if (!CalcStretchRects(srcRect, clipRect, destRect, clippedDest, srcPart))
        return;
    auto* src = dynamic_cast<MemoryImage*>(source);
    if (fastStretch) {
        auto* surfaceSource = dynamic_cast<DDImage*>(source);
        // The copy path excludes the image itself as source, as well as tinted, additive and alpha
        // sources.
        if (surfaceSource != nullptr && surfaceSource != this && surfaceSource->GetSurface() != nullptr
            && IsOpaqueWhite(color) && drawMode == 0 && !surfaceSource->mHasAlpha) {
            // The fractional source part is truncated to whole pixels. Blt then stretches it to
            // clippedDest's size.
            const Rect part(TruncToInt(srcPart.mX), TruncToInt(srcPart.mY), TruncToInt(srcPart.mWidth),
                            TruncToInt(srcPart.mHeight));
            if (SurfaceCopy(surfaceSource, clippedDest, part))
                DeleteAllNonSurfaceData();
        } else if (src != nullptr) {
            FastStretchToSurface(src, clippedDest, srcPart, color, drawMode, false);
            if (mSurface != nullptr)
                DeleteAllNonSurfaceData();
        }
        return;
    }
    if (IsSoftwareCase()) {
        MemoryImage::StretchBlit(source, destRect, srcRect, clipRect, color, drawMode, false);
        return;
    }
    if (src == nullptr)
        return;
    // Smoothed into a picture of the clipped size, which is then blitted with the colour.
    MemoryImage stretched(mApp);
    // The temporary image is the clipped size, so only the visible part is smoothed. Blit then
    // dispatches the result like any other source.
    if (!stretched.Create(clippedDest.mWidth, clippedDest.mHeight))
        return;
    uint32_t* bits = stretched.GetBits();
    if (bits == nullptr)
        return;
    SmoothStretch(bits, stretched.mWidth, Rect(0, 0, clippedDest.mWidth, clippedDest.mHeight), src, srcPart);
    stretched.BitsChanged();
    Blit(&stretched, clippedDest.mX, clippedDest.mY, Rect(0, 0, clippedDest.mWidth, clippedDest.mHeight), color,
         drawMode);
}

void DDImage::StretchBlitMirror(Image* source, const Rect& destRect, const Rect& srcRect, const Rect& clipRect,
                                const Color& color, int drawMode, bool fastStretch)
{
    if (source == nullptr)
        return;
    source->mDrawn = true;
    CommitBits();
    if (Is3DTarget()) {
        mDisplay->mD3DInterface->StretchBlt(source, destRect, srcRect, &clipRect, color, drawMode, fastStretch, true);
        return;
    }
    auto* src = dynamic_cast<MemoryImage*>(source);
    Rect clippedDest;
    DoubleRect srcPart;
    if (src == nullptr || !ClipStretchMirror(destRect, srcRect, clipRect, clippedDest, srcPart))
        return;
    // Unlike the unmirrored stretch, the mirrored one always takes the fast surface routine,
    // whatever fastStretch is.
    FastStretchToSurface(src, clippedDest, srcPart, color, drawMode, true);
    if (mSurface != nullptr)
        DeleteAllNonSurfaceData();
}

namespace {

// The rasterizer's code for a locked surface; 0 for a layout it cannot draw.
int RasterFormatOf(const Platform::SurfaceLock& lock)
{
    if (lock.bitsPerPixel == 32)
        return SWTri_FormatRGB32;
    // Only the exact 565 and 555 masks are recognised. Any other 16-bit layout returns 0, and
    // nothing is drawn.
    if (lock.bitsPerPixel == 16 && lock.redMask == 0xF800 && lock.greenMask == 0x07E0 && lock.blueMask == 0x001F)
        return SWTri_FormatRGB565;
    if (lock.bitsPerPixel == 16 && lock.redMask == 0x7C00 && lock.greenMask == 0x03E0 && lock.blueMask == 0x001F)
        return SWTri_FormatRGB555;
    return 0;
}

} // namespace

void DDImage::Rasterize(const std::function<void(void* pixels, int pitch, int format)>& draw)
{
    if (!Lock())
        return;
    const int format = RasterFormatOf(mLockDesc);
    // For an unsupported layout the lock is taken and released without drawing, and the memory
    // copies are kept.
    if (format != 0)
        draw(mLockDesc.pixels, mLockDesc.pitch, format);
    Unlock();
    if (format != 0)
        DeleteAllNonSurfaceData();
}

void DDImage::BlitMatrix(Image* source, float x, float y, const Matrix3x3& matrix, const Rect& clipRect,
                         const Color& color, int drawMode, const Rect& srcRect, bool linearBlend)
{
    if (source == nullptr)
        return;
    source->mDrawn = true;
    if (Is3DTarget()) {
        mDisplay->mD3DInterface->BltTransformed(source, srcRect, color, drawMode, &clipRect, matrix, linearBlend, x,
                                                y, true);
        return;
    }
    Rasterize([&](void* pixels, int pitch, int format) {
        // The clip is limited to the image's own rectangle before it reaches the rasterizer, which
        // writes straight into the locked pixels.
        DrawMatrixQuad(source, x, y, matrix, clipRect.Intersection(Rect(0, 0, mWidth, mHeight)), color, drawMode,
                       srcRect, linearBlend, pixels, pitch, format);
    });
}

void DDImage::BlitTrianglesTex(Image* texture, const TriVertex* triangles, int count, const Rect& clipRect,
                               const Color& color, int drawMode, float offsetX, float offsetY, bool linearBlend)
{
    if (texture != nullptr)
        texture->mDrawn = true;
    if (Is3DTarget()) {
        mDisplay->mD3DInterface->DrawTrianglesTex(triangles, count, color, drawMode, texture, offsetX, offsetY,
                                                  linearBlend);
        return;
    }
    Rasterize([&](void* pixels, int pitch, int format) {
        // The hidden area and its rows are passed along, with the row count taken as half the
        // vector's length.
        DrawTriangleList(texture, triangles, count, clipRect.Intersection(Rect(0, 0, mWidth, mHeight)), color,
                         drawMode, offsetX, offsetY, linearBlend, pixels, pitch, format,
                         SWTri_Hidden{mHiddenArea, mHiddenRows.data(), mHiddenRowsTop, int32_t(mHiddenRows.size() / 2)});
    });
}

void DDImage::BlitMirror(Image* source, int x, int y, const Rect& srcRect, const Color& color, int drawMode)
{
    if (source == nullptr)
        return;
    source->mDrawn = true;
    CommitBits();
    if (Is3DTarget()) {
        mDisplay->mD3DInterface->BltMirror(source, float(x), float(y), srcRect, color, drawMode, false);
        return;
    }
    // Modes other than 0 and 1 draw nothing.
    if (drawMode == 0)
        NormalBlitMirrorToSurface(source, x, y, srcRect, color);
    else if (drawMode == 1)
        AdditiveBlitMirrorToSurface(source, x, y, srcRect, color);
    if (mSurface != nullptr)
        DeleteAllNonSurfaceData();
}

bool DDImage::ClipStretchMirror(const Rect& destRect, const Rect& srcRect, const Rect& clipRect, Rect& clippedDest,
                                DoubleRect& srcPart)
{
    clippedDest = destRect.Intersection(clipRect);
    // The zero check guards the divisions below. An empty intersection is caught by the size test
    // at the end.
    if (destRect.mWidth == 0 || destRect.mHeight == 0)
        return false;
    const double scaleX = double(srcRect.mWidth) / destRect.mWidth;
    const double scaleY = double(srcRect.mHeight) / destRect.mHeight;
    // Example: dest (100, 0, 200, 50), source (0, 0, 100, 25), clip (0, 0, 250, 50). The clipped
    // dest is (100, 0, 150, 50) and scaleX is 0.5. So mX = (100 + 200 - 150 - 100) * 0.5 = 25 and
    // the width is 100 + (150 - 200) * 0.5 = 75. The 50 dest columns cut off on the right come
    // from the source's left 25 columns.
    srcPart.mX = double(destRect.mX + destRect.mWidth - clippedDest.mWidth - clippedDest.mX) * scaleX + srcRect.mX;
    srcPart.mY = double(clippedDest.mY - destRect.mY) * scaleY + srcRect.mY;
    srcPart.mWidth = srcRect.mWidth + double(clippedDest.mWidth - destRect.mWidth) * scaleX;
    srcPart.mHeight = srcRect.mHeight + double(clippedDest.mHeight - destRect.mHeight) * scaleY;
    return srcPart.mWidth > 0 && srcPart.mHeight > 0;
}

} // namespace Zorva
