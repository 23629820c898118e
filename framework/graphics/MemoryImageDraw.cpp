// Software fills, lines and plain blits into the 32-bit pixels of a MemoryImage.
#include "framework/graphics/BlendKernels.h"
#include "framework/graphics/Compositing.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/SurfacePixelFunctions.h"
#include "framework/graphics/Truncate.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <type_traits>

namespace Zorva {

namespace {

// The part of a rectangle that lies inside a width x height image.
Rect ClipToImage(const Rect& rect, int width, int height)
{
    // An empty result, with width or height of zero or less, is how callers know there is nothing
    // to draw.
    return rect.Intersection(Rect(0, 0, width, height));
}

// Pixel sources of the blits: 32-bit pixels, or a palette with one index per pixel.
struct DirectSource {
    // Indexed like the source image's pixels, row * width + column.
    const uint32_t* pixels;
    uint32_t operator[](int64_t i) const { return pixels[i]; }
    void CopyRun(uint32_t* dest, int64_t i, int n) const { std::memcpy(dest, pixels + i, size_t(n) * 4); }
    void BlendRun(uint32_t* dest, int64_t i, int n) const;
};

// Reads a palettized image without rebuilding its 32-bit pixels: index i is looked up through the
// palette on every read, and CopyRun hands the index run and palette to BlendKernels::SpellOutRow.
struct PaletteSource {
    const uint32_t* palette;
    const uint8_t* indices;
    uint32_t operator[](int64_t i) const { return palette[indices[i]]; }
    void CopyRun(uint32_t* dest, int64_t i, int n) const { BlendKernels::SpellOutRow(dest, palette, indices + i, n); }
    // Blends each entry with its own alpha using BlendOverOpaque, the rule for an opaque
    // destination; it is reached only from BlitOpaqueRuns, whose destination has neither partial
    // alpha nor transparency.
    void BlendRun(uint32_t* dest, int64_t i, int n) const
    {
        for (int k = 0; k < n; ++k) {
            uint32_t pixel = palette[indices[i + k]];
            dest[k] = BlendOverOpaque(dest[k], pixel, pixel >> 24);
        }
    }
};

// Geometry of one blit after clipping: width x height pixels from source index srcStart
// (row stride srcStride) to destination index destStart (row stride destStride).
struct BlitArea {
    int64_t srcStart;
    int srcStride;
    int64_t destStart;
    int destStride;
    int width;
    int height;
};

// Visits the area row by row, left to right; op gets the destination word and the source pixel and
// returns the new destination word. Because each pixel is read just before it is written, a blit
// of an image onto an overlapping part of itself reads some pixels already written by this blit.
template <typename Source, typename PixelOp>
void ForEachBlitPixel(uint32_t* dest, const Source& src, const BlitArea& area, PixelOp op)
{
    for (int row = 0; row < area.height; ++row) {
        int64_t s = area.srcStart + int64_t(row) * area.srcStride;
        uint32_t* d = dest + area.destStart + int64_t(row) * area.destStride;
        for (int col = 0; col < area.width; ++col)
            d[col] = op(d[col], src[s + col]);
    }
}

void DirectSource::BlendRun(uint32_t* dest, int64_t i, int n) const
{
    BlendKernels::OverOpaqueRow(dest, pixels + i, n);
}

// Normal blit onto an opaque destination with white: copy opaque runs, skip transparent
// runs, blend the rest, reading run lengths from the source's alpha-run data.
template <typename Source>
void BlitOpaqueRuns(uint32_t* dest, const Source& src, const uint8_t* runs, const BlitArea& area)
{
    // The run byte at a pixel counts the pixels of the same alpha class from there to the end of
    // its run in the source row, at most 255, so the first pixel's alpha decides the whole run:
    // alpha 255 is copied, 0 is skipped and anything else is blended.
    for (int row = 0; row < area.height; ++row) {
        int64_t s = area.srcStart + int64_t(row) * area.srcStride;
        uint32_t* d = dest + area.destStart + int64_t(row) * area.destStride;
        int col = 0;
        while (col < area.width) {
            // Runs stop at the end of the source row, not of the blit area: a run byte of 200 at
            // column 10 of a 50-wide area gives n = 40.
            int n = std::min<int>(runs[s + col], area.width - col);
            uint32_t first = src[s + col];
            uint32_t alpha = first >> 24;
            if (alpha == 255) {
                src.CopyRun(d + col, s + col, n);
            } else if (alpha != 0) {
                src.BlendRun(d + col, s + col, n);
            }
            col += n;
        }
    }
}

// A tinted normal blit: the effective alpha is the source alpha times the colour's alpha;
// channels(d, s, m) gives the colour bits of the result for the over rule's weight m.
template <typename Source, typename Channels>
void BlitTinted(uint32_t* dest, const Source& src, const BlitArea& area, uint32_t colorAlpha, Channels channels)
{
    // The effective alpha is the source alpha scaled by the colour's alpha, e.g. 128 * 128 / 255 =
    // 64. At 0 the destination is kept unchanged; otherwise GetOverWeights, from that alpha and
    // the destination's, gives the result alpha and the weight m that channels uses.
    ForEachBlitPixel(dest, src, area, [=](uint32_t d, uint32_t s) {
        uint32_t a = (s >> 24) * colorAlpha / 255;
        if (a == 0)
            return d;
        OverWeights w = GetOverWeights(a, d >> 24);
        return (uint32_t(w.mAlpha) << 24) | channels(d, s, uint32_t(w.mWeight));
    });
}

template <typename Source>
void BlitNormal(uint32_t* dest, const Source& src, const BlitArea& area, const Color& c)
{
    if (IsOpaqueWhite(c)) {
        // Rows of straight pixels go through the row kernel; an image blitted onto itself
        // keeps the pixel-by-pixel order of reads and writes.
        if constexpr (std::is_same_v<Source, DirectSource>) {
            // Only a different buffer goes through the row kernel; an image blitted onto itself
            // falls through to the per-pixel loop below.
            if (src.pixels != dest) {
                for (int row = 0; row < area.height; ++row)
                    BlendKernels::OverAnyRow(dest + area.destStart + int64_t(row) * area.destStride,
                                             src.pixels + area.srcStart + int64_t(row) * area.srcStride, area.width);
                return;
            }
        }
        // Pixels with alpha 0 leave the destination word, alpha included, as it was.
        ForEachBlitPixel(dest, src, area, [](uint32_t d, uint32_t s) {
            uint32_t a = s >> 24;
            return a ? BlendOverPacked(d, s, a) : d;
        });
        return;
    }
    const uint32_t colorAlpha = uint32_t(c.mAlpha);
    // A grey tint scales all three channels by the same k, so red and blue share one multiply in
    // the 0x00FF00FF lanes: each channel times k stays below 0x10000 and does not spill into its
    // neighbour. Example with k = 128, m = 128: source red 200 gives 100 then 50, destination red
    // 100 gives 50, result 100.
    if (c.mRed == c.mGreen && c.mGreen == c.mBlue) {
        const uint32_t k = uint32_t(c.mRed);
        BlitTinted(dest, src, area, colorAlpha, [=](uint32_t d, uint32_t s, uint32_t m) {
            uint32_t rb = (((((((s & 0x00FF00FF) * k) >> 8) & 0x00FF00FF) * m) >> 8)
                           + (((d & 0x00FF00FF) * (256 - m)) >> 8))
                & 0x00FF00FF;
            uint32_t g = ((((s & 0x0000FF00) * m * k) >> 16) + (((d & 0x0000FF00) * (256 - m)) >> 8)) & 0x0000FF00;
            return rb | g;
        });
        return;
    }
    const uint32_t red = uint32_t(c.mRed);
    const uint32_t green = uint32_t(c.mGreen);
    const uint32_t blue = uint32_t(c.mBlue);
    // Each channel is scaled by its own tint component and weighted by m against the destination;
    // the masks drop the bits that fall below each channel, and BlitTinted adds the alpha byte.
    BlitTinted(dest, src, area, colorAlpha, [=](uint32_t d, uint32_t s, uint32_t m) {
        uint32_t r = (((((s & 0x00FF0000) * m) >> 8) * red) >> 8) + (((d & 0x00FF0000) * (256 - m)) >> 8);
        uint32_t g = (((s & 0x0000FF00) * m * green) >> 16) + (((d & 0x0000FF00) * (256 - m)) >> 8);
        uint32_t b = (((s & 0x000000FF) * m * blue) >> 16) + (((d & 0x000000FF) * (256 - m)) >> 8);
        return (r & 0x00FF0000) | (g & 0x0000FF00) | (b & 0x000000FF);
    });
}

template <typename Source>
void BlitAdditive(uint32_t* dest, const Source& src, const BlitArea& area, const Color& c, bool sourceHasAlpha)
{
    // add keeps the destination alpha and sets each colour channel from the table entry at the
    // destination channel plus the amount; with both at most 255 the index stays within 0..510.
    const uint8_t* table = kSaturationTable.data();
    auto add = [table](uint32_t d, uint32_t r, uint32_t g, uint32_t b) {
        return (d & 0xFF000000) | (uint32_t(table[((d >> 16) & 0xFF) + r]) << 16)
            | (uint32_t(table[((d >> 8) & 0xFF) + g]) << 8) | table[(d & 0xFF) + b];
    };
    if (IsOpaqueWhite(c)) {
        // The flag is the source's mHasAlpha, which CommitBits computes. With it, each channel is
        // scaled by the pixel's alpha with a shift by 8, so alpha 255 turns 200 into 199; without
        // it, the source alpha is not read and channels are added at full strength.
        if (sourceHasAlpha) {
            ForEachBlitPixel(dest, src, area, [=](uint32_t d, uint32_t s) {
                uint32_t a = s >> 24;
                return add(d, (((s >> 16) & 0xFF) * a) >> 8, (((s >> 8) & 0xFF) * a) >> 8, ((s & 0xFF) * a) >> 8);
            });
        } else {
            ForEachBlitPixel(dest, src, area, [=](uint32_t d, uint32_t s) {
                return add(d, (s >> 16) & 0xFF, (s >> 8) & 0xFF, s & 0xFF);
            });
        }
        return;
    }
    // The tint's channels are first scaled by its alpha, then multiplied with each source channel
    // and shifted down.
    const uint32_t kr = uint32_t(c.mRed * c.mAlpha / 255);
    const uint32_t kg = uint32_t(c.mGreen * c.mAlpha / 255);
    const uint32_t kb = uint32_t(c.mBlue * c.mAlpha / 255);
    if (sourceHasAlpha) {
        ForEachBlitPixel(dest, src, area, [=](uint32_t d, uint32_t s) {
            uint32_t a = s >> 24;
            return add(d, (((s >> 16) & 0xFF) * kr * a) >> 16, (((s >> 8) & 0xFF) * kg * a) >> 16,
                       ((((s & 0xFF) * kb) >> 8) * a) >> 8);
        });
    } else {
        ForEachBlitPixel(dest, src, area, [=](uint32_t d, uint32_t s) {
            return add(d, (((s >> 16) & 0xFF) * kr) >> 8, (((s >> 8) & 0xFF) * kg) >> 8, ((s & 0xFF) * kb) >> 8);
        });
    }
}

// wmemset writes wchar_t units, so FillWords fills 32-bit words only where wchar_t has four bytes;
// the build stops anywhere else.
static_assert(sizeof(wchar_t) == sizeof(uint32_t), "pixel rows are filled as wide characters");

void FillWords(uint32_t* words, int64_t count, uint32_t value)
{
    std::wmemset(reinterpret_cast<wchar_t*>(words), wchar_t(value), size_t(count));
}

// ANDs every word together: the top byte stays 0xFF only if every pixel has alpha 255. A count of
// 0 gives true.
bool AllOpaque(const uint32_t* pixels, int64_t count)
{
    uint32_t all = 0xFFFFFFFF;
    for (int64_t i = 0; i < count; ++i)
        all &= pixels[i];
    return (all >> 24) == 0xFF;
}

void BlendOntoAny(uint32_t* pixels, int64_t count, uint32_t color, uint32_t alpha)
{
    // The weights table holds a block of 256 entries per colour alpha; alpha << 8 picks this
    // alpha's block and each pixel's own alpha picks the entry within it.
    const OverWeights* weights = GetOverWeightsTable() + (alpha << 8);
    for (int64_t i = 0; i < count; ++i)
        pixels[i] = BlendOverExact(pixels[i], color, weights[pixels[i] >> 24]);
}

// The over rule on opaque pixels is the rule of BlendOntoOpaque (weight alpha, alpha 255), so
// the row goes by pieces small enough to stay in the cache between the check and the blend.
void BlendOntoRow(uint32_t* pixels, int64_t count, uint32_t color, uint32_t alpha)
{
    // Pieces of 2048 words; each piece picks its own path, so for 5000 pixels the pieces are 2048,
    // 2048 and 904, and only the pieces that are all opaque take the row kernel.
    constexpr int64_t kPiece = 2048;
    for (int64_t done = 0; done < count; done += kPiece) {
        const int n = int(std::min(kPiece, count - done));
        if (AllOpaque(pixels + done, n))
            BlendKernels::FillOverOpaqueRow(pixels + done, n, color, alpha);
        else
            BlendOntoAny(pixels + done, n, color, alpha);
    }
}

// Composites one pixel with the exact over rule at an effective alpha of 0..255.
inline void PlotOver(uint32_t* pixel, uint32_t colorRGB, uint32_t alpha)
{
    if (alpha == 0)
        return;
    *pixel = BlendOverExact(*pixel, colorRGB, GetOverWeights(alpha, *pixel >> 24));
}

// Steps along the major axis from the start pixel, moving the minor coordinate by the
// Bresenham error term; plot(x, y) gets every pixel of the line in order.
template <typename Plot>
void TraceBresenham(double x1, double y1, double x2, double y2, bool subPixelStart, Plot plot)
{
    // Equal spans on both axes make y the major axis.
    bool xMajor = std::fabs(x2 - x1) > std::fabs(y2 - y1);
    double major1 = xMajor ? x1 : y1;
    double minor1 = xMajor ? y1 : x1;
    double major2 = xMajor ? x2 : y2;
    double minor2 = xMajor ? y2 : x2;
    // The ends are ordered so the major coordinate always increases; the line is the same either
    // way.
    if (major1 > major2) {
        std::swap(major1, major2);
        std::swap(minor1, minor2);
    }
    const double majorDelta = major2 - major1;
    const double minorAbs = std::fabs(minor2 - minor1);
    const int minorStep = minor2 > minor1 ? 1 : -1;
    // The error terms are doubled so the half-pixel decision needs no fractions; all are truncated
    // to int.
    const int twoMinor = TruncToInt(2 * minorAbs);
    const int errorDiagonal = TruncToInt(2 * (minorAbs - majorDelta));
    int error = TruncToInt(2 * minorAbs - majorDelta);
    // Moves the starting error by the start's fraction along the minor axis: minor1 = 3.5 with
    // twoMinor 8 adds 4.
    if (subPixelStart)
        error = TruncToInt((minor1 - std::trunc(minor1)) * twoMinor + error);

    int major = TruncToInt(major1);
    int minor = TruncToInt(minor1);
    const int majorLast = TruncToInt(major2);
    const int minorLow = std::min(minor, TruncToInt(minor2));
    const int minorHigh = std::max(minor, TruncToInt(minor2));
    // Stops at the truncated end and also once major passes major2 itself, whichever comes first.
    for (; major <= majorLast && major <= major2; ++major) {
        // The minor coordinate must stay between the truncated minor ends; one step outside that
        // range ends the line.
        if (minor < minorLow || minor > minorHigh)
            break;
        if (xMajor)
            plot(major, minor);
        else
            plot(minor, major);
        // An error below 1 keeps the same minor coordinate; otherwise the line steps diagonally
        // and the error takes the diagonal term.
        if (error < 1) {
            error += twoMinor;
        } else {
            minor += minorStep;
            error += errorDiagonal;
        }
    }
}

} // namespace

// The draw mode is ignored: an alpha of 255 overwrites and any lower alpha blends. GetBits is
// called only when there is something to draw, but BitsChanged runs in every case, so even an
// empty fill drops the derived data.
void MemoryImage::FillRect(const Rect& rect, const Color& color, int)
{
    Color c = ClampColor(color);
    Rect r = ClipToImage(rect, mWidth, mHeight);
    uint32_t* pixels = r.mWidth > 0 && r.mHeight > 0 && c.mAlpha > 0 ? GetBits() : nullptr;
    if (pixels) {
        const uint32_t packed = c.ToInt();
        // A rectangle spanning the full width covers contiguous memory, so it is filled as one
        // run: rows 10 to 14 of a 100-wide image become one run of 500 words from index 1000.
        const bool wholeRows = r.mX == 0 && r.mWidth == mWidth;
        const int rows = wholeRows ? 1 : r.mHeight;
        const int64_t length = wholeRows ? int64_t(r.mWidth) * r.mHeight : r.mWidth;
        for (int y = r.mY; y < r.mY + rows; ++y) {
            uint32_t* row = pixels + int64_t(y) * mWidth + r.mX;
            // An opaque colour overwrites the pixels, setting their alpha byte to 255 too.
            if (c.mAlpha == 255)
                FillWords(row, length, packed);
            else
                BlendOntoRow(row, length, packed, uint32_t(c.mAlpha));
        }
    }
    BitsChanged();
}

// Sets the pixels to 0, transparent black, with no blending.
void MemoryImage::ClearRect(const Rect& rect)
{
    Rect r = ClipToImage(rect, mWidth, mHeight);
    uint32_t* pixels = r.mWidth > 0 && r.mHeight > 0 ? GetBits() : nullptr;
    if (pixels) {
        for (int y = r.mY; y < r.mY + r.mHeight; ++y) {
            uint32_t* row = pixels + int64_t(y) * mWidth + r.mX;
            std::fill(row, row + r.mWidth, 0u);
        }
    }
    BitsChanged();
}

// The draw mode is ignored. Each span is clipped to the image on its own, and spans that fall
// outside are skipped.
void MemoryImage::FillScanLinesWithCoverage(const Span* spans, int count, const Color& color, int,
                                            const uint8_t* coverage, int coverX, int coverY, int coverStride, int)
{
    Color c = ClampColor(color);
    uint32_t* pixels = count > 0 && c.mAlpha > 0 && coverage ? GetBits() : nullptr;
    if (pixels) {
        const uint32_t rgb = c.ToInt();
        const uint32_t colorAlpha = uint32_t(c.mAlpha);
        for (int i = 0; i < count; ++i) {
            const Span& span = spans[i];
            Rect r = ClipToImage(Rect(span.mX, span.mY, span.mWidth, 1), mWidth, mHeight);
            if (r.mWidth <= 0 || r.mHeight <= 0)
                continue;
            // Points at the coverage byte for column 0 of the span's row, so cover[x] is the byte
            // for image column x; the coverage row is span.mY - coverY.
            const uint8_t* cover = coverage + (int64_t(span.mY) - coverY) * coverStride - coverX;
            uint32_t* row = pixels + int64_t(r.mY) * mWidth;
            for (int x = r.mX; x < r.mX + r.mWidth; ++x)
                PlotOver(row + x, rgb, (colorAlpha * (uint32_t(cover[x]) + 1)) >> 8);
        }
    }
    BitsChanged();
}

// Only MemoryImage sources in mode 0 (normal) or 1 (additive) are drawn. Every other case returns
// without BitsChanged, yet the source is still marked drawn.
void MemoryImage::Blit(Image* source, int x, int y, const Rect& srcRect, const Color& color, int drawMode)
{
    if (!source)
        return;
    source->mDrawn = true;
    auto* src = dynamic_cast<MemoryImage*>(source);
    if (!src || (drawMode != 0 && drawMode != 1))
        return;

    // Callers clip; this only keeps a careless caller inside both images.
    Rect part = srcRect;
    // A negative source origin moves the destination point by the same amount: srcRect x = -3
    // drawn at x = 10 becomes source column 0 drawn at 13, three columns narrower.
    if (part.mX < 0) {
        x -= part.mX;
        part.mWidth += part.mX;
        part.mX = 0;
    }
    if (part.mY < 0) {
        y -= part.mY;
        part.mHeight += part.mY;
        part.mY = 0;
    }
    if (x < 0) {
        part.mX -= x;
        part.mWidth += x;
        x = 0;
    }
    if (y < 0) {
        part.mY -= y;
        part.mHeight += y;
        y = 0;
    }
    // The width is also limited to what is left in the source past part.mX and in this image past
    // x.
    part.mWidth = std::min({part.mWidth, src->mWidth - part.mX, mWidth - x});
    part.mHeight = std::min({part.mHeight, src->mHeight - part.mY, mHeight - y});
    if (part.mWidth <= 0 || part.mHeight <= 0)
        return;

    const Color c = ClampColor(color);
    // mHasAlpha and mHasTransparency are those computed by CommitBits or fixed by SetImageMode;
    // the run path is taken only when they say every destination pixel is opaque and the colour is
    // opaque white.
    const bool fastPath = drawMode == 0 && !mHasAlpha && !mHasTransparency && IsOpaqueWhite(c);
    const bool sourceHasAlpha = src->mHasAlpha;
    // Run data is asked for only on that path; if it cannot be made, the blit draws nothing.
    const uint8_t* runs = fastPath ? src->GetAlphaRunData() : nullptr;
    uint32_t* dest = GetBits();
    if (!dest || (fastPath && !runs))
        return;
    // Source and destination start indices and strides are row * width + column in each image.
    const BlitArea area{int64_t(part.mY) * src->mWidth + part.mX, src->mWidth, int64_t(y) * mWidth + x, mWidth,
                        part.mWidth, part.mHeight};

    // The generic lambda builds each blit mode once for palette sources and once for 32-bit
    // sources.
    auto draw = [&](const auto& reader) {
        if (drawMode == 1)
            BlitAdditive(dest, reader, area, c, sourceHasAlpha);
        else if (fastPath)
            BlitOpaqueRuns(dest, reader, runs, area);
        else
            BlitNormal(dest, reader, area, c);
    };
    // A palettized source is read through its palette and indices without rebuilding its 32-bit
    // pixels.
    if (src->IsPalettized()) {
        draw(PaletteSource{src->mPalette.get(), src->mPaletteIndices.get()});
    } else {
        const uint32_t* pixels = src->GetBits();
        if (!pixels)
            return;
        draw(DirectSource{pixels});
    }
    BitsChanged();
}

void MemoryImage::DrawLine(double x1, double y1, double x2, double y2, const Color& color, int drawMode)
{
    // Horizontal and vertical lines become a one-pixel FillRect with both ends included: x from
    // 2.0 to 5.0 fills 4 pixels.
    if (y1 == y2) {
        int left = TruncToInt(std::min(x1, x2));
        FillRect(Rect(left, TruncToInt(y1), TruncToInt(std::max(x1, x2)) - left + 1, 1), color, drawMode);
        return;
    }
    if (x1 == x2) {
        int top = TruncToInt(std::min(y1, y2));
        FillRect(Rect(TruncToInt(x1), top, 1, TruncToInt(std::max(y1, y2)) - top + 1), color, drawMode);
        return;
    }
    const Color c = ClampColor(color);
    // Only modes 0 and 1, and only lines that LineInRange accepts, are drawn; BitsChanged still
    // runs.
    uint32_t* pixels = (drawMode == 0 || drawMode == 1) && LineInRange(x1, y1, x2, y2) ? GetBits() : nullptr;
    if (pixels) {
        const int width = mWidth;
        const int height = mHeight;
        // Returns null outside the image, so the traced line is clipped pixel by pixel.
        auto at = [=](int x, int y) -> uint32_t* {
            return x >= 0 && y >= 0 && x < width && y < height ? pixels + int64_t(y) * width + x : nullptr;
        };
        const uint32_t channel[3] = {uint32_t(c.mRed), uint32_t(c.mGreen), uint32_t(c.mBlue)};
        const uint32_t a = uint32_t(c.mAlpha);
        // The additive line adds alpha * channel / 255 to each destination channel and sets the
        // result's alpha to 255; it starts from the truncated start point, without the sub-pixel
        // error.
        if (drawMode == 1) {
            uint32_t amount[3];
            for (int i = 0; i < 3; ++i)
                amount[i] = a * channel[i] / 255;
            TraceBresenham(x1, y1, x2, y2, false, [&](int x, int y) {
                if (uint32_t* p = at(x, y)) {
                    uint32_t d = *p;
                    *p = 0xFF000000 | (uint32_t(kSaturationTable[((d >> 16) & 0xFF) + amount[0]]) << 16)
                        | (uint32_t(kSaturationTable[((d >> 8) & 0xFF) + amount[1]]) << 8)
                        | kSaturationTable[(d & 0xFF) + amount[2]];
                }
            });
        } else if (a == 255) {
            // Each channel becomes (255 * channel + 127) >> 8, so 200 gives 199; the alpha byte is
            // 255.
            uint32_t value = 0xFF000000;
            for (int i = 0; i < 3; ++i)
                value |= ((255 * channel[i] + 127) >> 8) << (16 - 8 * i);
            TraceBresenham(x1, y1, x2, y2, true, [&](int x, int y) {
                if (uint32_t* p = at(x, y))
                    *p = value;
            });
        } else {
            // The source part of each channel is precomputed and the destination is weighted by
            // 256 - a, with the sum held at 255. For a = 128, channel 200 and destination 100: 100
            // + 50 = 150, with alpha 255.
            uint32_t sourcePart[3];
            for (int i = 0; i < 3; ++i)
                sourcePart[i] = (255 * ((a * channel[i] + 128) >> 8) + 127) >> 8;
            TraceBresenham(x1, y1, x2, y2, true, [&](int x, int y) {
                if (uint32_t* p = at(x, y)) {
                    uint32_t d = *p;
                    uint32_t value = 0xFF000000;
                    for (int i = 0; i < 3; ++i) {
                        uint32_t dc = (d >> (16 - 8 * i)) & 0xFF;
                        uint32_t sum = sourcePart[i] + ((dc * (256 - a) + 127) >> 8);
                        value |= std::min<uint32_t>(sum, 255) << (16 - 8 * i);
                    }
                    *p = value;
                }
            });
        }
    }
    BitsChanged();
}

void MemoryImage::DrawLineAA(double x1, double y1, double x2, double y2, const Color& color, int drawMode)
{
    // Axis-aligned lines go to DrawLine; only mode 0 is drawn with anti-aliasing.
    if (y1 == y2 || x1 == x2) {
        DrawLine(x1, y1, x2, y2, color, drawMode);
        return;
    }
    const Color c = ClampColor(color);
    uint32_t* pixels = drawMode == 0 && LineInRange(x1, y1, x2, y2) ? GetBits() : nullptr;
    if (pixels) {
        // The ends are ordered so y never decreases, which both stepping loops below rely on.
        if (y1 > y2) {
            std::swap(x1, x2);
            std::swap(y1, y2);
        }
        const uint32_t rgb = c.ToInt();
        const uint32_t colorAlpha = uint32_t(c.mAlpha);
        const int width = mWidth;
        const int height = mHeight;
        // Every weighted pixel, neighbours included, is written only inside the image.
        auto plot = [&](int x, int y, uint32_t weight) {
            if (x < 0 || y < 0 || x >= width || y >= height)
                return;
            // An opaque colour uses the weight as the alpha; otherwise the weight is scaled by
            // colorAlpha + 1 and shifted by 8.
            uint32_t alpha = colorAlpha == 255 ? weight : (weight * (colorAlpha + 1)) >> 8;
            PlotOver(pixels + int64_t(y) * width + x, rgb, alpha);
        };

        const int startX = TruncToInt(x1);
        const int startY = TruncToInt(y1);
        const int endX = TruncToInt(x2);
        const int endY = TruncToInt(y2);
        const int deltaX = endX - startX;
        const int deltaY = endY - startY;
        const int stepX = x2 >= x1 ? 1 : -1;
        // The product of the fractional parts of the start x and y, in 16.16: a start of (2.5,
        // 3.5) gives 16384, so the start pixel gets weight 255 - 64 = 191.
        const int fraction = TruncToInt(std::fabs(y1 - std::trunc(y1)) * std::fabs(x1 - std::trunc(x1)) * 65536);
        plot(startX, startY, 255 - uint32_t(fraction >> 8));

        int accumulator = fraction;
        // A steep line visits the rows strictly between the start and end rows. step is |dx| / dy
        // in 16.16; when the accumulator passes 0x10000, x moves one column and only the fraction
        // is kept. The fraction f, as accumulator >> 8, splits the weight: 255 - f on the pixel
        // and f on its neighbour in the stepping direction.
        if (std::abs(deltaX) < deltaY) {
            const int step = TruncToInt(std::fabs(x2 - x1) / (y2 - y1) * 65536);
            int x = startX;
            for (int row = startY + 1; row < endY; ++row) {
                accumulator += step;
                if (accumulator >= 0x10000) {
                    x += stepX;
                    accumulator &= 0xFFFF;
                }
                plot(x, row, 255 - uint32_t(accumulator >> 8));
                plot(x + stepX, row, uint32_t(accumulator >> 8));
            }
        } else {
            // A shallow line visits the columns strictly between the ends; y only increases, so
            // the neighbour pixel is always the one below.
            const int step = TruncToInt((y2 - y1) / std::fabs(x2 - x1) * 65536);
            int y = startY;
            for (int k = 1; k < std::abs(deltaX); ++k) {
                int column = startX + k * stepX;
                accumulator += step;
                if (accumulator >= 0x10000) {
                    ++y;
                    accumulator &= 0xFFFF;
                }
                plot(column, y, 255 - uint32_t(accumulator >> 8));
                plot(column, y + 1, uint32_t(accumulator >> 8));
            }
        }
        // The end pixel takes its weight from the last accumulator value.
        plot(endX, endY, 255 - uint32_t(accumulator >> 8));
    }
    BitsChanged();
}

} // namespace Zorva
