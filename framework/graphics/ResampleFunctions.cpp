/*
 * Computes the geometry and pixels behind MemoryImage's resampling blits. A stretch first maps the
 * clipped destination back to a fractional source rectangle in CalcStretchRects; then FastStretch
 * samples the nearest pixel, or SmoothStretch averages areas through two SumTables (a horizontal
 * pass into across, a vertical pass into down) before blending into the destination. A rotation
 * takes its clipped bounding box from CalcRotatedRect, and RotatedRows gives each destination row
 * a 16.16 source start and a column range whose bilinear taps stay inside the source. Matrix and
 * triangle blits become vertices for the software rasterizer, reading the texture through a view
 * that fetches the image's bits only when commitBits runs. ClearEnds precomputes the clear spans
 * at both ends of each pair of rows and counts how many steps of a sampling run stay within them.
 */
#include "framework/graphics/ResampleFunctions.h"

#include "framework/graphics/Compositing.h"
#include "framework/graphics/Image.h"
#include "framework/graphics/MemoryImage.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Zorva {

namespace {

// Four channel sums of one cell of the smooth stretch tables.
struct Sums {
    // Channels unpacked from 0xAARRGGBB pixels, with blue in the low byte.
    int32_t b = 0, g = 0, r = 0, a = 0;

    void Add(uint32_t pixel, int32_t weight)
    {
        b += int32_t(pixel & 0xFF) * weight;
        g += int32_t((pixel >> 8) & 0xFF) * weight;
        r += int32_t((pixel >> 16) & 0xFF) * weight;
        a += int32_t(pixel >> 24) * weight;
    }
    // Adds another cell scaled by weight; the vertical pass builds each destination row from
    // weighted rows of the horizontal table.
    void Add(const Sums& s, int32_t weight)
    {
        b += s.b * weight;
        g += s.g * weight;
        r += s.r * weight;
        a += s.a * weight;
    }
};

// A table of rows x columns cells; out-of-range cells are ignored, so a source rectangle
// reaching past the image can never write outside the table.
class SumTable {
public:
    // When rows x columns is negative, the table holds no cells and Has rejects every index.
    SumTable(int64_t rows, int64_t columns)
        : mRows(rows), mColumns(columns), mCells(size_t(std::max<int64_t>(rows * columns, 0)))
    {
    }
    bool Has(int64_t row, int64_t column) const { return row >= 0 && row < mRows && column >= 0 && column < mColumns; }
    Sums* Cell(int64_t row, int64_t column) { return Has(row, column) ? &mCells[size_t(row * mColumns + column)] : nullptr; }
    // Unlike Cell, At does no check. Every caller in this file keeps row and column inside the
    // table.
    const Sums& At(int64_t row, int64_t column) const { return mCells[size_t(row * mColumns + column)]; }
    int64_t Rows() const { return mRows; }

private:
    int64_t mRows, mColumns;
    std::vector<Sums> mCells;
};

// Writes that fall outside the table are dropped, for example a weight aimed at a column past W +
// 3.
void AddPixel(SumTable& table, int64_t row, int64_t column, uint32_t pixel, int32_t weight)
{
    if (Sums* cell = table.Cell(row, column))
        cell->Add(pixel, weight);
}

// Truncates toward zero, so a weight of 128.5 becomes 128.
int32_t Trunc(double value) { return int32_t(value); }

// Narrows the columns first..last of a row so that the 2 x 2 neighbourhood at
// (pos >> 16, pos >> 16 + 1) stays inside 0..size - 1 along one axis, pos being the
// 16.16 source position of column 0 and step its change per column. False when the row
// has no such column. lowerByQuotient selects the form of the upper limit for negative
// steps (the vertical axis takes -(pos / step)).
bool NarrowSpan(int64_t pos, int64_t step, int64_t size, bool verticalAxis, int64_t& first, int64_t& last)
{
    // Negative step: positions fall, so a start already left of cell 0 never comes back inside.
    if (step <= -1) {
        if ((pos >> 16) < 0)
            return false;
        // The first column whose neighbourhood has dropped below the far edge. Size 10, pos 12 <<
        // 16 and step -65536 give 294911 / 65536 = 4, where the cell is 8 = size - 2.
        int64_t f = (size * 65536 - pos - 0x27FFF) / step;
        if (f >= 0)
            first = std::max(first, f);
        // The last column still at or right of cell 0. In that example the vertical form -(pos /
        // step) gives 12, the column reaching cell 0; the horizontal form gives 753665 / 65536 =
        // 11.
        last = std::min(last, verticalAxis ? -(pos / step) : (0x7FFF - pos) / step);
    } else if (step >= 1) {
        // Positive step: positions rise, so a start already at the last cell or beyond never comes
        // back inside.
        if ((pos >> 16) >= size - 1)
            return false;
        // The first column at or past cell 0. pos -2.5 << 16 with step 65536 gives 229376 / 65536
        // = 3, at position 0.5.
        int64_t f = (0x10000 - pos) / step;
        // Row narrows the horizontal axis first, starting from first = 0, so assigning f there
        // equals taking the maximum.
        if (f > 0)
            first = verticalAxis ? std::max(first, f) : f;
        // The last column whose neighbour cell stays below size, with half a pixel to spare. Size
        // 10, pos 0 and step 65536 give 557057 / 65536 = 8, which is cell 8.
        last = std::min(last, (size * 65536 - pos - 0x17FFF) / step);
    } else if (pos < 0 || pos >= (size - 1) * 65536) {
        return false;
    }
    return first <= last;
}

// Whether the neighbourhood of a 16.16 position lies inside 0..limit - 1.
bool InsideAxis(int64_t pos, int64_t limit)
{
    int64_t cell = pos >> 16;
    // The shift floors, so pos -1 gives cell -1 and fails.
    return cell >= 0 && cell + 1 < limit;
}

} // namespace

// The view records only the owner. Size, alpha flags and bits are filled in when commitBits runs,
// after the image's CommitBits, so they reflect the image at that moment.
SWTri_Texture MakeTextureView(MemoryImage* image)
{
    SWTri_Texture view;
    view.owner = image;
    view.commitBits = [](SWTri_Texture& t) {
        auto* img = static_cast<MemoryImage*>(t.owner);
        img->CommitBits();
        t.hasAlpha = img->mHasAlpha;
        t.hasTransparency = img->mHasTransparency;
        t.width = img->mWidth;
        t.height = img->mHeight;
        t.bits = img->GetBits();
    };
    return view;
}

// Maps the clipped destination back onto srcRect at the same scale. srcRect (0, 0, 100, 50),
// destRect (10, 10, 200, 100) and clip (50, 0, 60, 200) give clippedDest (50, 10, 60, 100) and kx
// 0.5. srcPart then starts at x (50 - 10) * 0.5 = 20 with width 100 + (60 - 200) * 0.5 = 30.
bool CalcStretchRects(const Rect& srcRect, const Rect& clipRect, const Rect& destRect, Rect& clippedDest,
                      DoubleRect& srcPart)
{
    if (destRect.mWidth <= 0 || destRect.mHeight <= 0)
        return false;
    clippedDest = destRect.Intersection(clipRect);
    if (clippedDest.mWidth <= 0 || clippedDest.mHeight <= 0)
        return false;
    double kx = double(srcRect.mWidth) / destRect.mWidth;
    double ky = double(srcRect.mHeight) / destRect.mHeight;
    srcPart.mX = (clippedDest.mX - destRect.mX) * kx + srcRect.mX;
    srcPart.mY = (clippedDest.mY - destRect.mY) * ky + srcRect.mY;
    srcPart.mWidth = srcRect.mWidth + (clippedDest.mWidth - destRect.mWidth) * kx;
    srcPart.mHeight = srcRect.mHeight + (clippedDest.mHeight - destRect.mHeight) * ky;
    // srcPart's size equals srcRect's size times the clipped share, so a srcRect without positive
    // width or height fails here.
    return srcPart.mWidth > 0 && srcPart.mHeight > 0;
}

void FastStretch(uint32_t* dest, int destStride, const Rect& clippedDest, MemoryImage* source,
                 const DoubleRect& srcPart)
{
    const uint32_t* pixels = source->GetBits();
    if (!pixels)
        return;
    const int64_t sw = source->mWidth, sh = source->mHeight;
    // Source pixels per destination pixel: a 50-wide part drawn on 100 columns steps 0.5, using
    // each source column twice.
    const double stepX = srcPart.mWidth / clippedDest.mWidth;
    const double stepY = srcPart.mHeight / clippedDest.mHeight;
    double sy = srcPart.mY;
    for (int i = 0; i < clippedDest.mHeight; ++i, sy += stepY) {
        int64_t row = int64_t(sy);
        if (row < 0 || row >= sh)
            continue; // a source rectangle reaching past the image samples nothing there
        uint32_t* out = dest + int64_t(clippedDest.mY + i) * destStride + clippedDest.mX;
        const uint32_t* in = pixels + row * sw;
        double sx = srcPart.mX;
        for (int j = 0; j < clippedDest.mWidth; ++j, sx += stepX) {
            int64_t column = int64_t(sx);
            if (column < 0 || column >= sw)
                continue;
            uint32_t s = in[column];
            uint32_t a = s >> 24;
            // Pixels with alpha 0 are skipped; every other pixel is blended over the destination
            // by its alpha.
            if (a)
                out[j] = BlendOverPacked(out[j], s, a);
        }
    }
}

void SmoothStretch(uint32_t* dest, int destStride, const Rect& clippedDest, MemoryImage* source,
                   const DoubleRect& srcPart)
{
    const uint32_t* pixels = source->GetBits();
    if (!pixels)
        return;
    const int64_t W = clippedDest.mWidth, H = clippedDest.mHeight;
    const double sx = srcPart.mX, sy = srcPart.mY, sw = srcPart.mWidth, sh = srcPart.mHeight;
    const int64_t imageWidth = source->mWidth, imageHeight = source->mHeight;

    // The window of source pixels that the rectangle touches, kept inside the image.
    const int64_t x0 = std::max<int64_t>(0, int64_t(std::floor(sx)));
    const int64_t y0 = std::max<int64_t>(0, int64_t(std::floor(sy)));
    // n and r count the source columns and rows touched, including a partial first one: sx 2.3 and
    // sw 4 give n = ceil(4.3) = 5, columns 2 to 6.
    int64_t n = int64_t(std::ceil(sx - std::floor(sx) + sw));
    int64_t r = int64_t(std::ceil(sy - std::floor(sy) + sh));
    n = std::min(n, imageWidth - x0);
    r = std::min(r, imageHeight - y0);
    if (n < 1 || r < 1 || W < 1 || H < 1)
        return;

    // Horizontal pass: destination column j in cell j + 1, weights out of 257.
    SumTable across(r, W + 4);
    for (int64_t row = 0; row < r; ++row) {
        const uint32_t* in = pixels + (y0 + row) * imageWidth;
        // Shrinking: each source pixel covers h <= 1 destination columns and is split between
        // cells J and K, which hold its left and right edges. With sw 4, W 2 and sx 0, each pixel
        // gives 128 of 257 to one cell, so each cell receives two pixels, 256 in all.
        if (W <= sw) {
            const double h = W / sw;
            for (int64_t i = 0; i < n; ++i) {
                const uint32_t p = in[x0 + i];
                const double l = h * (x0 - sx) + 1 + h * i;
                const int64_t J = int64_t(l), K = int64_t(h + l);
                if (J == K) {
                    AddPixel(across, row, J, p, Trunc(h * 257));
                } else {
                    AddPixel(across, row, J, p, Trunc((K - l) * 257));
                    AddPixel(across, row, K, p, Trunc((h + l - K) * 257));
                }
            }
        } else {
            // Enlarging: f puts the first and last destination columns on the first and last
            // source positions. With sw 2 and W 3, f is 0.5 and the middle column takes 128 from
            // column 0 and 129 from column 1.
            const double f = W == 1 ? sw / W : (sw - 1) / (W - 1);
            for (int64_t i = 1; i <= W; ++i) {
                const double t = f * (i - 1) + sx;
                const int64_t c = int64_t(t);
                const int32_t w = Trunc((1 - (t - double(c))) * 257);
                // A column past the image (weight 0 at the last cell) is left out.
                if (c >= 0 && c < imageWidth)
                    AddPixel(across, row, i, in[c], w);
                // At weight 257 the neighbour would get nothing, so it is not read.
                if (c + 1 >= 0 && c + 1 < imageWidth && w != 257)
                    AddPixel(across, row, i, in[c + 1], 257 - w);
            }
        }
    }

    // Vertical pass: destination row i in row i + 1, weights out of 256.
    SumTable down(H + 4, W + 4);
    // Adds a whole across row into a down row. A target outside down, or a source row outside 0..r
    // - 1, is ignored.
    auto addRow = [&](int64_t target, int64_t from, int32_t weight) {
        if (!down.Has(target, 0) || from < 0 || from >= r)
            return;
        for (int64_t c = 0; c < W + 4; ++c)
            down.Cell(target, c)->Add(across.At(from, c), weight);
    };
    // The same area split as the horizontal pass, with floor instead of truncation and 256 as full
    // weight.
    if (H <= sh) {
        const double l = H / sh;
        for (int64_t i = 0; i < r; ++i) {
            const double t = (y0 - sy) * l + 1 + l * i;
            const int64_t L = int64_t(std::floor(t)), M = int64_t(std::floor(l + t));
            if (L == M) {
                addRow(L, i, Trunc(l * 256));
            } else {
                addRow(L, i, Trunc((M - t) * 256));
                addRow(M, i, Trunc((t + l - M) * 256));
            }
        }
    } else {
        const double f = H == 1 ? sh / H : (sh - 1) / (H - 1);
        for (int64_t i = 1; i <= H; ++i) {
            // t counts from y0, the first across row, so the fraction of sy is added back.
            const double t = (sy - std::floor(sy)) + f * (i - 1);
            const int64_t o = int64_t(t);
            const int32_t w = Trunc((1 - (t - double(o))) * 256);
            addRow(i, o, w);
            // At the last across row the remaining weight returns to row o, so each destination
            // row still totals 256.
            addRow(i, o + 1 < r ? o + 1 : o, 256 - w);
        }
    }

    // Output: full weight is 257 x 256, so a constant area keeps its value.
    for (int64_t i = 0; i < H; ++i) {
        uint32_t* out = dest + (clippedDest.mY + i) * int64_t(destStride) + clippedDest.mX;
        for (int64_t j = 0; j < W; ++j) {
            const Sums& s = down.At(i + 1, j + 1);
            // A cell at full weight holds value x 257 x 256, so >> 16 gives back about the value:
            // 200 * 65792 >> 16 = 200.
            const uint32_t o = uint32_t(std::clamp(s.a >> 16, 0, 255));
            if (o == 0)
                continue;
            const uint32_t d = out[j];
            const uint32_t da = d >> 24;
            auto channel = [&](int32_t sum, int shift) {
                uint32_t sc = uint32_t(std::clamp(sum >> 16, 0, 255));
                uint32_t dc = (d >> shift) & 0xFF;
                // Colour blends by o without premultiplying: sc 200 and dc 100 at o 255 give 199 +
                // 0 = 199.
                return ((((sc * o) >> 8) + ((dc * (256 - o)) >> 8)) & 0xFF) << shift;
            };
            // Alpha grows toward 255 by o: da 0 with o 128 gives 128.
            out[j] = ((da + (255 - da) * o / 255) << 24) | channel(s.r, 16) | channel(s.g, 8) | channel(s.b, 0);
        }
    }
}

bool CalcRotatedRect(float x, float y, const Rect& srcRect, const Rect& clipRect, double angle, float centerX,
                     float centerY, DoubleRect& box)
{
    const double c = std::cos(angle), s = std::sin(angle);
    const double w = srcRect.mWidth, h = srcRect.mHeight;
    const double offsets[4][2] = {{-centerX, -centerY}, {w - centerX, -centerY}, {w - centerX, h - centerY},
                                  {-centerX, h - centerY}};
    double minX = 10000000, minY = 10000000, maxX = -10000000, maxY = -10000000;
    for (const auto& p : offsets) {
        // Corners are rotated about (x + centerX, y + centerY). At angle pi/2 the offset (1, 0)
        // maps to (0, -1), which is upward on a y-down screen.
        const double px = x + centerX + p[0] * c + p[1] * s;
        const double py = y + centerY + p[1] * c - p[0] * s;
        minX = std::min(minX, px);
        minY = std::min(minY, py);
        maxX = std::max(maxX, px);
        maxY = std::max(maxY, py);
    }
    // The corners' bounding box is cut to the clip and keeps its fractional edges.
    box = DoubleRect(minX, minY, maxX - minX, maxY - minY).Intersection(DoubleRect(clipRect));
    return box.mWidth > 0 && box.mHeight > 0;
}

// The steps are cos and sin in 16.16, truncated: angle 0 gives stepX 65536 and stepY 0. Rows start
// at the truncated box.mY, ceil(box.mHeight) rows are counted, and each row spans columns
// 0..box.mWidth - 1 from the truncated box.mX.
RotatedRows::RotatedRows(float x, float y, const Rect& srcRect, const DoubleRect& box, double angle, float centerX,
                         float centerY, int srcImageWidth, int srcImageHeight, int destWidth, int destHeight)
    : mX(x), mY(y), mCenterX(centerX), mCenterY(centerY), mSrcRect(srcRect), mCos(std::cos(angle)),
      mSin(std::sin(angle)), mStepX(int64_t(mCos * 65536)), mStepY(int64_t(mSin * 65536)),
      mColStart(int64_t(box.mX)), mRowStart(int64_t(box.mY)), mLastCol(int64_t(box.mWidth - 1)),
      mCount(box.mHeight > 0 ? int64_t(std::ceil(box.mHeight)) : 0), mSrcImageWidth(srcImageWidth),
      mSrcImageHeight(srcImageHeight), mDestWidth(destWidth), mDestHeight(destHeight)
{
}

bool RotatedRows::Row(int64_t i, RotatedRow& out) const
{
    const int64_t destY = mRowStart + i;
    if (destY < 0 || destY >= mDestHeight)
        return false;
    // u and v place the row's first pixel relative to the rotation centre. The inverse rotation
    // below turns this into a 16.16 position in the source rectangle; one column to the right adds
    // cos and sin, which are the steps.
    const double u = double(mColStart) - mCenterX - mX, v = double(destY) - mCenterY - mY;
    const double sd = (mCos * u - mSin * v + mCenterX) * 65536, ud = (mSin * u + mCos * v + mCenterY) * 65536;
    // Rejects positions too large for 16.16 in 64 bits, and also NaN, for which both comparisons
    // are false.
    if (!(std::fabs(sd) < 1e15 && std::fabs(ud) < 1e15))
        return false;
    const int64_t S = int64_t(sd), U = int64_t(ud);
    const int64_t sw = mSrcRect.mWidth, sh = mSrcRect.mHeight;
    int64_t first = 0, last = mLastCol;
    if (!NarrowSpan(S, mStepX, sw, false, first, last) || !NarrowSpan(U, mStepY, sh, true, first, last))
        return false;
    // Keep both ends' neighbourhoods inside the source image and the row inside the
    // destination; the neighbourhoods of the columns between lie between them.
    const int64_t limitX = std::min<int64_t>(sw, mSrcImageWidth - int64_t(mSrcRect.mX));
    const int64_t limitY = std::min<int64_t>(sh, mSrcImageHeight - int64_t(mSrcRect.mY));
    // A column is usable when it lies inside this image, its taps lie inside both the rectangle
    // and the image, and its absolute source coordinates are not negative, since srcRect's corner
    // may be.
    auto usable = [&](int64_t col) {
        const int64_t destX = mColStart + col;
        return destX >= 0 && destX < mDestWidth && InsideAxis(S + col * mStepX, limitX)
               && InsideAxis(U + col * mStepY, limitY) && mSrcRect.mX + ((S + col * mStepX) >> 16) >= 0
               && mSrcRect.mY + ((U + col * mStepY) >> 16) >= 0;
    };
    while (first <= last && !usable(first))
        ++first;
    while (last >= first && !usable(last))
        --last;
    if (first > last)
        return false;
    out.first = first;
    out.last = last;
    out.s = S + first * mStepX;
    out.u = U + first * mStepY;
    out.destX = mColStart + first;
    out.destY = destY;
    return true;
}

void DrawMatrixQuad(Image* source, float x, float y, const Matrix3x3& matrix, const Rect& clipRect,
                    const Color& color, int drawMode, const Rect& srcRect, bool linear, void* destBits, int pitch,
                    int format)
{
    auto* image = dynamic_cast<MemoryImage*>(source);
    if (!image || !destBits)
        return;
    // The quad has srcRect's size and is centred on the origin, so the matrix acts about its
    // middle.
    const float hw = srcRect.mWidth / 2.0f, hh = srcRect.mHeight / 2.0f;
    // A zero-size image is treated as size 1, so the divisions below stay finite.
    const float sw = float(std::max(image->mWidth, 1)), sh = float(std::max(image->mHeight, 1));
    // Texture coordinates are fractions of the image: srcRect (10, 0, 20, 40) in a 100 x 50 image
    // gives u 0.1 to 0.3 and v 0 to 0.8.
    const float uLeft = srcRect.mX / sw, uRight = (srcRect.mX + srcRect.mWidth) / sw;
    const float vTop = srcRect.mY / sh, vBottom = (srcRect.mY + srcRect.mHeight) / sh;
    // Corner order is top-left, top-right, bottom-left, bottom-right, the zigzag that a strip of
    // two triangles needs.
    const float corners[4][4] = {
        {-hw, -hh, uLeft, vTop}, {hw, -hh, uRight, vTop}, {-hw, hh, uLeft, vBottom}, {hw, hh, uRight, vBottom}};
    SWTri_Vertex vertices[4];
    for (int i = 0; i < 4; ++i) {
        const float px = corners[i][0], py = corners[i][1];
        // Only the top two matrix rows are used, as an affine transform.
        const float rx = matrix.m[0][0] * px + matrix.m[0][1] * py + matrix.m[0][2];
        const float ry = matrix.m[1][0] * px + matrix.m[1][1] * py + matrix.m[1][2];
        // Each corner is moved by (x, y) and half a pixel up and left, and carries white as its
        // vertex colour.
        vertices[i] = SWTri_Vertex{rx + x - 0.5f, ry + y - 0.5f, corners[i][2], corners[i][3], 0xFFFFFFFF};
    }
    SWTri_Texture view = MakeTextureView(image);
    SWTri_DrawStrip(vertices, 4, &view, color, drawMode, clipRect, destBits, pitch, format, linear, false);
}

void DrawTriangleList(Image* texture, const TriVertex* triangles, int count, const Rect& clipRect,
                      const Color& color, int drawMode, float offsetX, float offsetY, bool linear, void* destBits,
                      int pitch, int format, const SWTri_Hidden& hidden)
{
    if (!triangles || !destBits)
        return;
    auto* image = dynamic_cast<MemoryImage*>(texture);
    SWTri_Texture view;
    // A null or non-memory texture leaves the view unused, and each triangle is then drawn without
    // a texture.
    if (image) {
        view = MakeTextureView(image);
        // Nothing changes the texture between these triangles.
        view.batch = SWTri_NewBatch();
    }
    for (int t = 0; t < count; ++t) {
        // triangles holds three vertices per triangle. The index is taken in 64 bits so that t * 3
        // cannot overflow int.
        const TriVertex* in = triangles + int64_t(t) * 3;
        SWTri_Vertex vertices[3];
        bool vertexColours = false;
        for (int i = 0; i < 3; ++i) {
            vertices[i] = SWTri_Vertex{in[i].x + offsetX, in[i].y + offsetY, in[i].u, in[i].v, in[i].color};
            // When all three vertices have colour 0, vertex colours stay off for that triangle.
            vertexColours |= in[i].color != 0;
        }
        SWTri_DrawStrip(vertices, 3, image ? &view : nullptr, color, drawMode, clipRect, destBits, pitch, format,
                        linear, vertexColours, hidden);
    }
}

// first holds, for each row, the index of its first pair in bounds, plus one end entry; bounds
// holds flat start, end pairs. Each pair of adjacent rows keeps the narrower leading clear end and
// the later trailing start, so a 2 x 2 neighbourhood within them lies in a clear end of both rows.
// With fewer than two rows no pairs exist, and ClearRun returns 0.
ClearEnds::ClearEnds(const std::vector<uint32_t>& first, const std::vector<int32_t>& bounds, int width, int height)
    : mFirst(first), mBounds(bounds), mWidth(width),
      // Rows past what the stretches describe count as outside the picture.
      mRows(std::min<int64_t>(std::max(height, 0), int64_t(first.size()) - 1))
{
    mPairLead.reserve(size_t(std::max<int64_t>(mRows - 1, 0)));
    mPairTrail.reserve(mPairLead.capacity());
    for (int64_t row = 0; row + 1 < mRows; ++row) {
        mPairLead.push_back(std::min(Lead(row), Lead(row + 1)));
        mPairTrail.push_back(std::max(Trail(row), Trail(row + 1)));
    }
}

int64_t ClearEnds::Lead(int64_t row) const
{
    const size_t begin = mFirst[size_t(row)], end = mFirst[size_t(row) + 1];
    // A row's first pair counts only when it starts at column 0: spans (0, 5), (20, 30) give 5;
    // otherwise the result is 0. The check 2 * end <= size keeps every read inside bounds.
    return begin < end && 2 * end <= mBounds.size() && mBounds[2 * begin] == 0 ? mBounds[2 * begin + 1] : 0;
}

int64_t ClearEnds::Trail(int64_t row) const
{
    const size_t begin = mFirst[size_t(row)], end = mFirst[size_t(row) + 1];
    // The same rule for a last pair ending at mWidth: with width 30 the example above gives 20;
    // otherwise the result is mWidth.
    return begin < end && 2 * end <= mBounds.size() && mBounds[2 * end - 1] == mWidth ? mBounds[2 * end - 2] : mWidth;
}

// Counts how many of count samples have their 2 x 2 taps inside a clear end of their row pair.
// Samples start at the 16.16 point (x, y), offset by (col0, row0), and advance by the steps;
// counting stops at the first sample that fails.
int64_t ClearEnds::ClearRun(int64_t x, int64_t y, int64_t stepX, int64_t stepY, int64_t count, int64_t col0,
                            int64_t row0) const
{
    int64_t k = 0;
    while (k < count) {
        const int64_t cx = (x >> 16) + col0, cy = (y >> 16) + row0;
        // A row without a following row has no pair.
        if (cy < 0 || cy + 1 >= mRows)
            break;
        const int64_t left = mPairLead[size_t(cy)], right = mPairTrail[size_t(cy)];
        // The pixels from here on whose taps stay in the clear end they are in...
        int64_t run;
        if (cx + 1 < left)
            run = stepX <= 0 ? count - k : (((left - 1 - col0) << 16) - x + stepX - 1) / stepX;
        else if (cx >= right)
            run = stepX >= 0 ? count - k : (x - ((right - col0) << 16)) / -stepX + 1;
        else
            break;
        // ... and in the same two rows.
        const int64_t top = (y >> 16) << 16;
        // The run also ends where y crosses into another pixel row, because the row pair changes
        // there.
        if (stepY > 0)
            run = std::min(run, (top + 0x10000 - y + stepY - 1) / stepY);
        else if (stepY < 0)
            run = std::min(run, (y - top) / -stepY + 1);
        run = std::min(run, count - k);
        if (run <= 0)
            break;
        k += run;
        x += run * stepX;
        y += run * stepY;
    }
    return k;
}

} // namespace Zorva
