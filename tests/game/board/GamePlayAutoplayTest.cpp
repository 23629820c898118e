// Autoplay to a level's end: small boards, the turns a key way asks for, and every shipped
// level in every mode.
#include "game/board/GamePlayFactory.h"
#include "game/board/GamePlayHarness.h"
#include "game/board/LevelFile.h"
#include "game/board/LevelPilot.h"
#include "tests/game/board/PlayFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace {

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

// A key way that turns twice: the key starts on the left, falls down, must then run right
// along the bottom and up the right side to the keyhole, so the board has to be turned
// before each of the last two runs. Without the turns the key rests in the corner and
// the level never ends.
TEST(AutoplayTest, TurnsTheBoardToBringTheKeyHome)
{
    LevelLayout layout(10, 10);
    for (int i = 0; i < 100; ++i)
        layout.SetCell(i % 10, i / 10, kRandomBrickCode, kCellTypeCell, 0, 0);
    for (int row = 2; row <= 8; ++row)
        layout.At(1, row).mCellFlags = kCellKeyWay;
    for (int column = 1; column <= 8; ++column)
        layout.At(column, 8).mCellFlags = kCellKeyWay;
    for (int row = 3; row <= 8; ++row)
        layout.At(8, row).mCellFlags = kCellKeyWay;
    layout.At(1, 2).mCellFlags |= kCellKeyStart;
    layout.At(8, 3).mCellFlags |= kCellKeyhole;
    layout.At(4, 4).mCellFlags = kCellBreakable;
    for (int type = 1; type <= 3; ++type) {
        SCOPED_TRACE(type);
        auto play = CreateGamePlay(type);
        GamePlayHarness harness(*play, 11);
        harness.StartLevel(layout, {1, 2, 3, 4, 5});
        const GamePlayHarness::AutoplayResult result = harness.PlayToEnd(20000);
        EXPECT_EQ(result.mEnd, GamePlayHarness::AutoplayEnd::Won) << result.mMoves << " moves";
        EXPECT_GE(result.mTurns, 2);
    }
}

// The quarter turn that makes the key's next fall go down, for a key on a cross of ways
// whose one arm ends in the keyhole.
TEST(AutoplayTest, TurnsTowardTheArmWithTheKeyhole)
{
    struct Case {
        int holeColumn, holeRow;
        int quarters;
    };
    // Clockwise brings the right arm down, counter-clockwise the left one; the top needs
    // a half turn.
    const Case cases[] = {{5, 9, 0}, {9, 5, -1}, {1, 5, 1}, {5, 1, 2}};
    for (const Case& c : cases) {
        LevelLayout layout(10, 10);
        for (int i = 0; i < 100; ++i)
            layout.SetCell(i % 10, i / 10, kRandomBrickCode, kCellTypeCell, 0, 0);
        for (int i = 1; i <= 9; ++i) {
            layout.At(5, i).mCellFlags = kCellKeyWay;
            layout.At(i, 5).mCellFlags = kCellKeyWay;
        }
        layout.At(5, 5).mCellFlags |= kCellKeyStart;
        layout.At(5, 5).mBrickCode = kBrickKey;
        layout.At(c.holeColumn, c.holeRow).mCellFlags |= kCellKeyhole;
        auto play = CreateGamePlay(2);
        GamePlayHarness harness(*play, 5);
        harness.StartLevel(layout, {1, 2, 3, 4, 5});
        EXPECT_EQ(LevelPilot(*play).QuartersTowardKeyhole(), c.quarters) << c.holeColumn << "," << c.holeRow;
    }
}

#ifdef ZORVA_LEVEL_STAGE

// Seven and a half minutes of play at most for a level, about twice what the slowest level
// takes the autoplay in any mode.
constexpr int kLevelTickLimit = 45000;

// The shipped levels from first to last in one mode, with the colour count the play screen
// deals the mode. Each level must be won: running out of moves or time fails. Under the
// sanitizers, which run many times slower, each level is played in one mode only, the
// modes taking turns from level to level. AUTOPLAY_REPORT=1 prints what each level took,
// for tuning levels.
void PlayShippedLevels(int type, int first, int last)
{
    const std::vector<int> colors =
        type == 1 ? std::vector<int>{1, 2, 3, 4, 5, 6} : std::vector<int>{1, 2, 3, 4, 5};
    for (int level = first; level <= last; ++level) {
#if defined(__SANITIZE_ADDRESS__)
        if (level % 3 != type % 3)
            continue;
#endif
        SCOPED_TRACE("level " + std::to_string(level));
        auto layout = ReadShippedLevel(level);
        ASSERT_TRUE(layout);
        auto play = CreateGamePlay(type);
        GamePlayHarness harness(*play, 4700 + uint32_t(level * 3 + type));
        harness.StartLevel(*layout, colors);
        const GamePlayHarness::AutoplayResult result = harness.PlayToEnd(kLevelTickLimit);
        EXPECT_EQ(result.mEnd, GamePlayHarness::AutoplayEnd::Won)
            << result.mMoves << " moves, " << result.mTurns << " turns, breakable cells left "
            << play->GetBreakableCellsLeft() << "\n"
            << play->FormatDump("the board at the end");
        if (std::getenv("AUTOPLAY_REPORT"))
            std::printf("mode %d level %2d: %5d ticks %3d moves %2d turns %2d bonuses %5d ticks with the key\n", type,
                        level, result.mTicks, result.mMoves, result.mTurns, result.mBonuses, result.mKeyTicks);
    }
}

// One suite per mode and half of the road, so that they run side by side.
TEST(SwapLevelsTest, FirstHalfIsWon) { PlayShippedLevels(1, 1, 25); }
TEST(SwapLevelsTest2, SecondHalfIsWon) { PlayShippedLevels(1, 26, 50); }
TEST(GroupLevelsTest, FirstHalfIsWon) { PlayShippedLevels(2, 1, 25); }
TEST(GroupLevelsTest2, SecondHalfIsWon) { PlayShippedLevels(2, 26, 50); }
TEST(ChainLevelsTest, FirstHalfIsWon) { PlayShippedLevels(3, 1, 25); }
TEST(ChainLevelsTest2, SecondHalfIsWon) { PlayShippedLevels(3, 26, 50); }
#endif

} // namespace
