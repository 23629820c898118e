#pragma once

#include "platform/window/WindowPlacement.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace Platform {

// Pixel layouts of display surfaces. 32-bit pixels keep red, green and blue at bits 16, 8
// and 0; the top byte is not shown.
enum class PixelLayout : uint8_t { Rgb565, Rgb555, Xrgb8888 };

struct PixelLayoutInfo {
    int bitsPerPixel;
    uint32_t redMask;
    uint32_t greenMask;
    uint32_t blueMask;
};

PixelLayoutInfo LayoutInfo(PixelLayout layout);

// Outcomes of surface and display operations; the display turns them into its own codes.
enum class SurfaceResult : uint8_t {
    Ok,
    InvalidParams,
    InvalidRect,
    SurfaceBusy,        // the surface is locked
    NotLocked,
    OutOfMemory,
    InvalidPixelFormat, // a depth the display cannot draw (neither 16 nor 32 bits)
    Unsupported,
    NotFlippable,
    NoDisplay,
    VerticalBlankInProgress,
};

// What a lock hands out: the first pixel, the distance between rows and the layout.
struct SurfaceLock {
    uint8_t* pixels = nullptr;
    int pitch = 0; // bytes
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    uint32_t redMask = 0;
    uint32_t greenMask = 0;
    uint32_t blueMask = 0;
};

// A picture in memory in one of the display's pixel layouts: locked for direct pixel access,
// copied to and from other surfaces of the same layout with an optional source colour key
// and stretching, and, for a screen with a back buffer, flipped. Not thread-safe: the
// display's lock guards every surface that two threads reach.
class Surface {
public:
    // Blt flags.
    static constexpr uint32_t kBltSourceKey = 1; // skip source pixels equal to its colour key
    static constexpr int kMaxSide = 16384;

    ~Surface();
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    // A surface of width x height, all pixels 0. Null with the reason on failure.
    static std::shared_ptr<Surface> Create(int width, int height, PixelLayout layout, bool videoMemory,
                                           SurfaceResult* result = nullptr);
    // A visible surface with one back buffer of the same size (see GetAttachedBackBuffer).
    // A surface over memory held elsewhere: width x height pixels of the layout, rows pitch
    // bytes apart from memory, kept mapped while the surface lives. Null for a size or
    // pitch that does not fit.
    static std::shared_ptr<Surface> CreateOver(std::shared_ptr<uint8_t> memory, int pitch, int width, int height,
                                               PixelLayout layout);
    static std::shared_ptr<Surface> CreateFlipChain(int width, int height, PixelLayout layout,
                                                    SurfaceResult* result = nullptr);

    int Width() const { return mWidth; }
    int Height() const { return mHeight; }
    int Pitch() const { return mPitch; }
    PixelLayout Layout() const { return mLayout; }
    int BitsPerPixel() const { return LayoutInfo(mLayout).bitsPerPixel; }
    bool IsVideoMemory() const { return mVideoMemory; }
    bool IsLocked() const { return mLocked; }

    // Direct access to the pixels; only one lock at a time.
    SurfaceResult Lock(SurfaceLock& out);
    SurfaceResult Unlock();

    void SetSourceColorKey(uint32_t key);
    bool HasSourceColorKey() const { return mHasColorKey; }
    uint32_t SourceColorKey() const { return mColorKey; }

    // Called before the pixels are written (a lock, a blit onto this surface): for memory
    // that something else may still be reading (see SharedPicture::ReadGate).
    void SetWriteGate(std::function<void()> gate) { mWriteGate = std::move(gate); }

    // With clipping on, blits whose destination reaches outside this surface are cut to
    // it (the source part shrinks in proportion); with it off they fail.
    void SetClipToBounds(bool clip) { mClipToBounds = clip; }

    // Copies the source rectangle of source onto the destination rectangle of this surface
    // (null: the whole surface). Different sizes stretch by nearest sample. Both surfaces
    // must share the layout and be unlocked, the source rectangle must lie inside the
    // source. The source may be this surface.
    SurfaceResult Blt(const ScreenArea* dest, Surface& source, const ScreenArea* src, uint32_t flags);

    // The back buffer of a flip chain; null for other surfaces.
    std::shared_ptr<Surface> GetAttachedBackBuffer() const { return mBackBuffer; }
    // Exchanges the pictures of this surface and its back buffer.
    SurfaceResult Flip();

    // The pixels for presenting (read-only use; no lock taken).
    const uint8_t* Pixels() const { return mPixels.get(); }

private:
    struct AlignedDelete {
        AlignedDelete() : owned(true) {}
        explicit AlignedDelete(bool owns) : owned(owns) {}
        bool owned; // false: the memory is held by mHolder
        void operator()(uint8_t* p) const;
    };
    using Storage = std::unique_ptr<uint8_t[], AlignedDelete>;

    Surface() = default;
    static SurfaceResult Allocate(Surface& surface, int width, int height, PixelLayout layout);

    Storage mPixels;
    size_t mBytes = 0;
    int mWidth = 0;
    int mHeight = 0;
    int mPitch = 0;
    PixelLayout mLayout = PixelLayout::Xrgb8888;
    bool mVideoMemory = false;
    bool mLocked = false;
    bool mHasColorKey = false;
    bool mClipToBounds = false;
    std::function<void()> mWriteGate;
    uint32_t mColorKey = 0;
    std::shared_ptr<Surface> mBackBuffer;
    std::shared_ptr<uint8_t> mHolder; // memory held elsewhere (CreateOver)
};

} // namespace Platform
