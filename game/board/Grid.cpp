/*
 * Implements the board geometry: cell-to-screen conversions built from an integer origin and cell
 * size, the reverse point-to-cell lookup, bounds and neighbour tests, direction steps and
 * quarter-turn rotation of cells. A single program-wide instance is held in a function-local
 * static, made with the default geometry by GetGrid on first use and destroyed by DeleteGrid.
 */
#include "game/board/Grid.h"

#include <memory>

Grid::Grid(int cellsPerSide, int cellSize, int originX, int originY)
    : mOriginX(originX), mOriginY(originY), mCellSize(cellSize), mCellsPerSide(cellsPerSide)
{
}

float Grid::GetCellCenterX(int column, int /*row*/) const
{
    // The half cell is added in float. With the defaults, column 2 gives 175 + 90 + 22.5 = 287.5.
    return float(mOriginX + column * mCellSize) + float(mCellSize) / 2;
}

float Grid::GetCellCenterY(int /*column*/, int row) const
{
    return float(mOriginY + row * mCellSize) + float(mCellSize) / 2;
}

Zorva::Rect Grid::GetCellRect(int column, int row) const
{
    return Zorva::Rect(mOriginX + column * mCellSize, mOriginY + row * mCellSize, mCellSize, mCellSize);
}

bool Grid::PointToCell(int x, int y, int* column, int* row) const
{
    int dx = x - mOriginX;
    int dy = y - mOriginY;
    int extent = GetBoardExtent();
    // The range test comes before the division because integer division rounds toward zero, so an
    // offset of -10 would otherwise land in cell 0.
    if (dx < 0 || dy < 0 || dx >= extent || dy >= extent)
        return false;
    if (column)
        *column = dx / mCellSize;
    if (row)
        *row = dy / mCellSize;
    return true;
}

bool Grid::IsInside(int column, int row) const
{
    return column >= 0 && row >= 0 && column < mCellsPerSide && row < mCellsPerSide;
}

bool Grid::AreNeighbours(int column1, int row1, int column2, int row2) const
{
    if (!IsInside(column1, row1) || !IsInside(column2, row2))
        return false;
    // The same cell and diagonal cells fall through to false.
    if (column1 == column2)
        return row1 - row2 == 1 || row2 - row1 == 1;
    if (row1 == row2)
        return column1 - column2 == 1 || column2 - column1 == 1;
    return false;
}

bool Grid::StepInDirection(int column, int row, int* outColumn, int* outRow, int direction)
{
    switch (direction) {
    case 1: column += 1; break;
    case 2: row += 1; break;
    case 3: column -= 1; break;
    case 4: row -= 1; break;
    default: return false;
    }
    if (outColumn)
        *outColumn = column;
    if (outRow)
        *outRow = row;
    return true;
}

void Grid::RotateCell(int column, int row, int quarters, int* outColumn, int* outRow) const
{
    // Folds any count into 0..3 because C++ % keeps the sign: -1 gives (-1 + 4) % 4 = 3 clockwise
    // quarters, which is one counter-clockwise turn.
    int turns = ((quarters % 4) + 4) % 4;
    for (int i = 0; i < turns; ++i) {
        // Each pass maps (c, r) to (side - 1 - r, c). With 10 per side, (0, 0) becomes (9, 0).
        int next = mCellsPerSide - 1 - row;
        row = column;
        column = next;
    }
    if (outColumn)
        *outColumn = column;
    if (outRow)
        *outRow = row;
}

void Grid::GetBrickImagePos(int column, int row, int celWidth, int celHeight, int* x, int* y) const
{
    // The centre is truncated before the half cel is subtracted. 287.5 becomes 287, and a 40-wide
    // cel gives x = 267.
    if (x)
        *x = int(GetCellCenterX(column, row)) - celWidth / 2;
    if (y)
        *y = int(GetCellCenterY(column, row)) - celHeight / 2;
}

namespace {
std::unique_ptr<Grid>& GridInstance()
{
    static std::unique_ptr<Grid> instance;
    return instance;
}
} // namespace

Grid* GetGrid()
{
    auto& instance = GridInstance();
    // A grid made here always has the default geometry. Pointers taken before DeleteGrid do not
    // refer to the new grid.
    if (!instance)
        instance = std::make_unique<Grid>();
    return instance.get();
}

void DeleteGrid()
{
    GridInstance().reset();
}
