// Legal and illegal moves of the three play modes on small boards: what each gesture
// removes, whether it counts as a move, the match it reports for scoring and whether it
// counts as a wrong move.
#include "game/board/GamePlayChain.h"
#include "game/board/GamePlayGroup.h"
#include "game/board/GamePlayHarness.h"
#include "game/board/GamePlaySwap.h"
#include "tests/game/board/PlayFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// A mode that notes the moves and matches it reports to the scoring.
template <typename Play>
class MoveRecordingPlay : public Play {
public:
    int moves = 0;
    std::vector<std::string> matches; // "column,row size"

    void OnMoveMade() override
    {
        ++moves;
        Play::OnMoveMade();
    }
    void OnBigMatch(int column, int row, int size) override
    {
        matches.push_back(std::to_string(column) + "," + std::to_string(row) + " " + std::to_string(size));
        Play::OnBigMatch(column, row, size);
    }
};

using Gesture = std::function<void(GamePlayHarness&)>;

struct MoveCase {
    const char* name;
    std::vector<std::string> board;
    Gesture gesture;
    std::vector<std::string> after; // the board once the move has been played
    int moves;
    std::vector<std::string> matches;
    int wrongMoves; // hits of the wrong-move combo key
};

// Press, drag through the cells and release, with the left button held.
Gesture DragPath(std::vector<std::pair<int, int>> cells)
{
    return [cells](GamePlayHarness& h) {
        h.SetLeftButton(true);
        h.Press(cells[0].first, cells[0].second);
        for (size_t i = 1; i < cells.size(); ++i)
            h.Drag(cells[i - 1].first, cells[i - 1].second, cells[i].first, cells[i].second);
        h.SetLeftButton(false);
        h.Release();
    };
}

Gesture Clicks(std::vector<std::pair<int, int>> cells, int button = 0)
{
    return [cells, button](GamePlayHarness& h) {
        for (const auto& [column, row] : cells) {
            h.Press(column, row, button);
            h.Release();
        }
    };
}

// Hovers the cell, then clicks it.
Gesture PointAndClick(int column, int row, int button = 0)
{
    return [column, row, button](GamePlayHarness& h) {
        h.Hover(column, row);
        h.Press(column, row, button);
        h.Release();
    };
}

template <typename Play>
void RunMoveTable(const std::vector<MoveCase>& cases, int settleTicks)
{
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.name);
        MoveRecordingPlay<Play> play;
        GamePlayHarness harness(play, 5);
        play.SetLevelColors({1, 2, 3, 4});
        play.ApplyLayout(LayoutFromRows(c.board));
        // No new bricks from the top: the gaps of the move stay to be seen.
        play.SetPaused(true);
        harness.Run(2);
        c.gesture(harness);
        harness.Run(settleTicks);
        const int width = int(c.board[0].size());
        EXPECT_EQ(BoardRows(play, width, int(c.board.size())), c.after);
        EXPECT_EQ(play.moves, c.moves);
        EXPECT_EQ(play.matches, c.matches);
        EXPECT_EQ(play.GetComboManager()->GetCount(GamePlayBase::kWrongMoveKey), c.wrongMoves);
        EXPECT_FALSE(play.HasSelection());
    }
}

TEST(ChainMoveTableTest, PathsThatExplodeAndPathsThatDoNot)
{
    const std::vector<MoveCase> cases = {
        {"drag of three", {"1112", "2223"}, DragPath({{0, 0}, {1, 0}, {2, 0}}), {"___2", "2223"}, 1, {"2,0 3"}, 0},
        {"drag around a corner", {"1122", "2133"}, DragPath({{0, 0}, {1, 0}, {1, 1}}), {"__22", "2_33"}, 1,
         {"1,1 3"}, 0},
        {"drag of five through both rows", {"1111", "2211"}, DragPath({{0, 0}, {1, 0}, {2, 0}, {2, 1}, {3, 1}}),
         {"___1", "22__"}, 1, {"3,1 5"}, 0},
        {"drag of two", {"1123"}, DragPath({{0, 0}, {1, 0}}), {"1123"}, 0, {}, 0},
        {"drag onto another colour stops the path", {"1213"}, DragPath({{0, 0}, {1, 0}, {2, 0}}), {"1213"}, 0, {}, 0},
        {"clicked path grows by hovering and ends on its last brick",
         {"1112"},
         [](GamePlayHarness& h) {
             h.Press(0, 0);
             h.Hover(1, 0);
             h.Hover(2, 0);
             h.Press(2, 0);
         },
         {"___2"},
         1,
         {"2,0 3"},
         0},
        {"click on an earlier brick restarts the path",
         {"1112"},
         [](GamePlayHarness& h) {
             h.Press(0, 0);
             h.Hover(1, 0);
             h.Hover(2, 0);
             h.Press(0, 0); // the path is (0, 0) only now
             h.Hover(1, 0);
             h.Press(1, 0); // the last brick of a path of two: nothing to explode
         },
         {"1112"},
         0,
         {},
         0},
        {"right click drops the path",
         {"1112"},
         [](GamePlayHarness& h) {
             h.Press(0, 0);
             h.Hover(1, 0);
             h.Hover(2, 0);
             h.Press(2, 0, 1);
         },
         {"1112"},
         0,
         {},
         0},
        {"boxed brick cannot start a path", {"B112"}, DragPath({{0, 0}, {1, 0}, {2, 0}}), {"1112"}, 0, {}, 0},
        {"chained bricks only lose their chains", {"CCC2"}, DragPath({{0, 0}, {1, 0}, {2, 0}}), {"1112"}, 0, {}, 0},
        {"a chained brick on a path stays", {"1C12"}, DragPath({{0, 0}, {1, 0}, {2, 0}}), {"_1_2"}, 1, {"2,0 3"}, 0},
    };
    RunMoveTable<GamePlayChain>(cases, 0);
}

TEST(SwapMoveTableTest, SwapsThatMakeLinesAndSwapsThatBounce)
{
    const std::vector<MoveCase> cases = {
        {"click two neighbours into a row", {"1121", "3434"}, Clicks({{2, 0}, {3, 0}}), {"___2", "3434"}, 1,
         {"2,0 3"}, 0},
        {"drag onto the neighbour",
         {"1121", "3434"},
         [](GamePlayHarness& h) {
             h.Press(2, 0);
             h.Drag(2, 0, 3, 0);
             h.Release();
         },
         {"___2", "3434"},
         1,
         {"2,0 3"},
         0},
        {"swap into a column", {"2341", "2413", "4234"}, Clicks({{1, 2}, {0, 2}}), {"_341", "_413", "_434"}, 1,
         {"0,2 3"}, 0},
        {"two bricks of one colour bounce", {"1221", "3434"}, Clicks({{1, 0}, {2, 0}}), {"1221", "3434"}, 0, {}, 1},
        // The bricks above the exploded row fall into its gaps; five make a big match,
        // whose 3 x 3 blast around the swapped cell takes the bricks beside it too.
        {"swap makes an L of five", {"1423", "1432", "2114", "1343"}, Clicks({{0, 2}, {0, 3}}),
         {"___3", "__22", "_434", "__43"}, 1, {"0,2 5"}, 0},
        {"no line bounces back", {"1234", "3412"}, Clicks({{0, 0}, {1, 0}}), {"1234", "3412"}, 0, {}, 1},
        {"not neighbours: the selection moves", {"1121", "3434"}, Clicks({{0, 0}, {3, 0}, {3, 0}}),
         {"1121", "3434"}, 0, {}, 0},
        {"diagonal neighbours do not swap", {"1122", "3134"}, Clicks({{1, 1}, {2, 0}, {2, 0}}), {"1122", "3134"}, 0, {}, 0},
        {"a chained brick cannot be selected", {"C121", "3434"}, Clicks({{0, 0}}), {"1121", "3434"}, 0, {},
         0},
        {"a chained brick cannot be swapped into", {"2C211", "34343"}, Clicks({{2, 0}, {1, 0}}),
         {"21211", "34343"}, 0, {}, 0},
        {"a boxed brick cannot be selected", {"11B2", "3434"}, Clicks({{3, 0}, {2, 0}}), {"1112", "3434"}, 0, {}, 0},
        {"right click drops the selection",
         {"1121", "3434"},
         [](GamePlayHarness& h) {
             h.Press(2, 0);
             h.Press(3, 0, 1);
         },
         {"1121", "3434"},
         0,
         {},
         0},
    };
    // The swap settles, the line search runs every 20 ticks.
    RunMoveTable<GamePlaySwap>(cases, 80);
}

// A turn of the board asked for while a brick falls: the brick keeps falling, but the line
// it lands in waits for the turn to be done.
TEST(SwapTurnTest, LinesWaitForATurnWhileBricksKeepFalling)
{
    MoveRecordingPlay<GamePlaySwap> play;
    GamePlayHarness harness(play, 5);
    play.SetLevelColors({1, 2, 3, 4});
    play.ApplyLayout(LayoutFromRows({"1", "_", "1", "1", "3"}));
    play.SetPaused(true);
    play.SetRotation(0);
    harness.Run(100);
    EXPECT_EQ(BoardRows(play, 1, 5), (std::vector<std::string>{"_", "1", "1", "1", "3"}));
    play.RotateFieldTo(0);
    harness.Run(40);
    EXPECT_EQ(BoardRows(play, 1, 5), (std::vector<std::string>{"_", "_", "_", "_", "3"}));
    // A line no swap made: a cascade, no move and no match for the scoring.
    EXPECT_EQ(play.moves, 0);
    EXPECT_TRUE(play.matches.empty());
    EXPECT_EQ(play.GetComboManager()->GetCount(5), 1);
}

TEST(GroupMoveTableTest, GroupsOfThreeExplodeAndSmallerOnesAreWrongMoves)
{
    const std::vector<MoveCase> cases = {
        {"row of three", {"1112", "2323"}, PointAndClick(1, 0), {"___2", "2323"}, 1, {"1,0 3"}, 0},
        {"corner shape", {"1122", "1333"}, PointAndClick(0, 1), {"__22", "_333"}, 1, {"0,1 3"}, 0},
        {"right and middle buttons explode too", {"1112"}, PointAndClick(2, 0, 1), {"___2"}, 1, {"2,0 3"}, 0},
        {"group of six", {"1212", "2222"}, PointAndClick(3, 1), {"1_1_", "____"}, 1, {"3,1 6"}, 0},
        {"two bricks are a wrong move", {"1123"}, PointAndClick(0, 0), {"1123"}, 0, {}, 1},
        {"diagonals do not join", {"1213", "2131"}, PointAndClick(0, 0), {"1213", "2131"}, 0, {}, 1},
        {"a boxed brick splits the group", {"11B11"}, PointAndClick(0, 0), {"11111"}, 0, {}, 1},
        {"a chained brick loses its chain and stays", {"1C12"}, PointAndClick(0, 0), {"_1_2"}, 1, {"0,0 2"}, 0},
        {"only chained bricks is a wrong move", {"CCC2"}, PointAndClick(0, 0), {"1112"}, 0, {}, 1},
        {"a click without pointing first", {"1112"}, Clicks({{0, 0}}), {"1112"}, 0, {}, 1},
    };
    RunMoveTable<GamePlayGroup>(cases, 0);
}

} // namespace
