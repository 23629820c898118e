#pragma once

#include "framework/files/Rect.h"

// Where the board lies on the screen: the cell size, the cells per side, the top-left
// corner of the board and the shake offset of a trembling field. Every conversion between
// a cell (column, row) and a screen point goes through it. Columns grow to the right and
// rows downward; a cell's index is column + row * cells per side.
class Grid {
public:
    static constexpr int kDefaultOriginX = 175;
    static constexpr int kDefaultOriginY = 70;
    static constexpr int kDefaultCellSize = 45;
    static constexpr int kDefaultCellsPerSide = 10;

    Grid() = default;
    // Another board size, for tools and tests; the game uses the defaults.
    Grid(int cellsPerSide, int cellSize, int originX, int originY);

    int GetCellSize() const { return mCellSize; }
    int GetCellsPerSide() const { return mCellsPerSide; }
    int GetOriginX() const { return mOriginX; }
    int GetOriginY() const { return mOriginY; }
    // Width and height of the board area that takes hits.
    int GetBoardExtent() const { return mCellsPerSide * mCellSize; }

    // Screen centre of a cell; the row is ignored by the x and the column by the y.
    float GetCellCenterX(int column, int row) const;
    float GetCellCenterY(int column, int row) const;
    // Screen rectangle covered by a cell.
    Zorva::Rect GetCellRect(int column, int row) const;

    // The cell under a screen point; false off the board (outputs untouched).
    bool PointToCell(int x, int y, int* column, int* row) const;
    bool IsInside(int column, int row) const;
    // Orthogonal neighbours on the board; a cell is not its own neighbour.
    bool AreNeighbours(int column1, int row1, int column2, int row2) const;

    // One step: 1 right, 2 down, 3 left, 4 up. No bounds check: (0, 0) left gives
    // (-1, 0). False (and nothing written) for any other direction.
    static bool StepInDirection(int column, int row, int* outColumn, int* outRow, int direction);

    // Where a cell's content goes after the board turns a quarter clockwise: what was at
    // (column, row) ends at (side - 1 - row, column). Negative quarters turn the other way.
    void RotateCell(int column, int row, int quarters, int* outColumn, int* outRow) const;

    // Top-left corner of a brick image of the given cel size centred in a cell.
    void GetBrickImagePos(int column, int row, int celWidth, int celHeight, int* x, int* y) const;

    // Written by the board drawing while the field trembles, 0 otherwise.
    int mShakeOffsetX = 0;
    int mShakeOffsetY = 0;

private:
    int mOriginX = kDefaultOriginX;
    int mOriginY = kDefaultOriginY;
    int mCellSize = kDefaultCellSize;
    int mCellsPerSide = kDefaultCellsPerSide;
};

// The board geometry of the game, created on first use.
Grid* GetGrid();
// Deletes it at shutdown; the next GetGrid makes a new one.
void DeleteGrid();
