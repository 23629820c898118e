#pragma once

#include "framework/files/Color.h"
#include "framework/files/Matrix3x3.h"
#include "framework/files/Rect.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Zorva {

class AnimInfo;

// One horizontal run of pixels for the scan-line fills.
struct Span {
    int32_t mY = 0;
    int32_t mX = 0;
    int32_t mWidth = 0;
};

// A corner of a polygon for PolyFill3D.
struct PolyPoint {
    int32_t mX = 0;
    int32_t mY = 0;
};

// One vertex of a textured triangle: position in destination pixels, texture coordinates
// from 0 to 1 across the texture, and a packed ARGB colour. z is carried but never read
// by the software path. A triangle is three consecutive vertices; a triangle whose three
// colours are all 0 is drawn without vertex colours.
struct TriVertex {
    float x = 0;
    float y = 0;
    float z = 0;
    float u = 0;
    float v = 0;
    uint32_t color = 0;
};

// The base of every drawing target and every drawable picture. A Graphics draws by calling
// these virtual operations on its target; the base versions draw nothing, so an image that
// cannot draw ignores every call. Draw modes: 0 normal, 1 additive.
class Image {
public:
    bool mDrawn = false; // set whenever the image is the source of a blit; never cleared here
    std::string mFilePath;
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    int32_t mCelRows = 1;
    int32_t mCelCols = 1;
    int32_t mCelCount = 1;
    std::unique_ptr<AnimInfo> mAnimInfo;
    // Pixels of this target that drawing still to come in the current pass covers with
    // opaque pixels, whatever lies under them: a Graphics leaves out drawing that would land
    // wholly inside, and cuts plain blits and fills around it; triangles leave its pixels
    // out. Empty outside such a pass.
    Rect mHiddenArea;
    // More pixels that drawing still to come covers, one run a row: row mHiddenRowsTop + i
    // has columns mHiddenRows[2 * i] up to mHiddenRows[2 * i + 1] - 1 (none where the second
    // is not above the first). Triangles and opaque copies leave them out. Empty outside
    // such a pass.
    int32_t mHiddenRowsTop = 0;
    std::vector<int32_t> mHiddenRows;
    // Row y's run of mHiddenRows as columns [left, right): false where it has none.
    bool HiddenRowRun(int64_t y, int64_t& left, int64_t& right) const
    {
        const int64_t row = y - mHiddenRowsTop;
        if (row < 0 || row >= int64_t(mHiddenRows.size() / 2))
            return false;
        left = mHiddenRows[size_t(row) * 2];
        right = mHiddenRows[size_t(row) * 2 + 1];
        return right > left;
    }

    Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;
    virtual ~Image();

    // Returns false: only a display surface with hardware drawing fills polygons.
    virtual bool PolyFill3D(const PolyPoint* points, int count, const Rect* clipRect, const Color& color,
                            int drawMode, int offsetX, int offsetY);
    virtual void FillRect(const Rect& rect, const Color& color, int drawMode);
    // A one-pixel outline covering (width + 1) x (height + 1) pixels, as four FillRect calls.
    virtual void DrawRect(const Rect& rect, const Color& color, int drawMode);
    virtual void ClearRect(const Rect& rect);
    virtual void DrawLine(double x1, double y1, double x2, double y2, const Color& color, int drawMode);
    virtual void DrawLineAA(double x1, double y1, double x2, double y2, const Color& color, int drawMode);
    // One FillRect per span.
    virtual void FillScanLines(const Span* spans, int count, const Color& color, int drawMode);
    // Coverage byte of pixel (x, y): coverage[(y - coverY) * coverStride - coverX + x].
    // coverHeight is passed along for targets that want it; the software path does not read it.
    virtual void FillScanLinesWithCoverage(const Span* spans, int count, const Color& color, int drawMode,
                                           const uint8_t* coverage, int coverX, int coverY, int coverStride,
                                           int coverHeight);
    virtual void Blit(Image* source, int x, int y, const Rect& srcRect, const Color& color, int drawMode);
    // Whether a blit in the normal mode, untinted, sets each pixel under an opaque source
    // pixel to exactly that pixel, whatever it held: leaving out drawing that is covered
    // later relies on it. False here.
    virtual bool OpaqueBlitsReplace();
    virtual void BlitF(Image* source, float x, float y, const Rect& srcRect, const Rect& clipRect,
                       const Color& color, int drawMode);
    // The source point (centerX, centerY), relative to srcRect's corner, lands at
    // (x + centerX, y + centerY); positive angles (radians) turn counter-clockwise on screen.
    virtual void BlitRotated(Image* source, float x, float y, const Rect& srcRect, const Rect& clipRect,
                             const Color& color, int drawMode, double angle, float centerX, float centerY);
    virtual void StretchBlit(Image* source, const Rect& destRect, const Rect& srcRect, const Rect& clipRect,
                             const Color& color, int drawMode, bool fastStretch);
    virtual void BlitMatrix(Image* source, float x, float y, const Matrix3x3& matrix, const Rect& clipRect,
                            const Color& color, int drawMode, const Rect& srcRect, bool linearBlend);
    // triangles holds 3 x count vertices.
    virtual void BlitTrianglesTex(Image* texture, const TriVertex* triangles, int count, const Rect& clipRect,
                                  const Color& color, int drawMode, float offsetX, float offsetY,
                                  bool linearBlend);
    virtual void BlitMirror(Image* source, int x, int y, const Rect& srcRect, const Color& color, int drawMode);
    virtual void StretchBlitMirror(Image* source, const Rect& destRect, const Rect& srcRect,
                                   const Rect& clipRect, const Color& color, int drawMode, bool fastStretch);

    int GetWidth() const { return mWidth; }
    int GetHeight() const { return mHeight; }
    // A cel grid of 0 rows or columns counts as 1.
    int GetCelCols() const { return mCelCols > 0 ? mCelCols : 1; }
    int GetCelRows() const { return mCelRows > 0 ? mCelRows : 1; }
    int GetCelWidth() const { return mWidth / GetCelCols(); }
    int GetCelHeight() const { return mHeight / GetCelRows(); }
    Rect GetCelRect(int index) const;
    // Takes the other's cel grid, cel count and a deep copy of its animation info.
    void CopyAttributes(const Image* other);
};

} // namespace Zorva
