#include "tests/game/board/PlayFixture.h"

#include <gtest/gtest.h>

#include <set>

namespace {

class MovementTest : public ::testing::Test {
protected:
    void SetUp() override { SetRandomState(1234); }
    void Apply(const std::vector<std::string>& rows)
    {
        play.SetLevelColors({1, 2, 3});
        play.ApplyLayout(LayoutFromRows(rows));
    }
    void Remove(int column, int row) { play.ReplaceBrick(column, row, kBrickEmpty); }
    TestPlay play;
};

TEST_F(MovementTest, CellTestsAreFalseOffTheBoard)
{
    Apply({"1C", "B_"});
    for (auto [c, r] : {std::pair{-1, 0}, {0, -1}, {10, 0}, {0, 10}, {-5, 42}}) {
        EXPECT_FALSE(play.HasCell(c, r));
        EXPECT_FALSE(play.IsEmptyCell(c, r));
        EXPECT_FALSE(play.CanBrickMove(c, r));
        EXPECT_FALSE(play.IsBrickBusy(c, r));
        EXPECT_FALSE(play.IsPlayableBrick(c, r));
        EXPECT_FALSE(play.IsSpecialBrick(c, r));
        EXPECT_FALSE(play.FillFromAbove(c, r));
        EXPECT_FALSE(play.NeedsRefill(c, r));
    }
    EXPECT_TRUE(play.IsChained(1, 0));
    EXPECT_FALSE(play.CanBrickMove(1, 0));
    EXPECT_TRUE(play.IsPlayableBrick(1, 0));
    EXPECT_TRUE(play.IsBoxed(0, 1));
    EXPECT_TRUE(play.CanBrickMove(0, 1));
    EXPECT_FALSE(play.IsPlayableBrick(0, 1));
    EXPECT_TRUE(play.IsEmptyCell(1, 1));
}

TEST_F(MovementTest, BricksFallPastHolesAndChainedBricks)
{
    Apply({"2.", "3.", ".3", "C.", "_."});
    // Column 0: two bricks over a hole and a chained brick over a gap: the lower one falls
    // past both into the gap, the upper one follows one cell.
    play.SetPaused(true);
    play.Settle();
    EXPECT_EQ(BoardRows(play, 1, 5), (std::vector<std::string>{"_", "2", ".", "1", "3"}));
    EXPECT_TRUE(play.IsChained(0, 3));
}

TEST_F(MovementTest, PausedBricksFallButNothingEnters)
{
    Apply({"1", "_", "_"});
    play.SetPaused(true);
    play.Settle();
    EXPECT_EQ(BoardRows(play, 1, 3), (std::vector<std::string>{"_", "_", "1"}));
    play.SetPaused(false);
    play.Settle();
    for (int row = 0; row < 3; ++row)
        EXPECT_NE(play.GetBrickId(0, row), kBrickEmpty);
}

TEST_F(MovementTest, KeyFallsOnlyOntoWayCellsAndNeverJumps)
{
    LevelLayout layout = LayoutFromRows({"KK", "1_", "__"});
    layout.At(0, 1).mCellFlags = kCellKeyWay;
    layout.At(0, 2).mCellFlags = kCellKeyWay;
    layout.At(1, 1).mCellFlags = 0; // the right key sits over a gap that is no way cell
    play.SetLevelColors({1});
    play.ApplyLayout(layout);
    play.ReplaceBrick(0, 1, kBrickEmpty);
    play.SetPaused(true);
    play.Settle();
    EXPECT_EQ(BoardRows(play, 2, 3), (std::vector<std::string>{"_K", "__", "K_"}));
}

TEST_F(MovementTest, HeldSlotStopsRefillOfItsColumn)
{
    Apply({"_", "_"});
    play.HoldSlot(0, 0);
    EXPECT_FALSE(play.StepGravity(true));
    EXPECT_EQ(play.GetBrickId(0, 1), kBrickEmpty);
    EXPECT_EQ(play.GetBrickId(0, 0), kBrickEmpty);
}

TEST_F(MovementTest, RefillPlacesOneBrickPerColumnPerTick)
{
    Apply({"__", "__", "__"});
    play.StepGravity(true);
    // The new brick enters at the top; it falls on later ticks.
    for (int column = 0; column < 2; ++column) {
        EXPECT_NE(play.GetBrickId(column, 0), kBrickEmpty);
        EXPECT_EQ(play.GetBrickId(column, 1), kBrickEmpty);
        EXPECT_EQ(play.GetBrickId(column, 2), kBrickEmpty);
    }
}

TEST_F(MovementTest, RefillColoursStayWithinTheLevelColours)
{
    LevelLayout layout(10, 10);
    for (int row = 0; row < 10; ++row)
        for (int column = 0; column < 10; ++column)
            layout.SetCell(column, row, 200, kCellTypeCell, 0, 0);
    play.SetLevelColors({3, 7, 9});
    play.ApplyLayout(layout);
    play.Settle();
    std::set<int> seen;
    for (int i = 0; i < play.GetCellCount(); ++i)
        seen.insert(play.GetSlotAt(i).mBrick->GetId());
    EXPECT_EQ(seen, (std::set<int>{3, 7, 9}));
}

TEST_F(MovementTest, RandomBrickWithOneOrNoColours)
{
    play.SetLevelColors({6});
    std::unique_ptr<BrickBase> one(play.CreateRandomBrick());
    EXPECT_EQ(one->GetId(), 6);
    play.SetLevelColors({});
    std::unique_ptr<BrickBase> none(play.CreateRandomBrick());
    EXPECT_EQ(none->GetId(), 1);
}

// After removals the bricks of a column settle at its bottom in the field model's own
// "down", whatever the board's turn; the fixture turns with the field.
TEST_F(MovementTest, ColumnSettlesInEveryRotation)
{
    for (int quarters = 0; quarters < 4; ++quarters) {
        SCOPED_TRACE(quarters);
        TestPlay turned;
        LevelLayout layout(10, 10);
        for (int row = 3; row < 7; ++row)
            for (int column = 3; column < 7; ++column)
                layout.SetCell(column, row, uint8_t(1 + (column + row) % 3), kCellTypeCell, 0, 0);
        turned.SetLevelColors({1, 2, 3});
        turned.ApplyLayout(layout);
        // The play screen announces the turn with the quarters the board had, then ends it.
        turned.SetRotation(0);
        turned.RotateFieldTo(quarters);
        EXPECT_EQ(turned.GetRotation(), quarters);
        auto before = turned.CaptureLayout();
        // Field quarters applied: (0 - q) mod 4 clockwise turns.
        LevelLayout expectedTurn = layout;
        for (int i = 0; i < (4 - quarters) % 4; ++i)
            expectedTurn.Rotate90();
        EXPECT_EQ(*before, expectedTurn);
        // Take out the middle two bricks of the column 4 of the model.
        turned.ReplaceBrick(4, 4, kBrickEmpty);
        turned.ReplaceBrick(4, 5, kBrickEmpty);
        turned.SetPaused(true);
        turned.Settle();
        EXPECT_EQ(turned.GetBrickId(4, 3), kBrickEmpty);
        EXPECT_EQ(turned.GetBrickId(4, 4), kBrickEmpty);
        EXPECT_EQ(turned.GetBrickId(4, 5), before->At(4, 3).mBrickCode);
        EXPECT_EQ(turned.GetBrickId(4, 6), before->At(4, 6).mBrickCode);
    }
}

// In every turn of the board, gaps refill from the model's top with the level's colours
// only, one brick per column per tick, until no cell is empty.
TEST_F(MovementTest, RefillInEveryRotationKeepsToTheLevelColours)
{
    for (int quarters = 0; quarters < 4; ++quarters) {
        SCOPED_TRACE(quarters);
        SetRandomState(uint32_t(40 + quarters));
        TestPlay turned;
        LevelLayout layout(10, 10);
        for (int row = 0; row < 10; ++row)
            for (int column = 0; column < 6; ++column)
                layout.SetCell(column, row, uint8_t(2 + (column + row) % 2 * 2), kCellTypeCell, 0, 0);
        turned.SetLevelColors({5, 6, 9});
        turned.ApplyLayout(layout);
        turned.SetRotation(0);
        turned.RotateFieldTo(quarters);
        for (int i = 0; i < turned.GetCellCount(); i += 3)
            if (turned.GetSlotAt(i).mCell->GetType() != kCellTypeNone)
                turned.ReplaceBrick(i % 10, i / 10, kBrickEmpty);
        auto before = turned.CaptureLayout();
        turned.Settle();
        int refilled = 0;
        for (int i = 0; i < turned.GetCellCount(); ++i) {
            const FieldSlot slot = turned.GetSlotAt(i);
            if (slot.mCell->GetType() == kCellTypeNone)
                continue;
            const int id = slot.mBrick->GetId();
            EXPECT_NE(id, kBrickEmpty);
            EXPECT_TRUE(id == 2 || id == 4 || id == 5 || id == 6 || id == 9) << id;
            refilled += id == 5 || id == 6 || id == 9;
        }
        // As many new bricks as gaps were made.
        int gaps = 0;
        for (int i = 0; i < 100; ++i)
            gaps += before->At(i % 10, i / 10).mCellType != kCellTypeNone && before->At(i % 10, i / 10).mBrickCode == 0;
        EXPECT_EQ(refilled, gaps);
        EXPECT_GT(gaps, 10);
    }
}

TEST(RotationTest, RotateFieldToAppliesTheDifferenceOfQuarters)
{
    struct Case {
        int from, to, steps;
    };
    for (Case c : {Case{0, 0, 0}, Case{0, 1, 3}, Case{1, 0, 1}, Case{2, -1, 3}, Case{-1, 3, 0}, Case{0, 6, 2}}) {
        SCOPED_TRACE(c.from * 100 + c.to);
        TestPlay a, b;
        LevelLayout layout(10, 10);
        layout.SetCell(0, 0, 1, kCellTypeCell, 0, 0);
        layout.SetCell(2, 0, 2, kCellTypeCell, 0, 0);
        a.ApplyLayout(layout);
        b.ApplyLayout(layout);
        a.RotateFieldTo(c.from);
        b.RotateFieldTo(c.from);
        a.SetRotation(c.from);
        EXPECT_TRUE(a.IsRotationPending());
        a.RotateFieldTo(c.to);
        EXPECT_FALSE(a.IsRotationPending());
        for (int i = 0; i < c.steps; ++i)
            b.Rotate90();
        EXPECT_EQ(*a.CaptureLayout(), *b.CaptureLayout()) << a.FormatDump("a") << b.FormatDump("b");
        EXPECT_EQ(a.GetRotation(), ((c.to % 4) + 4) % 4);
    }
}

} // namespace
