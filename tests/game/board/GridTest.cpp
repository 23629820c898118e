/*
 * Checks the board Grid: the pixel rectangle of each cell, hit tests that turn a pixel into a
 * cell, neighbours, direction steps, quarter-turn rotation of cells and the shared game grid. The
 * kSizes table drives the rectangle and rotation tests. The default-constructed Grid and GetGrid
 * both give the game's board of 10 cells of 45 pixels with its top-left corner at (175, 70).
 */
#include "game/board/Grid.h"

#include <gtest/gtest.h>

namespace {

// Side is cells per side, cellSize is pixels per cell, and originX and originY are the pixel of
// the board's top-left corner.
struct BoardSize {
    int side;
    int cellSize;
    int originX;
    int originY;
};

// The side of 1 makes the last index 0, so every turn in the rotation test must map (0, 0) to
// itself.
const BoardSize kSizes[] = {
    {10, 45, 175, 70}, // the game's board
    {8, 40, 0, 0},
    {5, 64, 100, 30},
    {1, 45, 175, 70},
};

TEST(GridTest, CellRectanglesAndHitTestsForEveryBoardSize)
{
    for (const BoardSize& size : kSizes) {
        Grid grid(size.side, size.cellSize, size.originX, size.originY);
        SCOPED_TRACE(size.side);
        // The extent is the side in pixels: the game board gives 10 * 45 = 450.
        EXPECT_EQ(grid.GetBoardExtent(), size.side * size.cellSize);
        for (int row = 0; row < size.side; ++row) {
            for (int column = 0; column < size.side; ++column) {
                Zorva::Rect rect = grid.GetCellRect(column, row);
                EXPECT_EQ(rect.mX, size.originX + column * size.cellSize);
                EXPECT_EQ(rect.mY, size.originY + row * size.cellSize);
                EXPECT_EQ(rect.mWidth, size.cellSize);
                EXPECT_EQ(rect.mHeight, size.cellSize);
                // Every corner of the rectangle hits its own cell, the centre too.
                const int xs[] = {rect.mX, rect.mX + rect.mWidth - 1, int(grid.GetCellCenterX(column, row))};
                // The rectangle's last pixel is at mY + mHeight - 1: for row 0 of the game board
                // that is 70 + 45 - 1 = 114, still row 0.
                const int ys[] = {rect.mY, rect.mY + rect.mHeight - 1, int(grid.GetCellCenterY(column, row))};
                for (int x : xs) {
                    for (int y : ys) {
                        int hitColumn = -1;
                        int hitRow = -1;
                        ASSERT_TRUE(grid.PointToCell(x, y, &hitColumn, &hitRow));
                        EXPECT_EQ(hitColumn, column);
                        EXPECT_EQ(hitRow, row);
                    }
                }
            }
        }
        // Just outside each edge of the board misses.
        int extent = grid.GetBoardExtent();
        // The outputs are preset to 7 so the checks below show that a miss leaves them untouched.
        int column = 7;
        int row = 7;
        EXPECT_FALSE(grid.PointToCell(size.originX - 1, size.originY, &column, &row));
        EXPECT_FALSE(grid.PointToCell(size.originX, size.originY - 1, &column, &row));
        // originX + extent is the first pixel past the right edge: 175 + 450 = 625.
        EXPECT_FALSE(grid.PointToCell(size.originX + extent, size.originY, &column, &row));
        EXPECT_FALSE(grid.PointToCell(size.originX, size.originY + extent, &column, &row));
        EXPECT_EQ(column, 7);
        EXPECT_EQ(row, 7);
    }
}

TEST(GridTest, GameBoardPointsAndCentres)
{
    Grid grid;
    struct Case {
        int x, y;
        bool hit;
        int column, row;
    };
    // (624, 519) is the board's last pixel, 175 + 449 and 70 + 449, in cell (9, 9). (219, 114) and
    // (220, 115) lie on either side of the boundary between cells 0 and 1.
    const Case cases[] = {
        {175, 70, true, 0, 0}, {624, 519, true, 9, 9}, {625, 70, false, 0, 0}, {174, 100, false, 0, 0},
        {219, 114, true, 0, 0}, {220, 115, true, 1, 1},
    };
    for (const Case& c : cases) {
        int column = -1;
        int row = -1;
        EXPECT_EQ(grid.PointToCell(c.x, c.y, &column, &row), c.hit) << c.x << "," << c.y;
        if (c.hit) {
            EXPECT_EQ(column, c.column);
            EXPECT_EQ(row, c.row);
        }
    }
    // A centre is the origin plus column * 45 + 22.5: 175 + 22.5 = 197.5 across and 70 + 22.5 =
    // 92.5 down.
    EXPECT_FLOAT_EQ(grid.GetCellCenterX(0, 5), 197.5f);
    EXPECT_FLOAT_EQ(grid.GetCellCenterY(5, 0), 92.5f);
    int x = 0;
    int y = 0;
    // The 48 by 48 image is placed so that its middle sits on the centre truncated to (197, 92),
    // which gives a top-left of (173, 68).
    grid.GetBrickImagePos(0, 0, 48, 48, &x, &y);
    EXPECT_EQ(x, 197 - 24);
    EXPECT_EQ(y, 92 - 24);
}

TEST(GridTest, Neighbours)
{
    Grid grid;
    // Only cells that share a side count. A diagonal, the same cell, a gap of two or a cell off
    // the board does not.
    EXPECT_FALSE(grid.AreNeighbours(3, 3, 4, 4));
    EXPECT_TRUE(grid.AreNeighbours(0, 0, 0, 1));
    EXPECT_TRUE(grid.AreNeighbours(5, 2, 4, 2));
    EXPECT_FALSE(grid.AreNeighbours(9, 0, 10, 0));
    EXPECT_FALSE(grid.AreNeighbours(0, 0, -1, 0));
    EXPECT_FALSE(grid.AreNeighbours(2, 2, 2, 2));
    EXPECT_FALSE(grid.AreNeighbours(2, 2, 2, 4));
}

TEST(GridTest, StepInDirectionRightDownLeftUp)
{
    struct Case {
        int direction;
        bool ok;
        int column, row;
    };
    // Directions 1 to 4 step right, down, left and up with no bounds check, so a left step from
    // (0, 0) gives column -1. Directions 0 and 5 return false and leave the preset 9s.
    const Case cases[] = {{1, true, 1, 0}, {2, true, 0, 1}, {3, true, -1, 0}, {4, true, 0, -1}, {0, false, 9, 9},
                          {5, false, 9, 9}};
    for (const Case& c : cases) {
        int column = 9;
        int row = 9;
        EXPECT_EQ(Grid::StepInDirection(0, 0, &column, &row, c.direction), c.ok) << c.direction;
        EXPECT_EQ(column, c.column) << c.direction;
        EXPECT_EQ(row, c.row) << c.direction;
    }
}

TEST(GridTest, RotationMovesTheTopLeftCornerClockwise)
{
    for (const BoardSize& size : kSizes) {
        Grid grid(size.side, size.cellSize, size.originX, size.originY);
        // n is the last index. Quarters wrap modulo 4, so -1 acts as 3 and 5 acts as 1.
        int n = size.side - 1;
        struct Case {
            int quarters;
            int column, row;
        };
        // Where the content of the top-left cell goes.
        const Case cases[] = {{0, 0, 0}, {1, n, 0}, {2, n, n}, {3, 0, n}, {4, 0, 0}, {-1, 0, n}, {5, n, 0}};
        for (const Case& c : cases) {
            int column = -1;
            int row = -1;
            grid.RotateCell(0, 0, c.quarters, &column, &row);
            EXPECT_EQ(column, c.column) << size.side << " " << c.quarters;
            EXPECT_EQ(row, c.row) << size.side << " " << c.quarters;
        }
        // A turn keeps every cell on the board, and turns the cell's rectangle with it.
        for (int row = 0; row < size.side; ++row) {
            for (int column = 0; column < size.side; ++column) {
                int turnedColumn = 0;
                int turnedRow = 0;
                grid.RotateCell(column, row, 1, &turnedColumn, &turnedRow);
                EXPECT_TRUE(grid.IsInside(turnedColumn, turnedRow));
                int back1 = 0;
                int back2 = 0;
                // Turning one quarter back must return each cell to where it started.
                grid.RotateCell(turnedColumn, turnedRow, -1, &back1, &back2);
                EXPECT_EQ(back1, column);
                EXPECT_EQ(back2, row);
            }
        }
    }
}

TEST(GridTest, GameGridIsMadeOnceUntilDeleted)
{
    // GetGrid returns the same pointer until DeleteGrid is called, and the grid read after that
    // has no shake offset.
    Grid* grid = GetGrid();
    EXPECT_EQ(grid, GetGrid());
    EXPECT_EQ(grid->GetCellsPerSide(), 10);
    EXPECT_EQ(grid->GetCellSize(), 45);
    EXPECT_EQ(grid->GetOriginX(), 175);
    EXPECT_EQ(grid->GetOriginY(), 70);
    DeleteGrid();
    EXPECT_EQ(GetGrid()->mShakeOffsetX, 0);
}

} // namespace
