/*
 * Builds a distortion mesh with one vertex at each cell corner over cel 0 of an image, jitters its
 * inner vertices once, and draws every cell as two textured triangles after a per-cell transform.
 * The column and row counts are static helpers because the base constructor needs them before any
 * member is set: the cel size divided by the cell size, plus one. DrawPieces asks the virtual
 * GetPieceTransform for every cell on each draw, so subclasses choose the motion while the base
 * keeps every cell in place.
 */
#include "game/effects/ImageMesh.h"

#include "framework/graphics/Graphics.h"
#include "framework/graphics/Truncate.h"
#include "game/effects/FastMath.h"
#include "game/effects/RandomFunctions.h"

using namespace Zorva;

namespace {

// Keeps the divisions below and the cell geometry away from zero or negative sizes.
int ValidCellSize(int cellSize)
{
    return cellSize < 1 ? 1 : cellSize;
}

} // namespace

int ImageMesh::ColumnsFor(Image* image, int cellSize)
{
    // Example: cel width 100 and cell size 32 give 100 / 32 + 1 = 4 vertex columns, so 3 cells. A
    // null image gives 1 column, and DrawPieces then draws no cell.
    return image != nullptr ? image->GetCelWidth() / ValidCellSize(cellSize) + 1 : 1;
}

int ImageMesh::RowsFor(Image* image, int cellSize)
{
    return image != nullptr ? image->GetCelHeight() / ValidCellSize(cellSize) + 1 : 1;
}

ImageMesh::ImageMesh(Image* image, int cellSize, float jitter)
    : DistortionMesh(ColumnsFor(image, cellSize), RowsFor(image, cellSize)), mCellSize(ValidCellSize(cellSize))
{
    // Set before Jitter, which reads mImage's size for the texture coordinates.
    SetImage(image);
    if (image != nullptr) {
        const Rect cel = image->GetCelRect(0);
        SetSourceRect(cel.mX, cel.mY, cel.mWidth, cel.mHeight);
    }
    Jitter(jitter);
}

void ImageMesh::Jitter(float amount)
{
    // Half a cell times amount: cell size 32 with amount 1 gives offsets within plus or minus 16
    // pixels.
    const float e = float(mCellSize) * 0.5f * amount;
    const float width = mImage != nullptr ? float(mImage->GetWidth()) : 0;
    const float height = mImage != nullptr ? float(mImage->GetHeight()) : 0;
    // Starting at 1 and stopping before the last row and column leaves the border vertices where
    // they are, so the mesh keeps its outline.
    for (int row = 1; row + 1 < mRows; ++row) {
        for (int column = 1; column + 1 < mColumns; ++column) {
            const float dx = RandomFloat(-e, e);
            const float dy = RandomFloat(-e, e);
            SetVertexPos(column, row, dx - 0.5f, dy - 0.5f, 0);
            // The texture point is the vertex's grid place plus the same offset, divided by the
            // whole image's size rather than the cel's; a zero size gives 0 instead of a division
            // by zero.
            SetVertexUV(column, row, width != 0 ? (dx + float(column) * mStepX) / width : 0,
                        height != 0 ? (dy + float(row) * mStepY) / height : 0);
        }
    }
}

// Base values: no offset, scale 0 (which DrawPieces reads as unscaled), no turn, full alpha.
void ImageMesh::GetPieceTransform(int, int, float* offsetX, float* offsetY, float* scale, float* angle,
                                  float* alpha)
{
    if (offsetX != nullptr)
        *offsetX = 0;
    if (offsetY != nullptr)
        *offsetY = 0;
    if (scale != nullptr)
        *scale = 0;
    if (angle != nullptr)
        *angle = 0;
    if (alpha != nullptr)
        *alpha = 1.0f;
}

void ImageMesh::DrawPieces(Graphics* g)
{
    // i counts cell rows and j cell columns, each one fewer than the vertices.
    for (int i = 0; i + 1 < mRows; ++i) {
        for (int j = 0; j + 1 < mColumns; ++j) {
            // Defaults cover an override that leaves an output unwritten.
            float offsetX = 0, offsetY = 0, scale = 0, angle = 0, alpha = 1;
            GetPieceTransform(j, i, &offsetX, &offsetY, &scale, &angle, &alpha);
            // Written as a negation so a NaN alpha skips the cell too.
            if (!(alpha > 0))
                continue;
            // Alpha 0.5 gives 127; anything above 1 is clamped to 255.
            const int alphaByte = TruncToInt(double(alpha) * 255.0);
            const uint32_t topByte = uint32_t(alphaByte > 255 ? 255 : alphaByte) << 24;
            TriVertex corners[4] = {At(j, i), At(j + 1, i), At(j + 1, i + 1), At(j, i + 1)};
            // Pivot at the centre of the cell on the regular grid, not of its jittered corners.
            // Example: cell size 32 and j = 2 give px = 64 + 16 = 80.
            const float px = float(mCellSize * j) + float(mCellSize) * 0.5f;
            const float py = float(mCellSize * i) + float(mCellSize) * 0.5f;
            const float cosine = angle != 0 ? FastCosPrecise(angle) : 1.0f;
            const float sine = angle != 0 ? FastSinPrecise(angle) : 0.0f;
            // Per corner: turn first, then scale about the pivot, then offset.
            for (TriVertex& v : corners) {
                v.z = 0;
                // Keeps the vertex's colour bytes and replaces only the alpha byte.
                v.color = (v.color & 0x00FFFFFFu) | topByte;
                if (angle != 0) {
                    const float x = v.x - px, y = v.y - py;
                    v.x = px + cosine * x - sine * y;
                    v.y = py + sine * x + cosine * y;
                }
                if (scale != 0) {
                    v.x = px + (v.x - px) * scale;
                    v.y = py + (v.y - py) * scale;
                }
                v.x += offsetX;
                v.y += offsetY;
            }
            // The quad split along the diagonal from corner 0 to corner 2.
            TriVertex triangles[6] = {corners[0], corners[1], corners[2], corners[0], corners[2], corners[3]};
            g->DrawTexturedTriangles(mImage, triangles, 2);
        }
    }
}
