// The resampling blits of MemoryImage: stretched (nearest or area-averaged), float-position
// and rotated (bilinear, 16.16 fixed point), and matrix and triangle blits drawn by the
// software triangle rasterizer.
#include "framework/graphics/MemoryImage.h"

#include "framework/graphics/BlendKernels.h"
#include "framework/graphics/Compositing.h"
#include "framework/graphics/ResampleFunctions.h"
#include "framework/graphics/RotateTaps.h"
#include "framework/graphics/SurfacePixelFunctions.h"

#include <algorithm>
#include <cmath>

namespace Zorva {

namespace {

// The clip rectangle kept inside the image, so no caller can make a blit write outside it.
Rect ClipToImage(const Rect& clip, const Image& image)
{
    return clip.Intersection(Rect(0, 0, image.mWidth, image.mHeight));
}

// One destination row for DrawRotatedSpan. out is its first pixel, and s and u place that pixel's
// top-left tap relative to the source rectangle's corner. count pixels are drawn, with s and u
// advancing by stepX and stepY per pixel.
struct RotatedSpan {
    uint32_t* out;
    const uint32_t* pixels;
    int64_t stride;
    int64_t originX, originY; // the source rectangle's corner in the image
    int64_t s, u;             // 16.16 source position of the first column
    // The change per destination column: cos and sin of the angle in 16.16, as RotatedRows
    // computes them.
    int64_t stepX, stepY;
    int64_t count;
};

// One row of the rotated blit: bilinear samples weighted by their alphas, composited by
// the draw mode.
void DrawRotatedSpan(const RotatedSpan& span, const Color& c, int drawMode)
{
    const bool white = IsOpaqueWhite(c);
    const uint32_t ca = uint32_t(c.mAlpha);
    int64_t s = span.s, u = span.u;
    // RotateTaps gets the alpha ca and this flag. The additive branch below applies colour and ca
    // itself instead.
    const bool tint = drawMode == 0 && !white;
    for (int64_t i = 0; i < span.count; ++i, s += span.stepX, u += span.stepY) {
        // The top-left of the 2 x 2 taps. RotatedRows::Row has kept every tap of the span inside
        // the source image, so no bound is checked here.
        const uint32_t* p = span.pixels + (span.originY + (u >> 16)) * span.stride + span.originX + (s >> 16);
        uint32_t area[4];
        RotateTapAreas(s, u, area);
        const RotateTapSums taps = RotateTaps(p, span.stride, area, tint, ca);
        const uint32_t coverage = taps.T;
        if (coverage == 0)
            continue;
        // Premultiplied colour with 8 fractional bits: red, green, blue.
        uint32_t P[3] = {taps.sum[0], taps.sum[1], taps.sum[2]};
        const uint32_t colour[3] = {uint32_t(c.mRed), uint32_t(c.mGreen), uint32_t(c.mBlue)};
        uint32_t& d = span.out[i];
        const int shifts[3] = {16, 8, 0};
        // Additive mode keeps the destination alpha and adds each channel through
        // kSaturationTable, whose index is at most 255 + 255 = 510.
        if (drawMode != 0) {
            uint32_t result = d & 0xFF000000;
            for (int k = 0; k < 3; ++k) {
                uint32_t amount = P[k] >> 8;
                if (!white)
                    amount = (amount * (colour[k] * ca / 255)) >> 8;
                result |= uint32_t(kSaturationTable[((d >> shifts[k]) & 0xFF) + std::min<uint32_t>(amount, 255)])
                    << shifts[k];
            }
            d = result;
            continue;
        }
        if (!white)
            for (int k = 0; k < 3; ++k)
                P[k] = (P[k] * (colour[k] + 1)) >> 8;
        // Coverage is out of 256, so above 250 the pixel is written opaque, replacing the
        // destination instead of blending with it.
        if (coverage > 250) {
            d = 0xFF000000 | (std::min<uint32_t>(P[0] >> 8, 255) << 16) | (std::min<uint32_t>(P[1] >> 8, 255) << 8)
                | std::min<uint32_t>(P[2] >> 8, 255);
            continue;
        }
        const uint32_t da = d >> 24;
        const uint32_t r = 256 - coverage;
        // Source over destination alpha on a 256 scale. da 0 with coverage 128 gives na 128,
        // stored as alpha 127; da 255 gives na 256, stored as 255.
        const uint32_t na = 256 - (((256 - da) * r) >> 8);
        uint32_t result = (na - 1) << 24;
        for (int k = 0; k < 3; ++k) {
            uint32_t dc = (d >> shifts[k]) & 0xFF;
            // The destination's premultiplied channel, scaled by the part the source leaves
            // uncovered, is added to the premultiplied source; both carry 8 fractional bits. The
            // sum goes with na to DivideSmall, and the mask keeps the result to one byte.
            result |= (BlendKernels::DivideSmall(((dc * da) >> 8) * r + P[k], na) & 0xFF) << shifts[k];
        }
        d = result;
    }
}

// Marks the source drawn and views it as a memory image; null when it is not one.
MemoryImage* SourceOf(Image* source)
{
    if (!source)
        return nullptr;
    source->mDrawn = true;
    // mDrawn is set before the cast, so a source of another image type is still marked drawn,
    // though nothing is drawn from it.
    return dynamic_cast<MemoryImage*>(source);
}

// The format code the rasterizer draws this image's pixels in.
int RasterFormat(const MemoryImage& image)
{
    // Only an image with a fixed mode and with neither alpha nor transparency is drawn as RGB32.
    return image.mModeFixed && !image.mHasAlpha && !image.mHasTransparency ? SWTri_FormatRGB32 : SWTri_FormatARGB;
}

} // namespace

// A float position is drawn as a rotation by zero about the position itself. A fractional x or y
// therefore takes the bilinear path and samples between source pixels.
void MemoryImage::BlitF(Image* source, float x, float y, const Rect& srcRect, const Rect& clipRect,
                        const Color& color, int drawMode)
{
    if (source)
        source->mDrawn = true;
    BlitRotated(source, x, y, srcRect, clipRect, color, drawMode, 0.0, 0.0f, 0.0f);
}

void MemoryImage::BlitRotated(Image* source, float x, float y, const Rect& srcRect, const Rect& clipRect,
                              const Color& color, int drawMode, double angle, float centerX, float centerY)
{
    MemoryImage* src = SourceOf(source);
    if (!src)
        return;
    DoubleRect box;
    // An empty clipped box returns before BitsChanged, so nothing is reported changed.
    if (!CalcRotatedRect(x, y, srcRect, ClipToImage(clipRect, *this), angle, centerX, centerY, box))
        return;
    uint32_t* dest = GetBits();
    const uint32_t* pixels = src->GetBits();
    if (!dest || !pixels)
        return;

    // Both image sizes are passed so that each row can be narrowed to taps inside the source and
    // pixels inside this image.
    const RotatedRows rows(x, y, srcRect, box, angle, centerX, centerY, src->mWidth, src->mHeight, mWidth, mHeight);
    const Color c = ClampColor(color);
    for (int64_t i = 0; i < rows.Count(); ++i) {
        RotatedRow row;
        if (!rows.Row(i, row))
            continue;
        RotatedSpan span{dest + row.destY * int64_t(mWidth) + row.destX, pixels, src->mWidth, srcRect.mX, srcRect.mY,
                         row.s, row.u, rows.StepX(), rows.StepY(), row.last - row.first + 1};
        DrawRotatedSpan(span, c, drawMode);
    }
    BitsChanged();
}

void MemoryImage::StretchBlit(Image* source, const Rect& destRect, const Rect& srcRect, const Rect& clipRect,
                              const Color& color, int drawMode, bool fastStretch)
{
    (void)drawMode; // both stretches draw normally
    MemoryImage* src = SourceOf(source);
    if (!src)
        return;
    Rect clippedDest;
    DoubleRect srcPart;
    if (!CalcStretchRects(srcRect, ClipToImage(clipRect, *this), destRect, clippedDest, srcPart))
        return;
    if (fastStretch && !IsOpaqueWhite(ClampColor(color)))
        return; // the nearest stretch draws only with white
    uint32_t* dest = GetBits();
    if (!dest)
        return;
    // fastStretch selects nearest sampling; otherwise source areas are averaged.
    if (fastStretch)
        FastStretch(dest, mWidth, clippedDest, src, srcPart);
    else
        SmoothStretch(dest, mWidth, clippedDest, src, srcPart);
    BitsChanged();
}

void MemoryImage::BlitMatrix(Image* source, float x, float y, const Matrix3x3& matrix, const Rect& clipRect,
                             const Color& color, int drawMode, const Rect& srcRect, bool linearBlend)
{
    if (!SourceOf(source))
        return;
    uint32_t* dest = GetBits();
    if (!dest)
        return;
    // The rasterizer takes the pitch in bytes, four per 32-bit pixel.
    DrawMatrixQuad(source, x, y, matrix, ClipToImage(clipRect, *this), color, drawMode, srcRect, linearBlend, dest,
                   mWidth * 4, RasterFormat(*this));
    BitsChanged();
}

// Unlike the other blits, a null or non-memory texture does not stop this one; DrawTriangleList
// then draws the triangles without a texture.
void MemoryImage::BlitTrianglesTex(Image* texture, const TriVertex* triangles, int count, const Rect& clipRect,
                                   const Color& color, int drawMode, float offsetX, float offsetY, bool linearBlend)
{
    if (texture)
        texture->mDrawn = true;
    uint32_t* dest = GetBits();
    if (!dest)
        return;
    DrawTriangleList(texture, triangles, count, ClipToImage(clipRect, *this), color, drawMode, offsetX, offsetY,
                     linearBlend, dest, mWidth * 4, RasterFormat(*this), SWTri_Hidden{mHiddenArea});
    BitsChanged();
}

} // namespace Zorva
