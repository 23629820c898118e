/*
 * Keeps a row-major grid of textured vertices that owners bend one vertex at a time, and draws two
 * triangles per cell. The constructor sizes the grid and SetSourceRect or FitToImage spreads
 * positions and texture coordinates evenly. The vertex setters then move single vertices, and Draw
 * sends shifted copies of each cell's corners to the drawing context in stack batches.
 * SetSourceRect normalises texture coordinates by whatever image is set at that call, so an image
 * set afterwards leaves them unchanged.
 */
#include "game/effects/DistortionMesh.h"

#include "framework/graphics/Graphics.h"
#include "framework/rasterizer/SWTri.h"

#include <cmath>

using namespace Zorva;

namespace {

// Triangles drawn in one call; the batch lives on the stack.
constexpr int kTriangleBatch = 64;

void EnsureSoftwareTriangles()
{
    // The rasterizer's table is built once, when the first mesh is made; a function-local static's
    // initialiser runs only once.
    static const bool built = (SWTri_InitTable(), true);
    (void)built;
}

} // namespace

DistortionMesh::DistortionMesh(int columns, int rows)
{
    EnsureSoftwareTriangles();
    // A negative side, or more than kMaxVertices vertices, gives a 0 by 0 mesh, so every setter
    // finds nothing inside and Draw returns at once; the product is taken in 64 bits so it cannot
    // overflow.
    if (columns < 0 || rows < 0 || int64_t(columns) * rows > kMaxVertices)
        columns = rows = 0;
    mColumns = columns;
    mRows = rows;
    const size_t count = size_t(columns) * size_t(rows);
    mVertices = std::make_unique<TriVertex[]>(count);
    for (size_t i = 0; i < count; ++i)
        mVertices[i].color = 0xFFFFFFFFu;
}

void DistortionMesh::SetSourceRect(float x, float y, float width, float height)
{
    mSourceX = x;
    mSourceY = y;
    mSourceWidth = width;
    mSourceHeight = height;
    const float normalWidth = mImage != nullptr ? float(mImage->GetWidth()) : width;
    const float normalHeight = mImage != nullptr ? float(mImage->GetHeight()) : height;
    // A grid one vertex wide has no spacing, and an empty normaliser no texture span.
    mStepX = mColumns > 1 ? width / float(mColumns - 1) : 0;
    mStepY = mRows > 1 ? height / float(mRows - 1) : 0;
    // Take an image 256 wide, rect x 64 and width 128, and 3 columns: the step is 64, and u is
    // 0.25, 0.5 and 0.75.
    const float scaleU = normalWidth != 0 ? 1.0f / normalWidth : 0;
    const float scaleV = normalHeight != 0 ? 1.0f / normalHeight : 0;
    for (int i = 0; i < mRows; ++i) {
        for (int j = 0; j < mColumns; ++j) {
            TriVertex& v = At(j, i);
            v.u = (x + float(j) * mStepX) * scaleU;
            v.v = (y + float(i) * mStepY) * scaleV;
            // Positions start at (0, 0) whatever the rect's x and y; DrawAt or the context's
            // translation places the mesh.
            v.x = float(j) * mStepX;
            v.y = float(i) * mStepY;
        }
    }
}

void DistortionMesh::SetSourceRect(int x, int y, int width, int height)
{
    SetSourceRect(float(x), float(y), float(width), float(height));
}

void DistortionMesh::FitToImage()
{
    if (mImage != nullptr)
        SetSourceRect(0.0f, 0.0f, float(mImage->GetWidth()), float(mImage->GetHeight()));
}

void DistortionMesh::ResetGrid(const Color& color)
{
    const uint32_t packed = color.ToInt();
    for (int i = 0; i < mRows; ++i) {
        for (int j = 0; j < mColumns; ++j) {
            TriVertex& v = At(j, i);
            v.x = float(j) * mStepX;
            v.y = float(i) * mStepY;
            v.color = packed;
        }
    }
}

TriVertex* DistortionMesh::GetVertex(int column, int row)
{
    return Inside(column, row) ? &At(column, row) : nullptr;
}

void DistortionMesh::SetVertexColor(int column, int row, const Color& color)
{
    if (Inside(column, row))
        At(column, row).color = color.ToInt();
}

void DistortionMesh::SetVertexUV(int column, int row, float u, float v)
{
    if (!Inside(column, row))
        return;
    At(column, row).u = u;
    At(column, row).v = v;
}

void DistortionMesh::SetVertexPos(int column, int row, float x, float y, int mode)
{
    if (!Inside(column, row))
        return;
    TriVertex& v = At(column, row);
    if (mode == 0) {
        v.x = float(column) * mStepX + x;
        v.y = float(row) * mStepY + y;
    } else if (mode == 2) {
        // Mode 2 ignores the vertex's own place: with 3 columns and step 10, x becomes 10 + x for
        // any column.
        v.x = float(mColumns - 1) * mStepX * 0.5f + x;
        v.y = float(mRows - 1) * mStepY * 0.5f + y;
    } else {
        v.x = x;
        v.y = y;
    }
}

void DistortionMesh::ScaleAlpha(float k)
{
    const size_t count = size_t(mColumns) * size_t(mRows);
    for (size_t i = 0; i < count; ++i) {
        uint32_t& color = mVertices[i].color;
        // Alpha is the top byte: k = 0.5 on alpha 255 gives 127.5, truncated to 127, then clamped
        // to 0..255 and put back.
        double alpha = std::trunc(double(k) * double(color >> 24));
        if (!(alpha > 0)) // also NaN
            alpha = 0;
        if (alpha > 255)
            alpha = 255;
        color = (color & 0x00FFFFFFu) | (uint32_t(alpha) << 24);
    }
}

void DistortionMesh::Draw(Graphics* g)
{
    if (mRows < 2 || mColumns < 2)
        return;
    const float shift = mHalfPixelShift ? -0.5f : 0.0f;
    TriVertex batch[3 * kTriangleBatch];
    int used = 0;
    for (int i = 0; i + 1 < mRows; ++i) {
        for (int j = 0; j + 1 < mColumns; ++j) {
            // The corners are copied, so the shift and the cleared z never reach the stored
            // vertices; the cell becomes triangles k1 k2 k3 and k1 k3 k4.
            TriVertex k1 = At(j, i), k2 = At(j + 1, i), k3 = At(j + 1, i + 1), k4 = At(j, i + 1);
            for (TriVertex* v : {&k1, &k2, &k3, &k4}) {
                v->x += shift;
                v->y += shift;
                v->z = 0;
            }
            TriVertex* out = batch + 3 * used;
            out[0] = k1, out[1] = k2, out[2] = k3;
            out[3] = k1, out[4] = k3, out[5] = k4;
            used += 2;
            // Cells add two triangles at a time and 64 is even, so used meets the batch size
            // exactly; the remainder is sent after the loops.
            if (used == kTriangleBatch) {
                g->DrawTexturedTriangles(mImage, batch, used);
                used = 0;
            }
        }
    }
    if (used > 0)
        g->DrawTexturedTriangles(mImage, batch, used);
}

void DistortionMesh::DrawAt(Graphics* g, int x, int y)
{
    g->Translate(x, y);
    Draw(g);
    g->Translate(-x, -y);
}
