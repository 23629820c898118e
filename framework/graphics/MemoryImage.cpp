/*
 * Holds a picture in whichever of several forms exist: 32-bit ARGB pixels, a 256-colour palette
 * with one index per pixel, display-native colours, narrowed 16-bit native colours, or textures
 * read back through the host. GetBits is the hub, recreating ARGB pixels from the palette,
 * per-pixel native data or textures. Edits are announced with BitsChanged, which bumps the change
 * count and drops every table built from the pixels; each table is rebuilt lazily on its next
 * request, and CommitBits rescans the transparency flags. Each image registers with its ImageHost
 * when constructed and unregisters when destroyed.
 */
#include "framework/graphics/MemoryImage.h"

#include "framework/graphics/BlendKernels.h"
#include "framework/graphics/ImageHost.h"
#include "framework/graphics/NativeDisplay.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace Zorva {

namespace {

// Shifts that tolerate widths a display never has (negative or 32 and more).
uint32_t ShiftRight(uint32_t value, int amount)
{
    // Negative amounts shift left instead, so ShiftRight(0x80, -4) is 0x800; amounts of 32 or more
    // give 0 rather than undefined behaviour.
    if (amount <= 0)
        return amount == 0 ? value : (amount > -32 ? value << -amount : 0);
    return amount < 32 ? value >> amount : 0;
}

uint32_t ShiftLeft(uint32_t value, int amount)
{
    return ShiftRight(value, -amount);
}

// The alpha of each pixel, read from whichever form of the picture is left: the palette,
// the native colours (their top byte) or the 32-bit pixels.
class AlphaView {
public:
    // Prefers the palette, then native data with one word per pixel, then GetBits, which may
    // itself rebuild the pixels.
    explicit AlphaView(MemoryImage& image)
    {
        mPalette = image.IsPalettized() ? image.mPalette.get() : nullptr;
        mIndices = mPalette != nullptr ? image.mPaletteIndices.get() : nullptr;
        mWords = mPalette != nullptr                                     ? nullptr
                 : image.mNativeData && !image.mNativeFromPalette ? image.mNativeData.get()
                                                                    : image.GetBits();
    }
    bool Readable() const { return mPalette != nullptr || mWords != nullptr; }
    // i must be below width times height.
    uint32_t At(int64_t i) const { return (mPalette != nullptr ? mPalette[mIndices[i]] : mWords[i]) >> 24; }

private:
    const uint32_t* mPalette;
    const uint8_t* mIndices;
    const uint32_t* mWords;
};

// The largest rectangle of opaque pixels that holds the middle pixel. Each row's opaque run
// through the middle column bounds the rectangles that take in that row; the runs' bounds
// are gathered outward from the middle row, and every pair of top and bottom rows is tried.
// Tall pictures try only rectangles centred on the middle row.
template <typename Opaque>
Rect OpaqueCoreOf(int width, int height, Opaque opaque)
{
    const int cx = width / 2, cy = height / 2;
    // The opaque run [l, r) of row y through the middle column; false when there is none.
    auto run = [&](int y, int& l, int& r) {
        if (!opaque(cx, y))
            return false;
        l = cx;
        r = cx + 1;
        while (l > 0 && opaque(l - 1, y))
            --l;
        while (r < width && opaque(r, y))
            ++r;
        return true;
    };
    // [lo, hi) of row y: the columns opaque in every row from y to the middle row.
    std::vector<int> lo(size_t(height), 0), hi(size_t(height), 0);
    int l = 0, r = 0;
    if (!run(cy, l, r))
        return Rect();
    lo[size_t(cy)] = l;
    hi[size_t(cy)] = r;
    int top = cy, bottom = cy; // rows [top, bottom] have the middle column opaque
    for (; top > 0 && run(top - 1, l, r); --top) {
        // Each row narrows the interval of the row nearer the middle: a middle run [2, 9) and a
        // run above of [4, 12) give [4, 9) for the row above.
        lo[size_t(top - 1)] = std::max(lo[size_t(top)], l);
        hi[size_t(top - 1)] = std::min(hi[size_t(top)], r);
    }
    for (; bottom + 1 < height && run(bottom + 1, l, r); ++bottom) {
        lo[size_t(bottom + 1)] = std::max(lo[size_t(bottom)], l);
        hi[size_t(bottom + 1)] = std::min(hi[size_t(bottom)], r);
    }
    constexpr int kPairsUpTo = 2048; // rows tried in pairs; taller pictures are tried centred
    Rect best;
    int64_t bestArea = 0;
    auto consider = [&](int t, int b) {
        // Intervals only shrink away from the middle, so the end rows bound every row between.
        // Example: rows 3 to 5 with [2, 8) and [4, 9) give [4, 8), area 4 x 3 = 12.
        const int left = std::max(lo[size_t(t)], lo[size_t(b)]), right = std::min(hi[size_t(t)], hi[size_t(b)]);
        const int64_t area = int64_t(right - left) * (b - t + 1);
        if (area > bestArea) {
            bestArea = area;
            best = Rect(left, t, right - left, b - t + 1);
        }
    };
    // Below 2048 rows every top and bottom pair is tried, about a million at most; beyond that
    // only pairs the same distance from the middle.
    if (bottom - top < kPairsUpTo) {
        for (int t = cy; t >= top; --t)
            for (int b = cy; b <= bottom; ++b)
                consider(t, b);
    } else {
        for (int d = 0; cy - d >= top && cy + d <= bottom; ++d)
            consider(cy - d, cy + d);
    }
    return best;
}

// Premultiplies each channel by (alpha + 1) >> 8, then moves its top bits into the display's
// position and mask; alpha stays in the top byte. Example: with 5 red bits at shift 11, red 0xFF
// at alpha 255 gives 0x1F << 11, that is 0xF800.
uint32_t ToNative(uint32_t pixel, const NativeDisplay& d)
{
    uint32_t alpha = pixel >> 24;
    uint32_t red = ShiftLeft(ShiftRight(((pixel & 0x00FF0000) * (alpha + 1)) >> 8, 24 - d.mRedBits), d.mRedShift)
        & d.mRedMask;
    uint32_t green = ShiftLeft(ShiftRight(((pixel & 0x0000FF00) * (alpha + 1)) >> 8, 16 - d.mGreenBits),
                               d.mGreenShift)
        & d.mGreenMask;
    uint32_t blue = ShiftLeft(ShiftRight(((pixel & 0x000000FF) * (alpha + 1)) >> 8, 8 - d.mBlueBits), d.mBlueShift)
        & d.mBlueMask;
    return red | green | blue | (alpha << 24);
}

uint32_t NativeChannelToARGB(uint32_t word, uint32_t mask, int bits, int shift, uint32_t alpha)
{
    // Divides by alpha + 1 to undo ToNative's premultiply, then shifts the channel back to 8 bits:
    // with mask 0xF800, 5 bits and shift 11, full red at alpha 255 gives 0xF8.
    uint32_t value = (ShiftLeft(word & mask, 8) / (alpha + 1)) & mask;
    return ShiftRight(ShiftLeft(value, 8), bits + shift);
}

uint32_t FromNative(uint32_t word, const NativeDisplay& d)
{
    uint32_t alpha = word >> 24;
    uint32_t red = NativeChannelToARGB(word, d.mRedMask, d.mRedBits, d.mRedShift, alpha);
    uint32_t green = NativeChannelToARGB(word, d.mGreenMask, d.mGreenBits, d.mGreenShift, alpha);
    uint32_t blue = NativeChannelToARGB(word, d.mBlueMask, d.mBlueBits, d.mBlueShift, alpha);
    return (alpha << 24) | (red << 16) | (green << 8) | blue;
}

// Run bytes for a width x height grid, from a class per pixel index.
template <typename ClassOf>
std::unique_ptr<uint8_t[]> BuildRunData(int width, int height, ClassOf classOf)
{
    // Each byte counts the pixels from itself rightward in its row that share its class, capped at
    // 255; rows run right to left so each count extends the one to its right. Example: classes 0,
    // 0, 1 give 2, 1, 1.
    int64_t count = int64_t(width) * height;
    // At least one byte even for an empty grid, so the result is never null.
    auto runs = std::make_unique_for_overwrite<uint8_t[]>(size_t(std::max<int64_t>(count, 1)));
    for (int y = 0; y < height; ++y) {
        int64_t rowStart = int64_t(y) * width;
        int run = 0;
        int nextClass = -1;
        for (int x = width - 1; x >= 0; --x) {
            int pixelClass = classOf(rowStart + x);
            run = pixelClass == nextClass ? run + 1 : 1;
            nextClass = pixelClass;
            runs[size_t(rowStart + x)] = uint8_t(std::min(run, 255));
        }
    }
    return runs;
}

int AlphaClass(uint32_t alpha)
{
    // 0 for fully clear, 1 for fully opaque, 2 for anything in between.
    return alpha == 0 ? 0 : alpha == 255 ? 1 : 2;
}

} // namespace

MemoryImage::MemoryImage() : MemoryImage(GetImageHost()) {}

// A null host falls back to the global one; the image stays registered with that host for its
// whole life.
MemoryImage::MemoryImage(ImageHost* app) : mApp(app ? app : GetImageHost())
{
    mApp->AddMemoryImage(this);
}

MemoryImage::~MemoryImage()
{
    // The 3D path keeps a pointer to every image with textures: drop it with them.
    if (mTextureData != nullptr)
        mApp->RemoveImageFromDisplay(this);
    mApp->RemoveMemoryImage(this);
}

// Each side must stay within kMaxSide and the product within kMaxPixels; allowZero, as used by
// Create and SetBits, lets a side of 0 through.
bool MemoryImage::IsValidSize(int64_t width, int64_t height, bool allowZero)
{
    int64_t least = allowZero ? 0 : 1;
    return width >= least && height >= least && width <= kMaxSide && height <= kMaxSide
        && width * height <= kMaxPixels;
}

// Negative sizes count as zero. One word past the last pixel holds kGuardWord; the pixels
// themselves are left uninitialised.
void MemoryImage::AllocatePixels()
{
    int64_t count = std::max<int64_t>(PixelCount(), 0);
    mPixels = std::make_unique_for_overwrite<uint32_t[]>(size_t(count + 1));
    mPixels[size_t(count)] = kGuardWord;
}

// Call after editing through the pointer from GetBits: the next CommitBits rescans the flags, and
// every table built from the pixels is rebuilt on its next use.
void MemoryImage::BitsChanged()
{
    ++mChangeCount;
    mPixelsChanged = true;
    DropDerivedData();
}

// Textures and the palette are left alone; only the tables built in software go.
void MemoryImage::DropDerivedData()
{
    ResetNativeData();
    mBlackRunData.reset();
    mAlphaRunData.reset();
    mClearSpans.reset();
    mOpaqueCoreKnown = false;
    mOpaqueRunsKnown = false;
}

void MemoryImage::CommitBits()
{
    // Nothing is scanned when the pixels are unchanged or SetImageMode has fixed the flags.
    if (!mPixelsChanged || mModeFixed)
        return;
    mHasAlpha = false;
    auto visit = [this](const uint32_t* colors, int64_t count) {
        bool transparency = false;
        bool alpha = false;
        for (int64_t i = 0; i < count; ++i) {
            uint32_t a = colors[i] >> 24;
            transparency |= a == 0;
            alpha |= a != 0 && a != 255;
        }
        mHasTransparency = transparency;
        mHasAlpha = alpha;
    };
    // A palette is scanned in full, all 256 entries, used or not; with neither pixels nor palette
    // the image is taken to have transparency.
    if (mPixels)
        visit(mPixels.get(), PixelCount());
    else if (mPalette)
        visit(mPalette.get(), 256);
    else
        mHasTransparency = true;
    mPixelsChanged = false;
}

// Rebuilds the pixels when missing: from the palette, which is then dropped so the image stops
// being palettized, from per-pixel native data, from textures the host reads back, or else all
// zeros. The pointer dies when mPixels is reset, as by Create, Palettize, PurgeBits or SetBits
// with a new size.
uint32_t* MemoryImage::GetBits()
{
    if (mPixels)
        return mPixels.get();
    AllocatePixels();
    uint32_t* pixels = mPixels.get();
    int64_t count = std::max<int64_t>(PixelCount(), 0);
    if (IsPalettized()) {
        for (int64_t i = 0; i < count; ++i)
            pixels[i] = mPalette[mPaletteIndices[size_t(i)]];
        mPaletteIndices.reset();
        mPalette.reset();
        // Native data built from the palette has 256 entries, not one per pixel, so it no longer
        // fits and is dropped.
        ResetNativeData();
    } else if (mNativeData && !mNativeFromPalette) {
        const NativeDisplay& display = *mApp->GetNativeDisplay();
        for (int64_t i = 0; i < count; ++i)
            pixels[i] = FromNative(mNativeData[size_t(i)], display);
    } else if (mTextureData && mApp->ReadBackTextures(this, pixels)) {
        // the 3D layer filled the pixels
    } else {
        std::fill(pixels, pixels + count, 0u);
    }
    return pixels;
}

// Cached until ResetNativeData. A palettized image gets 256 native palette entries, flagged by
// mNativeFromPalette; any other gets one word per pixel plus the guard word.
uint32_t* MemoryImage::GetNativeColorData(NativeDisplay* display)
{
    if (mNativeData)
        return mNativeData.get();
    CommitBits();
    if (!display)
        display = mApp->GetNativeDisplay();
    if (IsPalettized()) {
        mNativeData = std::make_unique_for_overwrite<uint32_t[]>(256);
        for (int i = 0; i < 256; ++i)
            mNativeData[size_t(i)] = ToNative(mPalette[size_t(i)], *display);
        mNativeFromPalette = true;
        return mNativeData.get();
    }
    const uint32_t* pixels = GetBits();
    if (!pixels)
        return nullptr;
    int64_t count = std::max<int64_t>(PixelCount(), 0);
    mNativeData = std::make_unique_for_overwrite<uint32_t[]>(size_t(count + 1));
    for (int64_t i = 0; i < count; ++i)
        mNativeData[size_t(i)] = ToNative(pixels[i], *display);
    mNativeData[size_t(count)] = kGuardWord;
    mNativeFromPalette = false;
    return mNativeData.get();
}

// Returns nullptr when the native data is per palette entry. Pixels are narrowed in chunks of 1 <<
// 20 so each call's count fits an int, and the extra last entry is 0.
uint16_t* MemoryImage::GetNativeColorData16(NativeDisplay* display)
{
    if (mNativeData16)
        return mNativeData16.get();
    const uint32_t* native = GetNativeColorData(display);
    if (native == nullptr || mNativeFromPalette)
        return nullptr;
    const int64_t count = std::max<int64_t>(PixelCount(), 0);
    mNativeData16 = std::make_unique_for_overwrite<uint16_t[]>(size_t(count + 1));
    for (int64_t done = 0; done < count;) {
        const int step = int(std::min<int64_t>(count - done, 1 << 20));
        BlendKernels::NarrowRow16(mNativeData16.get() + done, native + done, step);
        done += step;
    }
    mNativeData16[size_t(count)] = 0;
    return mNativeData16.get();
}

void MemoryImage::ResetNativeData()
{
    mNativeData.reset();
    mNativeData16.reset();
}

// Alpha classes come from the palette, from the top byte of per-pixel native words, where ToNative
// keeps alpha, or from the ARGB pixels.
uint8_t* MemoryImage::GetAlphaRunData()
{
    CommitBits();
    if (mAlphaRunData)
        return mAlphaRunData.get();
    if (IsPalettized()) {
        const uint32_t* palette = mPalette.get();
        const uint8_t* indices = mPaletteIndices.get();
        mAlphaRunData = BuildRunData(mWidth, mHeight,
                                     [&](int64_t i) { return AlphaClass(palette[indices[i]] >> 24); });
    } else if (mNativeData && !mNativeFromPalette) {
        const uint32_t* native = mNativeData.get();
        mAlphaRunData = BuildRunData(mWidth, mHeight, [&](int64_t i) { return AlphaClass(native[i] >> 24); });
    } else {
        const uint32_t* pixels = GetBits();
        if (!pixels)
            return nullptr;
        mAlphaRunData = BuildRunData(mWidth, mHeight, [&](int64_t i) { return AlphaClass(pixels[i] >> 24); });
    }
    return mAlphaRunData.get();
}

// For each row, the fully clear runs of at least kMinLength pixels, stored as [start, end) pairs
// in bounds. first[y] is the index of row y's first pair and its last entry the total, so row y
// owns pairs first[y] to first[y + 1]. Example: clear, clear, clear, opaque with kMinLength 2 adds
// (0, 3).
const MemoryImage::ClearSpans* MemoryImage::GetClearSpans()
{
    CommitBits();
    if (mClearSpans)
        return mClearSpans.get();
    const AlphaView alpha(*this);
    if (!alpha.Readable())
        return nullptr;
    auto spans = std::make_unique<ClearSpans>();
    // One entry per row plus the closing total.
    spans->first.reserve(size_t(std::max(mHeight, 0)) + 1);
    for (int y = 0; y < mHeight; ++y) {
        spans->first.push_back(uint32_t(spans->bounds.size() / 2));
        const int64_t rowStart = int64_t(y) * mWidth;
        for (int x = 0; x < mWidth;) {
            auto clear = [&](int at) { return alpha.At(rowStart + at) == 0; };
            if (!clear(x)) {
                ++x;
                continue;
            }
            int end = x + 1;
            while (end < mWidth && clear(end))
                ++end;
            if (end - x >= ClearSpans::kMinLength) {
                spans->bounds.push_back(x);
                spans->bounds.push_back(end);
            }
            x = end;
        }
    }
    spans->first.push_back(uint32_t(spans->bounds.size() / 2));
    mClearSpans = std::move(spans);
    return mClearSpans.get();
}

// Cached until DropDerivedData. An empty Rect means the middle pixel is not opaque or no form of
// the picture is readable; the unreadable case is not cached.
Rect MemoryImage::GetOpaqueCore()
{
    if (mOpaqueCoreKnown)
        return mOpaqueCore;
    const AlphaView alpha(*this);
    if (!alpha.Readable() || mWidth <= 0 || mHeight <= 0)
        return Rect();
    mOpaqueCore = OpaqueCoreOf(mWidth, mHeight, [&](int x, int y) { return alpha.At(int64_t(y) * mWidth + x) == 255; });
    mOpaqueCoreKnown = true;
    return mOpaqueCore;
}

// For row y, entries 2y and 2y + 1 hold its longest fully opaque run [start, end), the leftmost of
// equal ones. Example: opaque at 1 to 2 and 4 to 6 gives (4, 7). With no opaque pixel anywhere the
// vector is emptied.
const std::vector<int32_t>& MemoryImage::GetOpaqueRuns()
{
    if (mOpaqueRunsKnown)
        return mOpaqueRuns;
    mOpaqueRuns.clear();
    const AlphaView alpha(*this);
    if (!alpha.Readable() || mWidth <= 0 || mHeight <= 0)
        return mOpaqueRuns;
    mOpaqueRuns.assign(size_t(mHeight) * 2, 0);
    for (int y = 0; y < mHeight; ++y) {
        const int64_t rowStart = int64_t(y) * mWidth;
        for (int x = 0; x < mWidth;) {
            int end = x;
            while (end < mWidth && alpha.At(rowStart + end) == 255)
                ++end;
            if (end - x > mOpaqueRuns[2 * size_t(y) + 1] - mOpaqueRuns[2 * size_t(y)]) {
                mOpaqueRuns[2 * size_t(y)] = x;
                mOpaqueRuns[2 * size_t(y) + 1] = end;
            }
            // end is a pixel that is not opaque, or the row's end, so the scan resumes past it.
            x = end + 1;
        }
    }
    if (std::all_of(mOpaqueRuns.begin(), mOpaqueRuns.end(), [](int32_t bound) { return bound == 0; }))
        mOpaqueRuns.clear();
    mOpaqueRunsKnown = true;
    return mOpaqueRuns;
}

// Class 0 where the native colour bits below the alpha byte are all zero, 1 otherwise; native data
// made from the palette is looked up through each pixel's index.
uint8_t* MemoryImage::GetBlackRunData(NativeDisplay* display)
{
    if (mBlackRunData)
        return mBlackRunData.get();
    const uint32_t* native = GetNativeColorData(display);
    if (!native)
        return nullptr;
    if (mNativeFromPalette && mPaletteIndices) {
        const uint8_t* indices = mPaletteIndices.get();
        mBlackRunData = BuildRunData(mWidth, mHeight,
                                     [&](int64_t i) { return (native[indices[i]] & 0x00FFFFFF) == 0 ? 0 : 1; });
    } else {
        mBlackRunData = BuildRunData(mWidth, mHeight,
                                     [&](int64_t i) { return (native[i] & 0x00FFFFFF) == 0 ? 0 : 1; });
    }
    return mBlackRunData.get();
}

// Records the request so ReInit repeats it. With 3D acceleration it acts only once textures exist;
// in software, native data is built first so drawing can go on without the ARGB pixels. The
// palette form is also dropped only when textures exist.
void MemoryImage::PurgeBits()
{
    mPurgeRequested = true;
    if (mApp->Is3DAccelerated()) {
        if (!mTextureData)
            return;
    } else {
        if (!mPixels && !mPaletteIndices)
            return;
        GetNativeColorData(mApp->GetNativeDisplay());
    }
    mPixels.reset();
    if (mTextureData) {
        mPaletteIndices.reset();
        mPalette.reset();
    }
}

void MemoryImage::DeleteSoftwareBuffers()
{
    // GetBits first rebuilds pixels from native data or textures, so dropping the derived tables,
    // native data included, loses nothing.
    if (!mPixels && !mPaletteIndices)
        GetBits();
    DropDerivedData();
}

void MemoryImage::DeleteNativeData()
{
    if (!mPixels && !mPaletteIndices)
        GetBits();
    ResetNativeData();
    mBlackRunData.reset();
}

void MemoryImage::Release3DData()
{
    // The destructor makes the same call, though only while mTextureData is set.
    mApp->RemoveImageFromDisplay(this);
}

void MemoryImage::DeleteExtraBuffers()
{
    DeleteSoftwareBuffers();
    Release3DData();
}

bool MemoryImage::ReInit()
{
    // Palettizing runs before purging, so the palette is built from pixels that still exist.
    if (mPalettizeRequested)
        Palettize();
    if (mPurgeRequested)
        PurgeBits();
    return true;
}

void MemoryImage::Clear()
{
    // GetBits may rebuild pixels first, which leaves the image no longer palettized.
    uint32_t* pixels = GetBits();
    if (pixels)
        std::fill(pixels, pixels + std::max<int64_t>(PixelCount(), 0), 0u);
    BitsChanged();
}

bool MemoryImage::SetBits(const uint32_t* source, int width, int height, bool commit)
{
    if (!source || !IsValidSize(width, height, true))
        return false;
    // The image's own array is already in place: nothing changes, not even the change
    // count. Edits made in place are announced with BitsChanged.
    if (source == mPixels.get())
        return width == mWidth && height == mHeight;
    // Any palette form is dropped; the existing array is kept when the size matches, otherwise a
    // new one is allocated.
    mPaletteIndices.reset();
    mPalette.reset();
    const int64_t count = int64_t(width) * height;
    if (width != mWidth || height != mHeight || !mPixels) {
        mPixels.reset();
        mWidth = width;
        mHeight = height;
        AllocatePixels();
    }
    // The size passed IsValidSize, so count stays within kMaxPixels; a size of 0 copies nothing
    // into a one-word array.
    std::memcpy(mPixels.get(), source, size_t(count) * sizeof(uint32_t));
    mPixels[size_t(count)] = kGuardWord;
    BitsChanged();
    // commit rescans the transparency flags now instead of on their next use.
    if (commit)
        CommitBits();
    return true;
}

// Sets the size and drops every pixel form without allocating; GetBits makes pixels on first use.
// Both flags are set until a later CommitBits rescans.
bool MemoryImage::Create(int width, int height)
{
    if (!IsValidSize(width, height, true))
        return false;
    mPixels.reset();
    mPaletteIndices.reset();
    mPalette.reset();
    mWidth = width;
    mHeight = height;
    mHasTransparency = true;
    mHasAlpha = true;
    BitsChanged();
    return true;
}

void MemoryImage::SetImageMode(bool hasTransparency, bool hasAlpha)
{
    // From here on CommitBits leaves both flags as given.
    mModeFixed = true;
    mHasTransparency = hasTransparency;
    mHasAlpha = hasAlpha;
}

void MemoryImage::SetPaletteBlend(bool flag)
{
    mPaletteBlend = flag;
}

// Succeeds only with at most 256 distinct ARGB values; the pixels are then replaced by indices and
// palette, and native data is dropped. mPalettizeRequested records the outcome for ReInit.
bool MemoryImage::Palettize()
{
    CommitBits();
    if (IsPalettized())
        return true;
    const uint32_t* pixels = GetBits();
    if (!pixels)
        return false;
    int64_t count = std::max<int64_t>(PixelCount(), 0);
    auto indices = std::make_unique_for_overwrite<uint8_t[]>(size_t(std::max<int64_t>(count, 1)));
    // Value-initialised, so palette entries never used stay 0.
    auto palette = std::make_unique<uint32_t[]>(256);
    if (!BuildPalette(pixels, count, palette.get(), indices.get())) {
        mPalettizeRequested = false;
        return false;
    }
    mPaletteIndices = std::move(indices);
    mPalette = std::move(palette);
    mPixels.reset();
    ResetNativeData();
    mPalettizeRequested = true;
    return true;
}

// Indices follow the order of first appearance, with a sorted copy for binary search; a pixel
// equal to the last one reuses its index unsearched. Example: A, B, A give indices 0, 1, 0 and
// palette A, B. A 257th colour fails at once, with both arrays partly written.
bool MemoryImage::BuildPalette(const uint32_t* pixels, int64_t count, uint32_t* palette, uint8_t* indices)
{
    // Colours found so far, sorted ascending, each with its palette index.
    std::pair<uint32_t, uint8_t> sorted[256];
    int found = 0;
    uint32_t lastColor = 0;
    uint8_t lastIndex = 0;
    for (int64_t i = 0; i < count; ++i) {
        uint32_t color = pixels[i];
        if (found > 0 && color == lastColor) {
            indices[i] = lastIndex;
            continue;
        }
        auto end = sorted + found;
        auto at = std::lower_bound(sorted, end, color,
                                   [](const std::pair<uint32_t, uint8_t>& e, uint32_t c) { return e.first < c; });
        uint8_t index;
        if (at != end && at->first == color) {
            index = at->second;
        } else {
            if (found == 256)
                return false;
            index = uint8_t(found);
            // Moves the larger entries up one place so the copy stays sorted.
            std::move_backward(at, end, end + 1);
            *at = {color, index};
            palette[found] = color;
            ++found;
        }
        indices[i] = index;
        lastColor = color;
        lastIndex = index;
    }
    return true;
}

} // namespace Zorva
