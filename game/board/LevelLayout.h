#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace Zorva {
class Buffer;
}

// Brick codes of a layout besides brick ids: a random brick of the level's colours, and
// the level's colour number k + 1 as kLevelColorCode - k.
constexpr uint8_t kRandomBrickCode = 0;
constexpr uint8_t kRandomBrickCodeAlt = 255;
constexpr uint8_t kLevelColorCode = 254;

// One cell of a layout.
struct LevelLayoutCell {
    uint8_t mBrickCode = 0;
    uint8_t mCellType = 0;
    uint32_t mBrickFlags = 0;
    uint32_t mCellFlags = 0;

    bool operator==(const LevelLayoutCell&) const = default;
};

// The plain content of a board: per cell a brick code, a cell type, brick flags and cell
// flags, in row-major order. Levels are read into it, stored games keep it, and play
// objects hand it to each other.
class LevelLayout {
public:
    // Cells start cleared (code 0, type 0, no flags). Negative sizes count as 0.
    LevelLayout(int width, int height);

    int GetWidth() const { return mWidth; }
    int GetHeight() const { return mHeight; }
    bool Contains(int column, int row) const;

    // False (nothing changed or written) outside the layout.
    bool SetCell(int column, int row, uint8_t brickCode, uint8_t cellType, uint32_t brickFlags,
                 uint32_t cellFlags);
    bool GetCell(int column, int row, uint8_t* brickCode, uint8_t* cellType, uint32_t* brickFlags,
                 uint32_t* cellFlags) const;
    // The cell record; the position must be inside.
    const LevelLayoutCell& At(int column, int row) const { return mCells[size_t(column + row * mWidth)]; }
    LevelLayoutCell& At(int column, int row) { return mCells[size_t(column + row * mWidth)]; }

    std::unique_ptr<LevelLayout> Clone() const;
    // Turns a square layout (the width is the side) a quarter clockwise: afterwards (x, y)
    // holds what was at (y, side - 1 - x).
    void Rotate90();

    bool operator==(const LevelLayout&) const = default;

private:
    int mWidth = 0;
    int mHeight = 0;
    std::vector<LevelLayoutCell> mCells;
};

// Cells whose cell flags have the breakable bit.
int CountBreakableCells(const LevelLayout& layout);
// Cells whose brick has a chain (once or twice, counted once).
int CountChainedBricks(const LevelLayout& layout);
int CountBoxedBricks(const LevelLayout& layout);

// Byte size of a stored layout: two 32-bit sizes, then ten bytes per cell.
constexpr int kStoredLayoutHeaderBytes = 8;
constexpr int kStoredLayoutCellBytes = 10;

// Writes the stored form (little-endian: width, height, then per cell in row-major order
// type, cell flags, brick code, brick flags). False when either is absent.
bool SaveLayout(const LevelLayout* layout, Zorva::Buffer* buffer);
// Reads a stored layout from the buffer's read position. False, with *layout cleared,
// for an absent or empty buffer, a size not above 0, or fewer bytes left than the sizes
// ask for (checked before anything is allocated).
bool LoadLayout(Zorva::Buffer* buffer, std::unique_ptr<LevelLayout>* layout);
