/*
 * Gives the base image a drawing interface that draws nothing: most operations are empty,
 * PolyFill3D returns false and opaque blits do not count as replacing. DrawRect and FillScanLines
 * are built on FillRect, so a subclass that only overrides FillRect gets both. The file also holds
 * cel geometry and the copying of cel and animation attributes.
 */
#include "framework/graphics/Image.h"

#include "framework/graphics/AnimInfo.h"

namespace Zorva {

Image::Image() = default;
Image::~Image() = default;

bool Image::PolyFill3D(const PolyPoint*, int, const Rect*, const Color&, int, int, int)
{
    return false;
}

void Image::FillRect(const Rect&, const Color&, int) {}

// For rect (10, 10, 4, 3), the top fill covers x 10 to 14 on row 10, the bottom fill covers the
// same columns on row 13, and the side fills cover rows 11 and 12 at x 10 and 14. Each corner is
// filled once. With height 0, the sides get height -1 and the top and bottom fill the same row.
void Image::DrawRect(const Rect& rect, const Color& color, int drawMode)
{
    FillRect(Rect(rect.mX, rect.mY, rect.mWidth + 1, 1), color, drawMode);
    FillRect(Rect(rect.mX, rect.mY + rect.mHeight, rect.mWidth + 1, 1), color, drawMode);
    FillRect(Rect(rect.mX, rect.mY + 1, 1, rect.mHeight - 1), color, drawMode);
    FillRect(Rect(rect.mX + rect.mWidth, rect.mY + 1, 1, rect.mHeight - 1), color, drawMode);
}

void Image::ClearRect(const Rect&) {}
void Image::DrawLine(double, double, double, double, const Color&, int) {}
void Image::DrawLineAA(double, double, double, double, const Color&, int) {}

// Each span becomes a FillRect of height 1.
void Image::FillScanLines(const Span* spans, int count, const Color& color, int drawMode)
{
    for (int i = 0; i < count; ++i)
        FillRect(Rect(spans[i].mX, spans[i].mY, spans[i].mWidth, 1), color, drawMode);
}

void Image::FillScanLinesWithCoverage(const Span*, int, const Color&, int, const uint8_t*, int, int, int, int) {}
void Image::Blit(Image*, int, int, const Rect&, const Color&, int) {}
bool Image::OpaqueBlitsReplace() { return false; }
void Image::BlitF(Image*, float, float, const Rect&, const Rect&, const Color&, int) {}
void Image::BlitRotated(Image*, float, float, const Rect&, const Rect&, const Color&, int, double, float, float) {}
void Image::StretchBlit(Image*, const Rect&, const Rect&, const Rect&, const Color&, int, bool) {}
void Image::BlitMatrix(Image*, float, float, const Matrix3x3&, const Rect&, const Color&, int, const Rect&, bool) {}
void Image::BlitTrianglesTex(Image*, const TriVertex*, int, const Rect&, const Color&, int, float, float, bool) {}
void Image::BlitMirror(Image*, int, int, const Rect&, const Color&, int) {}
void Image::StretchBlitMirror(Image*, const Rect&, const Rect&, const Rect&, const Color&, int, bool) {}

// Cels run row by row: index 5 in 3 columns is column 2, row 1. Integer division of the image size
// drops leftover edge pixels.
Rect Image::GetCelRect(int index) const
{
    int cols = GetCelCols();
    return Rect(GetCelWidth() * (index % cols), GetCelHeight() * (index / cols), GetCelWidth(), GetCelHeight());
}

void Image::CopyAttributes(const Image* other)
{
    mCelRows = other->mCelRows;
    mCelCols = other->mCelCols;
    mCelCount = other->mCelCount;
    // The animation info is deep-copied, or reset to null when the other has none. Size and path
    // are not copied.
    mAnimInfo.reset(other->mAnimInfo ? new AnimInfo(*other->mAnimInfo) : nullptr);
}

} // namespace Zorva
