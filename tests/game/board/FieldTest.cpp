/*
 * Checks FieldBase through a TestField whose brick factories return plain BrickBase objects
 * carrying only an id. The cases cover the 10 by 10 grid of slots, the text dump and its numbered
 * dump files, moving, swapping and holding slots, quarter turns, cell modes, and brick flags and
 * kinds. Bricks and cells are reached by (column, row) or by slot index, and slot indices travel
 * with their slots when the board turns.
 */
#include "game/board/CellItem.h"
#include "game/board/FieldBase.h"
#include "game/board/Grid.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// A field whose bricks are plain bricks carrying their id.
class TestField : public FieldBase {
public:
    // Each call returns a new brick; the field takes it. The random factory always gives the id
    // held in nextRandom.
    BrickBase* CreateBrick(int id) override { return new BrickBase(id); }
    BrickBase* CreateRandomBrick() override { return new BrickBase(nextRandom); }
    // The id every random brick gets; the dump below shows it as the 4 at (9, 9).
    int nextRandom = 4;
};

TEST(FieldTest, NewFieldIsEmptyAndIdle)
{
    TestField field;
    EXPECT_EQ(field.GetCellCount(), 100);
    for (int index = 0; index < field.GetCellCount(); ++index) {
        // Before anything is placed, every slot's index equals its position, and it holds a brick
        // of id 0 on a cell of type 0.
        FieldSlot slot = field.GetSlotAt(index);
        EXPECT_EQ(slot.mIndex, index);
        EXPECT_EQ(slot.mBrick->GetId(), 0);
        EXPECT_EQ(slot.mCell->GetType(), 0);
    }
    EXPECT_FALSE(field.IsBusy());
}

TEST(FieldTest, DumpOfAFixtureLevel)
{
    TestField field;
    // Builds three set cells: (0, 0) breakable on the way with brick 3, (1, 0) a keyhole on the
    // way with brick 19, and (9, 9) with a random brick.
    field.ReplaceCell(0, 0, kCellTypeCell);
    field.GetCell(0, 0)->SetFlags(kCellBreakable | kCellKeyWay);
    field.PlaceNewBrick(3, 0, 0);
    field.ReplaceCell(1, 0, kCellTypeCell);
    field.GetCell(1, 0)->SetFlags(kCellKeyhole | kCellKeyWay);
    field.PlaceNewBrick(19, 1, 0);
    field.ReplaceCell(9, 9, kCellTypeCell);
    field.PlaceRandomBrick(9, 9);
    // Each dump row shows the ten brick ids on the left and, after eleven spaces, a second
    // ten-column grid of per-cell values. Empty slots print as blanks on the left and as 0 on the
    // right only where a cell was set.
    std::string empty = "   |   |   |   |   |   |   |   |   |   |";
    std::string expected = "fixture\n";
    expected += " 3 |19 |   |   |   |   |   |   |   |   |           " + std::string(" 9 | 5 |   |   |   |   |   |   |   |   |\n");
    for (int row = 1; row < 9; ++row)
        expected += empty + "           " + empty + "\n";
    expected += "   |   |   |   |   |   |   |   |   | 4 |           " + std::string("   |   |   |   |   |   |   |   |   | 0 |\n");
    EXPECT_EQ(field.FormatDump("fixture"), expected);

    // DumpToFile writes under folder + "_fieldump/", naming files field plus a four-digit number.
    // The first dump in an empty folder is field0001.
    TestSupport::TempDir dir;
    std::string folder = dir.Path() + "/";
    ASSERT_TRUE(field.DumpToFile("fixture", folder));
    EXPECT_EQ(dir.ReadFile("_fieldump/field0001.dump"), expected);
    dir.WriteFile("_fieldump/field0009.dump", "x");
    dir.WriteFile("_fieldump/field12.dump", "x");
    dir.WriteFile("_fieldump/notes.txt", "x");
    // The next number is one past the highest four-digit name (field0009 gives 10). field12.dump
    // and notes.txt do not count.
    EXPECT_EQ(NextFieldDumpNumber(folder + "_fieldump"), 10);
    // With an empty title the dump starts with a bare newline, followed at once by row 0.
    ASSERT_TRUE(field.DumpToFile("", folder));
    EXPECT_EQ(dir.ReadFile("_fieldump/field0010.dump").substr(0, 4), "\n 3 ");
}

TEST(FieldTest, MovesSwapsAndHolds)
{
    TestField field;
    field.PlaceNewBrick(5, 2, 2);
    // Moving a brick onto its own cell keeps it. A real move leaves id 0 behind at the source.
    field.MoveBrick(2, 2, 2, 2);
    EXPECT_EQ(field.GetBrickId(2, 2), 5);
    field.MoveBrick(2, 2, 2, 3);
    EXPECT_EQ(field.GetBrickId(2, 2), 0);
    EXPECT_EQ(field.GetBrickId(2, 3), 5);
    field.PlaceNewBrick(7, 0, 0);
    field.SwapBricks(0, 0, 2, 3);
    EXPECT_EQ(field.GetBrickId(0, 0), 5);
    EXPECT_EQ(field.GetBrickId(2, 3), 7);

    // The hold counter is in hundredths of a second: -0.5 makes it -50, and adding 0.25 brings it
    // to -25. The field counts as busy only once a counter is positive.
    field.AddHold(1, 1, -0.5f);
    EXPECT_FALSE(field.IsBusy());
    field.AddHold(1, 1, 0.25f);
    EXPECT_EQ(field.GetSlot(1, 1).mHoldCounter, 25 - 50);
    EXPECT_FALSE(field.IsBusy());
    // 0.02 s gives a counter of 2. The field stays busy after two StepAll calls and goes idle only
    // after the third.
    field.AddHold(4, 4, 0.02f);
    EXPECT_EQ(field.GetSlot(4, 4).mHoldCounter, 2);
    EXPECT_TRUE(field.IsBusy());
    field.StepAll();
    field.StepAll();
    EXPECT_TRUE(field.IsBusy());
    field.StepAll();
    EXPECT_FALSE(field.IsBusy());
    // HoldSlot sets the counter to 25, as an absolute value rather than an added one.
    field.HoldSlot(3, 3);
    EXPECT_EQ(field.GetSlot(3, 3).mHoldCounter, 25);
}

TEST(FieldTest, QuarterTurnMovesWholeSlotsAndFourTurnsRestore)
{
    TestField field;
    field.PlaceNewBrick(6, 0, 0);
    field.ReplaceCell(0, 0, kCellTypeCell);
    field.HoldSlot(0, 0);
    // One quarter turn carries the whole slot (brick, cell, original index and hold counter) from
    // the top-left corner (0, 0) to the top-right (9, 0).
    field.Rotate90();
    EXPECT_EQ(field.GetBrickId(9, 0), 6);
    EXPECT_EQ(field.GetCellType(9, 0), kCellTypeCell);
    EXPECT_EQ(field.GetSlot(9, 0).mIndex, 0);
    EXPECT_EQ(field.GetSlot(9, 0).mHoldCounter, 25);
    // The brick is placed at its new cell.
    float x = 0;
    field.GetBrick(9, 0)->GetBoardPos(&x, nullptr);
    // With 45-pixel cells, the brick's x is the new cell's centre (9 * 45 + 22) minus half the
    // brick image width.
    EXPECT_EQ(int(x), 9 * 45 + 22 - GetBrickImageWidth() / 2);
    // Three more turns make four, which brings the brick back and leaves every index back at its
    // own position.
    for (int i = 0; i < 3; ++i)
        field.Rotate90();
    EXPECT_EQ(field.GetBrickId(0, 0), 6);
    for (int index = 0; index < field.GetCellCount(); ++index)
        EXPECT_EQ(field.GetSlotAt(index).mIndex, index);
}

TEST(FieldTest, CellsAndTheirModes)
{
    // Type 2 makes a plain cell of type 0, not a CellItem. Type 1 makes a CellItem that keeps its
    // type and column.
    EXPECT_EQ(CreateCell(2, 0, 0)->GetType(), 0);
    EXPECT_EQ(dynamic_cast<CellItem*>(CreateCell(2, 0, 0).get()), nullptr);
    auto made = CreateCell(1, 3, 4);
    auto* cell = dynamic_cast<CellItem*>(made.get());
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->GetType(), 1);
    EXPECT_EQ(cell->GetColumn(), 3);

    // The way pulse starts after value * 100 ticks and lasts 50.
    cell->SetStateValue(4, 0.5f);
    cell->Update(49);
    EXPECT_TRUE(cell->IsWayGlowOn());
    cell->Update(1);
    EXPECT_FLOAT_EQ(cell->GetWayGlowPhase(), 1.0f);
    cell->Update(49);
    EXPECT_TRUE(cell->IsWayGlowOn());
    cell->Update(1.5f);
    EXPECT_FALSE(cell->IsWayGlowOn());

    // Fading in while at rest at 1 changes nothing; fading out runs 25 ticks.
    cell->EnterMode(1);
    EXPECT_FALSE(cell->GetFade().IsMoving());
    // Mode 2 fades out from 1 to 0 over 25 ticks. It is still moving after 24 ticks and rests at
    // exactly 0 by 26.
    cell->EnterMode(2);
    EXPECT_TRUE(cell->GetFade().IsMoving());
    cell->Update(24);
    EXPECT_TRUE(cell->GetFade().IsMoving());
    cell->Update(2);
    EXPECT_EQ(cell->GetFade().mCurrent, 0.0f);
    // Mode 5 brings the highlight to full intensity within 50 ticks. Reset turns the highlight off
    // and puts the fade back at 1.
    cell->EnterMode(5);
    cell->Update(50);
    EXPECT_FLOAT_EQ(cell->GetHighlightIntensity(), 1.0f);
    cell->Reset();
    EXPECT_FALSE(cell->IsHighlightOn());
    EXPECT_FLOAT_EQ(cell->GetFade().mCurrent, 1.0f);

    CellBase flags(1);
    flags.SetFlags(kCellKeyWay | kCellBreakable);
    flags.ClearFlags(kCellBreakable);
    // HasFlags is true when any of the given bits is set: kCellKeyWay alone satisfies it, although
    // kCellKeyhole is clear.
    EXPECT_TRUE(flags.HasFlags(kCellKeyWay | kCellKeyhole));
    EXPECT_FALSE(flags.HasFlags(kCellBreakable));
}

TEST(FieldTest, BrickFlagsAndKinds)
{
    BrickBase brick(5);
    brick.SetFlags(kBrickDoubleChained);
    // Setting only kBrickDoubleChained satisfies HasFlags for the pair, because the test is
    // any-bit.
    EXPECT_TRUE(brick.HasFlags(kBrickChained | kBrickDoubleChained));
    // The toggle flips both bits, clearing double-chained and setting boxed.
    brick.ToggleFlags(kBrickDoubleChained | kBrickBoxed);
    EXPECT_EQ(brick.GetFlags(), kBrickBoxed);
    brick.ClearFlags(kBrickBoxed);
    EXPECT_EQ(brick.GetFlags(), 0u);
    struct Case {
        int id;
        int kind;
    };
    // Ids 1 to 10 are kind 1, 11 to 17 are kind 4 and 18 is kind 2. Everything at or below 0 and
    // from 19 up is kind 0.
    for (Case c : {Case{-1, 0}, Case{0, 0}, Case{1, 1}, Case{10, 1}, Case{11, 4}, Case{17, 4}, Case{18, 2},
                   Case{19, 0}, Case{20, 0}})
        EXPECT_EQ(GetBrickKind(c.id), c.kind) << c.id;
}

} // namespace
