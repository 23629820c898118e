/*
 * Holds display surfaces as 64-byte-aligned pixel blocks, either allocated zeroed here or laid
 * over memory owned elsewhere, which then stays alive through a shared holder. Lock hands out the
 * raw pixels, Blt copies rectangles between surfaces of one layout with optional colour key,
 * stretching and clipping, and Flip swaps a front surface's storage with its back buffer. Before a
 * lock or a blit writes the pixels, the surface runs its write gate, so memory that something else
 * is still reading is not overwritten.
 */
#include "platform/display/Surface.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace Platform {

// Unknown values fall through to the 32-bit layout, like Xrgb8888.
PixelLayoutInfo LayoutInfo(PixelLayout layout)
{
    switch (layout) {
    case PixelLayout::Rgb565: return {16, 0xF800, 0x07E0, 0x001F};
    case PixelLayout::Rgb555: return {16, 0x7C00, 0x03E0, 0x001F};
    case PixelLayout::Xrgb8888: break;
    }
    return {32, 0x00FF0000, 0x0000FF00, 0x000000FF};
}

namespace {

constexpr std::align_val_t kAlignment{64};

// The 64-bit sums keep a huge x or y plus width from wrapping to a small number that would pass
// the test.
bool Inside(const ScreenArea& r, int width, int height)
{
    return r.x >= 0 && r.y >= 0 && r.width > 0 && r.height > 0 && int64_t(r.x) + r.width <= width
        && int64_t(r.y) + r.height <= height;
}

// Copies one row of count pixels, skipping those whose colour bits equal the key.
template <typename Pixel>
void CopyKeyed(Pixel* dest, const Pixel* src, int count, Pixel key, Pixel colorBits)
{
    for (int i = 0; i < count; ++i) {
        if ((src[i] & colorBits) != key)
            dest[i] = src[i];
    }
}

// Nearest-sample scaling: destination pixel i takes source pixel i * srcWidth / destWidth; for
// destWidth 4 and srcWidth 2 that is 0, 0, 1, 1.
template <typename Pixel>
void StretchRow(Pixel* dest, const Pixel* src, int destWidth, int srcWidth, bool keyed, Pixel key,
                Pixel colorBits)
{
    for (int i = 0; i < destWidth; ++i) {
        const Pixel p = src[int64_t(i) * srcWidth / destWidth];
        if (!keyed || (p & colorBits) != key)
            dest[i] = p;
    }
}

template <typename Pixel>
void BltRows(uint8_t* destBase, int destPitch, const ScreenArea& d, const uint8_t* srcBase, int srcPitch,
             const ScreenArea& s, bool keyed, uint32_t key, uint32_t colorBits)
{
    // The key is cut to the colour bits, so in 32-bit pixels the unshown top byte never decides
    // whether a pixel is skipped.
    const Pixel pixelKey = Pixel(key & colorBits);
    const Pixel bits = Pixel(colorBits);
    for (int row = 0; row < d.height; ++row) {
        // Rows are sampled the same way as columns, so a 2-row source drawn over 4 rows repeats
        // each row twice.
        const int srcRow = s.y + int(int64_t(row) * s.height / d.height);
        Pixel* dest = reinterpret_cast<Pixel*>(destBase + int64_t(d.y + row) * destPitch) + d.x;
        const Pixel* src = reinterpret_cast<const Pixel*>(srcBase + int64_t(srcRow) * srcPitch) + s.x;
        if (d.width != s.width)
            StretchRow(dest, src, d.width, s.width, keyed, pixelKey, bits);
        else if (keyed)
            CopyKeyed(dest, src, d.width, pixelKey, bits);
        else
            std::memcpy(dest, src, size_t(d.width) * sizeof(Pixel));
    }
}

} // namespace

// Memory laid over by CreateOver has owned false, so only the surface's own allocations are
// released here.
void Surface::AlignedDelete::operator()(uint8_t* p) const
{
    if (owned)
        ::operator delete[](p, kAlignment);
}

Surface::~Surface() = default;

SurfaceResult Surface::Allocate(Surface& surface, int width, int height, PixelLayout layout)
{
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
        return SurfaceResult::InvalidParams;
    // Pitch rounds the row size up to 16 bytes: 100 Rgb565 pixels are 200 bytes and get a pitch of
    // 208, while 100 Xrgb8888 pixels are 400 bytes and keep 400.
    const int bytesPerPixel = LayoutInfo(layout).bitsPerPixel / 8;
    // Rows start on 16-byte boundaries, as video memory rows would.
    const int pitch = (width * bytesPerPixel + 15) & ~15;
    const size_t bytes = size_t(pitch) * size_t(height);
    uint8_t* memory = static_cast<uint8_t*>(::operator new[](bytes, kAlignment, std::nothrow));
    if (memory == nullptr)
        return SurfaceResult::OutOfMemory;
    std::memset(memory, 0, bytes);
    surface.mPixels = Storage(memory);
    surface.mBytes = bytes;
    surface.mWidth = width;
    surface.mHeight = height;
    surface.mPitch = pitch;
    surface.mLayout = layout;
    return SurfaceResult::Ok;
}

// The constructor is private, so the surface is made with new rather than make_shared. The result
// is written on success too.
std::shared_ptr<Surface> Surface::Create(int width, int height, PixelLayout layout, bool videoMemory,
                                         SurfaceResult* result)
{
    std::shared_ptr<Surface> surface(new Surface());
    const SurfaceResult r = Allocate(*surface, width, height, layout);
    if (result != nullptr)
        *result = r;
    if (r != SurfaceResult::Ok)
        return nullptr;
    surface->mVideoMemory = videoMemory;
    return surface;
}

// The pitch must hold a full row; the memory is not copied, only kept alive through mHolder.
std::shared_ptr<Surface> Surface::CreateOver(std::shared_ptr<uint8_t> memory, int pitch, int width, int height,
                                             PixelLayout layout)
{
    const int bytesPerPixel = LayoutInfo(layout).bitsPerPixel / 8;
    if (memory == nullptr || width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide
        || pitch < width * bytesPerPixel)
        return nullptr;
    std::shared_ptr<Surface> surface(new Surface());
    surface->mPixels = Storage(memory.get(), AlignedDelete{false});
    surface->mHolder = std::move(memory);
    surface->mBytes = size_t(pitch) * size_t(height);
    surface->mWidth = width;
    surface->mHeight = height;
    surface->mPitch = pitch;
    surface->mLayout = layout;
    return surface;
}

// If the back buffer fails, *result holds that reason and the front surface is dropped with the
// returned null.
std::shared_ptr<Surface> Surface::CreateFlipChain(int width, int height, PixelLayout layout, SurfaceResult* result)
{
    std::shared_ptr<Surface> front = Create(width, height, layout, true, result);
    if (front == nullptr)
        return nullptr;
    front->mBackBuffer = Create(width, height, layout, true, result);
    if (front->mBackBuffer == nullptr)
        return nullptr;
    return front;
}

SurfaceResult Surface::Lock(SurfaceLock& out)
{
    if (mLocked)
        return SurfaceResult::SurfaceBusy;
    // The gate runs before the pointer is handed out, so the caller never writes while the last
    // shown picture is still being read.
    if (mWriteGate)
        mWriteGate();
    const PixelLayoutInfo info = LayoutInfo(mLayout);
    out.pixels = mPixels.get();
    out.pitch = mPitch;
    out.width = mWidth;
    out.height = mHeight;
    out.bitsPerPixel = info.bitsPerPixel;
    out.redMask = info.redMask;
    out.greenMask = info.greenMask;
    out.blueMask = info.blueMask;
    mLocked = true;
    return SurfaceResult::Ok;
}

SurfaceResult Surface::Unlock()
{
    if (!mLocked)
        return SurfaceResult::NotLocked;
    mLocked = false;
    return SurfaceResult::Ok;
}

void Surface::SetSourceColorKey(uint32_t key)
{
    mHasColorKey = true;
    mColorKey = key;
}

SurfaceResult Surface::Blt(const ScreenArea* dest, Surface& source, const ScreenArea* src, uint32_t flags)
{
    if (mLocked || source.mLocked)
        return SurfaceResult::SurfaceBusy;
    if (source.mLayout != mLayout)
        return SurfaceResult::Unsupported;
    ScreenArea d = dest != nullptr ? *dest : ScreenArea{0, 0, mWidth, mHeight};
    ScreenArea s = src != nullptr ? *src : ScreenArea{0, 0, source.mWidth, source.mHeight};
    if (!Inside(s, source.mWidth, source.mHeight) || d.width <= 0 || d.height <= 0)
        return SurfaceResult::InvalidRect;
    // Example: a destination {-10, 0, 40, 20} on a surface 100 wide with a source 20 wide is cut
    // to {0, 0, 30, 20}. The source then starts 10 * 20 / 40 = 5 pixels further right and is 30 *
    // 20 / 40 = 15 wide.
    if (!Inside(d, mWidth, mHeight)) {
        if (!mClipToBounds)
            return SurfaceResult::InvalidRect;
        // Cut the destination to the surface and the source in proportion.
        const int64_t left = d.x < 0 ? -int64_t(d.x) : 0;
        const int64_t top = d.y < 0 ? -int64_t(d.y) : 0;
        const int64_t right = std::max<int64_t>(int64_t(d.x) + d.width - mWidth, 0);
        const int64_t bottom = std::max<int64_t>(int64_t(d.y) + d.height - mHeight, 0);
        // A destination lying wholly outside the surface counts as success with nothing drawn.
        if (left + right >= d.width || top + bottom >= d.height)
            return SurfaceResult::Ok; // nothing visible
        const ScreenArea cut = {int(d.x + left), int(d.y + top), int(d.width - left - right),
                                int(d.height - top - bottom)};
        // The source size is kept at least 1, so a very narrow cut still samples a source pixel.
        const ScreenArea part = {int(s.x + left * s.width / d.width), int(s.y + top * s.height / d.height),
                                 int(std::max<int64_t>(1, int64_t(cut.width) * s.width / d.width)),
                                 int(std::max<int64_t>(1, int64_t(cut.height) * s.height / d.height))};
        d = cut;
        s = part;
    }
    // The gate runs only after every check has passed, just before the first write.
    if (mWriteGate)
        mWriteGate();
    const bool keyed = (flags & kBltSourceKey) != 0 && source.mHasColorKey;
    const PixelLayoutInfo info = LayoutInfo(mLayout);
    const uint32_t colorBits = info.redMask | info.greenMask | info.blueMask;

    // A copy within one surface reads from a snapshot of the source rows.
    std::vector<uint8_t> snapshot;
    const uint8_t* srcBase = source.mPixels.get();
    // The snapshot covers the whole surface, so overlapping rectangles read the pixels as they
    // were before the blit.
    if (&source == this) {
        snapshot.assign(mPixels.get(), mPixels.get() + mBytes);
        srcBase = snapshot.data();
    }
    if (info.bitsPerPixel == 16)
        BltRows<uint16_t>(mPixels.get(), mPitch, d, srcBase, source.mPitch, s, keyed, source.mColorKey, colorBits);
    else
        BltRows<uint32_t>(mPixels.get(), mPitch, d, srcBase, source.mPitch, s, keyed, source.mColorKey, colorBits);
    return SurfaceResult::Ok;
}

SurfaceResult Surface::Flip()
{
    if (mBackBuffer == nullptr)
        return SurfaceResult::NotFlippable;
    if (mLocked || mBackBuffer->mLocked)
        return SurfaceResult::SurfaceBusy;
    // The holder moves with the storage it keeps alive; otherwise memory from CreateOver could be
    // released while still in use.
    std::swap(mPixels, mBackBuffer->mPixels);
    std::swap(mHolder, mBackBuffer->mHolder);
    return SurfaceResult::Ok;
}

} // namespace Platform
