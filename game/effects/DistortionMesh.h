#pragma once

#include "framework/files/Color.h"
#include "framework/graphics/Image.h"

#include <memory>

namespace Zorva {
class Graphics;
}

// A grid of textured, coloured vertices over an image (or part of it) that owners bend
// by moving single vertices every frame; each grid cell is drawn as two textured
// triangles through the drawing context, so it goes to the software rasterizer or the
// 3D device alike. Vertices outside the grid (negative or too large indices) are ignored.
class DistortionMesh {
public:
    // Largest number of vertices a mesh holds; a bigger grid is made empty.
    static constexpr int64_t kMaxVertices = int64_t(1) << 22;

    bool mHalfPixelShift = false; // drawing moves every vertex by -0.5, -0.5
    std::unique_ptr<Zorva::TriVertex[]> mVertices; // row by row; positions mesh-local
    int mRows = 0;    // vertices down (cells are one fewer)
    int mColumns = 0; // vertices across
    float mStepX = 0;
    float mStepY = 0;
    float mSourceX = 0;
    float mSourceY = 0;
    float mSourceWidth = 0;
    float mSourceHeight = 0;
    Zorva::Image* mImage = nullptr; // texture; not owned; may be null

    // Every vertex at (0, 0) with u = v = 0 in opaque white. A negative size gives an empty mesh.
    DistortionMesh(int columns, int rows);
    DistortionMesh(const DistortionMesh&) = delete;
    DistortionMesh& operator=(const DistortionMesh&) = delete;
    virtual ~DistortionMesh() = default;

    void SetImage(Zorva::Image* image) { mImage = image; }
    // Lays the grid evenly over the source rectangle, positions from (0, 0); colours kept.
    void SetSourceRect(float x, float y, float width, float height);
    void SetSourceRect(int x, int y, int width, int height);
    void FitToImage();
    // Every vertex back to its grid place and to the colour; texture coordinates kept.
    void ResetGrid(const Zorva::Color& color);
    void SetVertexColor(int column, int row, const Zorva::Color& color);
    void SetVertexUV(int column, int row, float u, float v);
    // Mode 0: grid place + (x, y); mode 2: grid centre + (x, y); otherwise (x, y).
    void SetVertexPos(int column, int row, float x, float y, int mode);
    // Every vertex's alpha times k (truncated); colour kept.
    void ScaleAlpha(float k);
    // The vertex, or null outside the grid.
    Zorva::TriVertex* GetVertex(int column, int row);
    void Draw(Zorva::Graphics* g);
    void DrawAt(Zorva::Graphics* g, int x, int y);

protected:
    bool Inside(int column, int row) const
    {
        return column >= 0 && row >= 0 && column < mColumns && row < mRows;
    }
    Zorva::TriVertex& At(int column, int row) { return mVertices[size_t(row) * size_t(mColumns) + size_t(column)]; }
};
