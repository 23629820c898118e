/*
 * Holds a board as a flat row-major vector of cells with bounds-checked access, copying, quarter
 * turns, cell counts and a binary stored form. SaveLayout and LoadLayout must agree on field
 * order, which is type, cell flags, brick code, brick flags, not the struct's order. LoadLayout
 * checks the remaining bytes against the sizes it read before allocating.
 */
#include "game/board/LevelLayout.h"

#include "game/board/BrickFlags.h"
#include "game/board/CellFlags.h"

#include "framework/files/Buffer.h"

namespace {
// Whole bytes after the buffer's read position.
int64_t BytesLeft(const Zorva::Buffer& buffer)
{
    // The read position is in bits and is rounded up to whole bytes: size 20 with 9 bits read
    // counts 2 bytes used and 18 left.
    int64_t left = int64_t(buffer.GetSize()) - (int64_t(buffer.GetReadBitPos()) + 7) / 8;
    return left > 0 ? left : 0;
}
} // namespace

LevelLayout::LevelLayout(int width, int height)
    : mWidth(width > 0 ? width : 0), mHeight(height > 0 ? height : 0),
      mCells(size_t(mWidth) * size_t(mHeight))
{
}

bool LevelLayout::Contains(int column, int row) const
{
    return column >= 0 && row >= 0 && column < mWidth && row < mHeight;
}

bool LevelLayout::SetCell(int column, int row, uint8_t brickCode, uint8_t cellType, uint32_t brickFlags,
                          uint32_t cellFlags)
{
    if (!Contains(column, row))
        return false;
    At(column, row) = LevelLayoutCell{brickCode, cellType, brickFlags, cellFlags};
    return true;
}

bool LevelLayout::GetCell(int column, int row, uint8_t* brickCode, uint8_t* cellType, uint32_t* brickFlags,
                          uint32_t* cellFlags) const
{
    if (!Contains(column, row))
        return false;
    const LevelLayoutCell& cell = At(column, row);
    if (brickCode)
        *brickCode = cell.mBrickCode;
    if (cellType)
        *cellType = cell.mCellType;
    if (brickFlags)
        *brickFlags = cell.mBrickFlags;
    if (cellFlags)
        *cellFlags = cell.mCellFlags;
    return true;
}

std::unique_ptr<LevelLayout> LevelLayout::Clone() const
{
    // The copy constructor copies the cell vector, so the clone shares no cells with the original.
    return std::make_unique<LevelLayout>(*this);
}

void LevelLayout::Rotate90()
{
    int side = mWidth;
    // Only the first side * side cells are turned; extra rows of a taller layout keep their
    // contents, and a wider layout is left unchanged.
    if (side <= 0 || mHeight < side)
        return;
    std::vector<LevelLayoutCell> turned = mCells;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            turned[size_t(x + y * side)] = mCells[size_t(y + (side - 1 - x) * side)];
    mCells = std::move(turned);
}

namespace {
template <typename Test>
int CountCells(const LevelLayout& layout, Test test)
{
    int count = 0;
    for (int row = 0; row < layout.GetHeight(); ++row)
        for (int column = 0; column < layout.GetWidth(); ++column)
            if (test(layout.At(column, row)))
                ++count;
    return count;
}
} // namespace

int CountBreakableCells(const LevelLayout& layout)
{
    return CountCells(layout, [](const LevelLayoutCell& cell) { return (cell.mCellFlags & kCellBreakable) != 0; });
}

int CountChainedBricks(const LevelLayout& layout)
{
    return CountCells(layout, [](const LevelLayoutCell& cell) {
        return (cell.mBrickFlags & (kBrickChained | kBrickDoubleChained)) != 0;
    });
}

int CountBoxedBricks(const LevelLayout& layout)
{
    return CountCells(layout, [](const LevelLayoutCell& cell) { return (cell.mBrickFlags & kBrickBoxed) != 0; });
}

bool SaveLayout(const LevelLayout* layout, Zorva::Buffer* buffer)
{
    if (!layout || !buffer)
        return false;
    buffer->WriteInt32(layout->GetWidth());
    buffer->WriteInt32(layout->GetHeight());
    for (int row = 0; row < layout->GetHeight(); ++row) {
        for (int column = 0; column < layout->GetWidth(); ++column) {
            const LevelLayoutCell& cell = layout->At(column, row);
            buffer->WriteByte(cell.mCellType);
            buffer->WriteInt32(int32_t(cell.mCellFlags));
            buffer->WriteByte(cell.mBrickCode);
            buffer->WriteInt32(int32_t(cell.mBrickFlags));
        }
    }
    return true;
}

bool LoadLayout(Zorva::Buffer* buffer, std::unique_ptr<LevelLayout>* layout)
{
    if (!layout)
        return false;
    layout->reset();
    // The buffer must hold at least the two 32-bit sizes after its read position.
    if (!buffer || buffer->GetSize() == 0 || BytesLeft(*buffer) < kStoredLayoutHeaderBytes)
        return false;
    int32_t width = buffer->ReadInt32();
    int32_t height = buffer->ReadInt32();
    if (width <= 0 || height <= 0)
        return false;
    // The cells must all be there before the layout is made.
    int64_t cellsLeft = BytesLeft(*buffer) / kStoredLayoutCellBytes;
    // Compares by division, so width * height is never computed and cannot overflow. Example: 100
    // bytes left are 10 cells; width 3 and height 4 fail, since 4 > 10 / 3 = 3.
    if (width > cellsLeft || height > cellsLeft / width)
        return false;
    auto result = std::make_unique<LevelLayout>(width, height);
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            LevelLayoutCell& cell = result->At(column, row);
            cell.mCellType = buffer->ReadByte();
            cell.mCellFlags = uint32_t(buffer->ReadInt32());
            cell.mBrickCode = buffer->ReadByte();
            cell.mBrickFlags = uint32_t(buffer->ReadInt32());
        }
    }
    *layout = std::move(result);
    return true;
}
