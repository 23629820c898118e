#pragma once

#include "game/effects/DistortionMesh.h"

// A distortion mesh cut into square cells over cel 0 of an image, its inner vertices
// jittered once so the cells look like irregular shards. Effects override
// GetPieceTransform to fling the shards apart and draw them with DrawPieces.
class ImageMesh : public DistortionMesh {
public:
    int mCellSize = 1; // pixels; a size below 1 counts as 1

    ImageMesh(Zorva::Image* image, int cellSize, float jitter);

    // Moves every inner vertex (and its texture point with it) by up to half a cell
    // times amount, so the picture stays and only the cell borders bend.
    void Jitter(float amount);
    // The offset, scale (0: unscaled), angle (radians) and alpha of one cell; every
    // output may be null. The base leaves every cell in place.
    virtual void GetPieceTransform(int column, int row, float* offsetX, float* offsetY, float* scale, float* angle,
                                   float* alpha);
    // Each cell through its piece transform about the cell's centre on the regular grid.
    void DrawPieces(Zorva::Graphics* g);

private:
    static int ColumnsFor(Zorva::Image* image, int cellSize);
    static int RowsFor(Zorva::Image* image, int cellSize);
};
