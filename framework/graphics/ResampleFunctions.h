#pragma once

// The set-up and drawing routines behind the resampling blits of MemoryImage (stretched,
// rotated, matrix and triangle blits). The surface image calls them too, handing over a
// locked surface: the rasterizer front ends take the destination pixels, the row pitch in
// bytes and a pixel format code (0x8888, 0x888, 0x565 or 0x555).

#include "framework/files/Color.h"
#include "framework/files/Matrix3x3.h"
#include "framework/files/Rect.h"
#include "framework/rasterizer/SWTri.h"

#include <cstdint>
#include <vector>

namespace Zorva {

class Image;
class MemoryImage;
struct TriVertex;

// A texture view of a memory image for the rasterizer: its CommitBits runs when the
// rasterizer asks, then the view takes the image's pixels, size and alpha flags.
SWTri_Texture MakeTextureView(MemoryImage* image);

// The destination rectangle destRect ∩ clipRect (into clippedDest) and the matching part
// of srcRect in source pixels (doubles: x, y, width, height). False when nothing is left.
bool CalcStretchRects(const Rect& srcRect, const Rect& clipRect, const Rect& destRect, Rect& clippedDest,
                      DoubleRect& srcPart);

// Nearest-sample stretch of srcPart onto clippedDest, each sample with alpha above 0
// composited with the packed over rule. dest is width destStride pixels per row.
void FastStretch(uint32_t* dest, int destStride, const Rect& clippedDest, MemoryImage* source,
                 const DoubleRect& srcPart);

// Area average when shrinking, linear interpolation when enlarging; the filtered alpha
// weighs the filtered colour over the destination. dest is width destStride per row.
void SmoothStretch(uint32_t* dest, int destStride, const Rect& clippedDest, MemoryImage* source,
                   const DoubleRect& srcPart);

// The bounding box of srcRect turned by angle about (x + centerX, y + centerY),
// intersected with clipRect. False when it is empty.
bool CalcRotatedRect(float x, float y, const Rect& srcRect, const Rect& clipRect, double angle, float centerX,
                     float centerY, DoubleRect& box);

// The rows of a rotated blit over its bounding box (from CalcRotatedRect): for each row the
// columns whose 2 x 2 bilinear neighbourhood lies inside the source rectangle and the source
// image and which land inside the destination, with the 16.16 source position (relative to
// the source rectangle's corner) of the first of them. The narrowing keeps the margins of
// the 16.16 stepping, so the first and last columns and the last row of an unturned blit
// at a whole position are left out.
struct RotatedRow {
    int64_t s = 0, u = 0;         // source position of the first drawn column
    int64_t first = 0, last = 0;  // drawn columns, counted from the box's first column
    int64_t destX = 0, destY = 0; // destination of the first drawn column
};

class RotatedRows {
public:
    RotatedRows(float x, float y, const Rect& srcRect, const DoubleRect& box, double angle, float centerX,
                float centerY, int srcImageWidth, int srcImageHeight, int destWidth, int destHeight);
    int64_t Count() const { return mCount; }
    // False when row i draws nothing.
    bool Row(int64_t i, RotatedRow& out) const;
    int64_t StepX() const { return mStepX; }
    int64_t StepY() const { return mStepY; }

private:
    float mX, mY, mCenterX, mCenterY;
    Rect mSrcRect;
    double mCos, mSin;
    int64_t mStepX, mStepY;
    int64_t mColStart, mRowStart, mLastCol, mCount;
    int mSrcImageWidth, mSrcImageHeight, mDestWidth, mDestHeight;
};

// The clear stretches at the two ends of a picture's rows, read from its clear stretches
// (MemoryImage::ClearSpans: first and bounds, which must outlive this): columns below
// Lead(r) and from Trail(r) on are clear. A wholly clear row has Lead = width, Trail = 0.
class ClearEnds {
public:
    ClearEnds(const std::vector<uint32_t>& first, const std::vector<int32_t>& bounds, int width, int height);
    int64_t Lead(int64_t row) const;
    int64_t Trail(int64_t row) const;
    // How many of the count pixels from (x, y) on (16.16 texels from column col0 and row
    // row0 of the image), a step of (stepX, stepY) apart, have their four taps (x, y),
    // (x + 1, y), (x, y + 1) and (x + 1, y + 1) all in clear ends of their rows: a rotated
    // blit leaves those pixels as they are.
    int64_t ClearRun(int64_t x, int64_t y, int64_t stepX, int64_t stepY, int64_t count, int64_t col0,
                     int64_t row0) const;

private:
    const std::vector<uint32_t>& mFirst;
    const std::vector<int32_t>& mBounds;
    int64_t mWidth, mRows;
    // Of rows r and r + 1: the lesser Lead and the greater Trail (the taps' two rows).
    std::vector<int64_t> mPairLead, mPairTrail;
};

// Draws the source rectangle as a quad through matrix, placed at (x, y), with the
// rasterizer. A source that is not a MemoryImage draws nothing.
void DrawMatrixQuad(Image* source, float x, float y, const Matrix3x3& matrix, const Rect& clipRect,
                    const Color& color, int drawMode, const Rect& srcRect, bool linear, void* destBits, int pitch,
                    int format);

// Draws count triangles (3 x count vertices) moved by (offsetX, offsetY) with the
// rasterizer, textured when the texture is a MemoryImage, with vertex colours when any
// of a triangle's three colours is not 0. Pixels hidden are left as they are.
void DrawTriangleList(Image* texture, const TriVertex* triangles, int count, const Rect& clipRect,
                      const Color& color, int drawMode, float offsetX, float offsetY, bool linear, void* destBits,
                      int pitch, int format, const SWTri_Hidden& hidden);

} // namespace Zorva
