/*
 * Tests for the stored form of LevelLayout, which SaveLayout writes into and LoadLayout reads from
 * a Zorva::Buffer. The form is a 32-bit width, a 32-bit height, and then 10 bytes per cell, all
 * little-endian. The tests also cover the layout's bounds checks on GetCell and SetCell, its
 * quarter turn with Rotate90, Clone, and the helper functions that count chained, boxed and
 * breakable cells.
 */
#include "game/board/BrickFlags.h"
#include "game/board/CellFlags.h"
#include "game/board/LevelLayout.h"

#include "framework/files/Buffer.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Fills every cell with distinct values in all four fields. The code wraps modulo 256, the cell
// type alternates between 0 and 1, and the brick flags keep the top bit set while shifting a
// pattern by the row. A round trip that mixed up fields, or dropped high bits, would then show as
// a mismatch.
LevelLayout MakeMixedLayout(int side)
{
    LevelLayout layout(side, side);
    for (int row = 0; row < side; ++row)
        for (int column = 0; column < side; ++column)
            layout.SetCell(column, row, uint8_t(column * 7 + row * 13), uint8_t((column + row) % 2),
                           uint32_t(0x80000001u ^ uint32_t(column << row)), uint32_t(row * 1000 + column));
    return layout;
}

TEST(LevelLayoutTest, StoredLayoutRoundTrip)
{
    LevelLayout layout = MakeMixedLayout(10);
    Zorva::Buffer buffer;
    ASSERT_TRUE(SaveLayout(&layout, &buffer));
    // 8 header bytes plus 10 bytes for each of the 100 cells.
    EXPECT_EQ(buffer.GetSize(), 1008);
    std::unique_ptr<LevelLayout> loaded;
    ASSERT_TRUE(LoadLayout(&buffer, &loaded));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(*loaded, layout);
}

TEST(LevelLayoutTest, StoredLayoutIsLittleEndianInFieldOrder)
{
    LevelLayout layout(1, 1);
    layout.SetCell(0, 0, 0xAB, 1, 0x01020304, 0x0A0B0C0D);
    Zorva::Buffer buffer;
    ASSERT_TRUE(SaveLayout(&layout, &buffer));
    // Traced: width 1, then height 1, then the cell type 1, then the cell flags 0x0A0B0C0D low
    // byte first, then the code 0xAB, then the brick flags 0x01020304 low byte first. The stored
    // order is therefore type, cell flags, code, brick flags, which differs from the argument
    // order of SetCell.
    const uint8_t expected[] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0x0D, 0x0C, 0x0B, 0x0A, 0xAB, 4, 3, 2, 1};
    ASSERT_EQ(buffer.GetSize(), int(sizeof expected));
    EXPECT_EQ(0, std::memcmp(buffer.GetData(), expected, sizeof expected));
}

TEST(LevelLayoutTest, LoadLayoutRefusesBadInput)
{
    // The output starts non-null so that the test can see each failure clear it.
    std::unique_ptr<LevelLayout> loaded = std::make_unique<LevelLayout>(1, 1);
    Zorva::Buffer empty;
    EXPECT_FALSE(LoadLayout(&empty, &loaded));
    EXPECT_FALSE(loaded);
    // A null buffer and a null output pointer are both refused rather than dereferenced.
    EXPECT_FALSE(LoadLayout(nullptr, &loaded));
    EXPECT_FALSE(LoadLayout(&empty, nullptr));

    struct Case {
        int32_t width;
        int32_t height;
        int cellBytes;
    };
    // The refused headers are: a zero or negative side; a correct 10 by 10 header (which needs
    // 1000 cell bytes) with only 500 or 999 of them; and sides so large that width times height
    // cannot be allocated or overflows, followed by just 10 bytes.
    const Case cases[] = {
        {0, 10, 0},           {10, -1, 1000},       {-5, -5, 250},
        {10, 10, 500},        // cut in the middle
        {10, 10, 999},        // one byte short
        {0x7FFFFFFF, 0x7FFFFFFF, 10}, // sizes whose product overflows 32 bits
        {65536, 65536, 10},
    };
    for (const Case& c : cases) {
        Zorva::Buffer buffer;
        buffer.WriteInt32(c.width);
        buffer.WriteInt32(c.height);
        for (int i = 0; i < c.cellBytes; ++i)
            buffer.WriteByte(uint8_t(i));
        loaded = std::make_unique<LevelLayout>(1, 1);
        EXPECT_FALSE(LoadLayout(&buffer, &loaded)) << c.width << "x" << c.height;
        EXPECT_FALSE(loaded);
    }
}

TEST(LevelLayoutTest, StoredLayoutCutAnywhereFailsCleanly)
{
    LevelLayout layout = MakeMixedLayout(10);
    Zorva::Buffer full;
    SaveLayout(&layout, &full);
    // Cuts at every seventh length from 0 to 1001; none of them is the full 1008 bytes, so each
    // cut must fail and leave no layout.
    for (int size = 0; size < full.GetSize(); size += 7) {
        Zorva::Buffer cut;
        cut.SetData(full.GetData(), size);
        std::unique_ptr<LevelLayout> loaded;
        EXPECT_FALSE(LoadLayout(&cut, &loaded)) << size;
        EXPECT_FALSE(loaded);
    }
}

TEST(LevelLayoutTest, GetAndSetOutsideFail)
{
    LevelLayout layout(3, 2);
    // On a 3 by 2 layout, the valid columns are 0 to 2 and the valid rows are 0 to 1, so column 3,
    // row 2 and column -1 are each outside.
    EXPECT_FALSE(layout.SetCell(3, 0, 1, 1, 0, 0));
    EXPECT_FALSE(layout.SetCell(0, 2, 1, 1, 0, 0));
    EXPECT_FALSE(layout.SetCell(-1, 0, 1, 1, 0, 0));
    // Out-of-range reads fail before touching the output pointers, so passing null for all of them
    // is allowed here.
    EXPECT_FALSE(layout.GetCell(0, -1, nullptr, nullptr, nullptr, nullptr));
    ASSERT_TRUE(layout.SetCell(2, 1, 9, 1, 8, 4));
    uint8_t code = 0;
    uint32_t cellFlags = 0;
    // Null output pointers select which fields to read. Here only the code and the cell flags are
    // fetched.
    ASSERT_TRUE(layout.GetCell(2, 1, &code, nullptr, nullptr, &cellFlags));
    EXPECT_EQ(code, 9);
    EXPECT_EQ(cellFlags, 4u);
}

TEST(LevelLayoutTest, QuarterTurnsAndCounts)
{
    LevelLayout layout = MakeMixedLayout(4);
    LevelLayout turned = layout;
    // One quarter turn moves cell (column, row) of a side-4 board to (3 - row, column). For
    // example, (0, 0) goes to (3, 0), and (3, 0) goes to (3, 3).
    turned.Rotate90();
    // The top-left corner goes to the top-right corner.
    EXPECT_EQ(turned.At(3, 0), layout.At(0, 0));
    EXPECT_EQ(turned.At(3, 3), layout.At(3, 0));
    for (int i = 0; i < 3; ++i)
        turned.Rotate90();
    EXPECT_EQ(turned, layout);
    EXPECT_EQ(*layout.Clone(), layout);

    LevelLayout counted(3, 1);
    counted.SetCell(0, 0, 1, 1, kBrickChained | kBrickDoubleChained, kCellBreakable);
    counted.SetCell(1, 0, 1, 1, kBrickDoubleChained | kBrickBoxed, kCellBreakable | kCellKeyWay);
    counted.SetCell(2, 0, 1, 1, kBrickBoxed, kCellKeyWay);
    // Cell 0 has both chain flags and cell 1 only the double one; both count as chained. Cells 1
    // and 2 are boxed. Cells 0 and 1 are breakable.
    EXPECT_EQ(CountChainedBricks(counted), 2);
    EXPECT_EQ(CountBoxedBricks(counted), 2);
    EXPECT_EQ(CountBreakableCells(counted), 2);
}

} // namespace
