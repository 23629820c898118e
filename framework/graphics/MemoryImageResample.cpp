// The resampling blits of MemoryImage: stretched, float-position, rotated, matrix and
// triangle blits. They belong with the software triangle rasterizer and are not drawn yet:
// each marks its source as drawn and leaves the destination unchanged.
#include "framework/graphics/MemoryImage.h"

namespace Zorva {

void MemoryImage::BlitF(Image* source, float, float, const Rect&, const Rect&, const Color&, int)
{
    if (source)
        source->mDrawn = true;
}

void MemoryImage::BlitRotated(Image* source, float, float, const Rect&, const Rect&, const Color&, int, double,
                              float, float)
{
    if (source)
        source->mDrawn = true;
}

void MemoryImage::StretchBlit(Image* source, const Rect&, const Rect&, const Rect&, const Color&, int, bool)
{
    if (source)
        source->mDrawn = true;
}

void MemoryImage::BlitMatrix(Image* source, float, float, const Matrix3x3&, const Rect&, const Color&, int,
                             const Rect&, bool)
{
    if (source)
        source->mDrawn = true;
}

void MemoryImage::BlitTrianglesTex(Image* texture, const TriVertex*, int, const Rect&, const Color&, int, float,
                                   float, bool)
{
    if (texture)
        texture->mDrawn = true;
}

} // namespace Zorva
