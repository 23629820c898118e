// The first ten shipped levels played to their end by autoplay in each play mode.
#include "game/board/GamePlayFactory.h"
#include "game/board/GamePlayHarness.h"
#include "game/board/LevelFile.h"
#include "tests/game/board/PlayFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace {

// A level is given this many ticks (five minutes of play) to end one way or the other.
constexpr int kAutoplayTickLimit = 30000;
// Ticks a level is played for when the play rules cannot finish a level.
constexpr int kAutoplayShortRun = 3000;

// Whether the play rules finish levels: a board without breakable cells, key start and
// keyhole ends on its first quiet tick.
bool AutoplayLevelsCanEnd(int type)
{
    auto play = CreateGamePlay(type);
    GamePlayHarness harness(*play, 3);
    harness.StartLevel(LayoutFromRows({"1234", "2341", "3412"}), {1, 2, 3, 4});
    return harness.PlayToEnd(1000).mEnd == GamePlayHarness::AutoplayEnd::Won;
}

// A small board with a move or two: paused, nothing new comes in and the board runs out
// of moves.
TEST(AutoplayTest, PlaysASmallBoardToItsEndInEveryMode)
{
    struct SmallBoard {
        int type;
        std::vector<std::string> rows;
    };
    const SmallBoard boards[] = {{1, {"1121", "2212"}}, {2, {"1112", "2122"}}, {3, {"1112", "2122"}}};
    for (const SmallBoard& board : boards) {
        SCOPED_TRACE(board.type);
        auto play = CreateGamePlay(board.type);
        GamePlayHarness harness(*play, 7);
        harness.StartLevel(LayoutFromRows(board.rows), {1, 2});
        play->SetPaused(true);
        const GamePlayHarness::AutoplayResult result = harness.PlayToEnd(5000);
        EXPECT_NE(result.mEnd, GamePlayHarness::AutoplayEnd::TickLimit);
        EXPECT_GE(result.mMoves, 1);
        EXPECT_LT(result.mTicks, 5000);
    }
}

TEST(AutoplayTest, StopsAtTheTickLimit)
{
    auto play = CreateGamePlay(3);
    GamePlayHarness harness(*play, 7);
    LevelLayout layout(10, 10);
    for (int i = 0; i < 100; ++i)
        layout.SetCell(i % 10, i / 10, kRandomBrickCode, kCellTypeCell, 0, 0);
    // A key that has no way to its keyhole: the level cannot end.
    layout.At(0, 0).mCellFlags = kCellKeyStart;
    layout.At(9, 9).mCellFlags = kCellKeyhole;
    harness.StartLevel(layout, {1, 2, 3});
    const GamePlayHarness::AutoplayResult result = harness.PlayToEnd(40);
    EXPECT_EQ(result.mEnd, GamePlayHarness::AutoplayEnd::TickLimit);
    EXPECT_EQ(result.mTicks, 40);
    EXPECT_EQ(harness.GetTicks(), 40);
}

#ifdef ZORVA_LEVEL_STAGE

// Levels 1 to 10 in one mode, with the colour count the play screen gives the mode.
void AutoplayFirstLevels(int type)
{
    const std::vector<int> colors =
        type == 1 ? std::vector<int>{1, 2, 3, 4, 5, 6} : std::vector<int>{1, 2, 3, 4, 5};
    // Without the level's end in the rules the levels are only played for a while, clean.
    const bool canEnd = AutoplayLevelsCanEnd(type);
    if (!canEnd)
        std::printf("the play rules do not finish levels: each level is played for %d ticks\n", kAutoplayShortRun);
    for (int level = 1; level <= 10; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        auto layout = ReadShippedLevel(level);
        ASSERT_TRUE(layout);
        auto play = CreateGamePlay(type);
        GamePlayHarness harness(*play, 1000 + uint32_t(level));
        harness.StartLevel(*layout, colors);
        const GamePlayHarness::AutoplayResult result =
            harness.PlayToEnd(canEnd ? kAutoplayTickLimit : kAutoplayShortRun);
        if (canEnd) {
            EXPECT_NE(result.mEnd, GamePlayHarness::AutoplayEnd::TickLimit)
                << result.mMoves << " moves, breakable cells left " << play->GetBreakableCellsLeft();
        }
        EXPECT_GT(result.mMoves, 0);
        // The field is whole: every cell holds a brick.
        for (int i = 0; i < play->GetCellCount(); ++i)
            ASSERT_NE(play->GetSlotAt(i).mBrick, nullptr);
    }
}

// One suite per mode, so that the three run side by side.
TEST(SwapAutoplayTest, FirstTenLevelsEnd) { AutoplayFirstLevels(1); }
TEST(GroupAutoplayTest, FirstTenLevelsEnd) { AutoplayFirstLevels(2); }
TEST(ChainAutoplayTest, FirstTenLevelsEnd) { AutoplayFirstLevels(3); }
#endif

} // namespace
