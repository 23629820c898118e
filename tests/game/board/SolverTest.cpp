/*
 * Checks the board solvers on small layouts built from text rows: each case is run once in chain
 * mode and once in swap mode and must give its expected move count, and further tests check the
 * labels a wildcard move gets, that a random hint is a legal move, and the idle-tick timing of
 * hints. A fixed random state before ReportRandomMove makes each hint pick repeatable.
 */
#include "tests/game/board/PlayFixture.h"

#include <gtest/gtest.h>

namespace {

// One board and what each solver mode must find on it; name is shown by SCOPED_TRACE so a failing
// case can be identified inside the loop.
struct SolverCase {
    const char* name;
    std::vector<std::string> rows;
    // Moves expected when the play is not in swap mode, e.g. 1 for the three red cells of "LShape"
    // but 0 for the two of "TwoAlone".
    int chainMoves;
    int swapMoves;
};

// '1'..'9' colours, 'W' wildcard, 'B' boxed red, 'C' chained red, '_' empty, '.' no cell.
const SolverCase kCases[] = {
    {"LShape", {"11", "1."}, 1, 0},
    {"TwoAlone", {"11"}, 0, 0},
    {"RedWildRed", {"1W1"}, 1, 0},
    {"ThreeWildcards", {"WWW"}, 1, 0},
    {"BoxedNeverJoins", {"11B"}, 0, 0},
    {"TwoSeparateRuns", {"111.222"}, 2, 0},
    {"SwapRow", {"1121"}, 0, 1},
    {"SwapBoxedBreaksLine", {"1B21"}, 0, 0},
    {"SwapChainedNeverMoves", {"11C1", "2222"}, 2, 0},
    {"SwapNotIntoHole", {"11.1", "2.22"}, 0, 0},
    {"SwapColumn", {"12", "21", "13", "1."}, 0, 1},
    {"Empty", {}, 0, 0},
};

TEST(SolverTest, MoveCountsOnFixtureBoards)
{
    for (const SolverCase& c : kCases) {
        SCOPED_TRACE(c.name);
        // The same rows are solved in both modes, so every case pins both counts, including zeros.
        for (bool swap : {false, true}) {
            TestPlay play(swap);
            play.SetLevelColors({1, 2, 3});
            play.ApplyLayout(LayoutFromRows(c.rows));
            // Solve's return and the play's own move count must agree, so the count is also stored
            // where the game reads it.
            EXPECT_EQ(play.GetSolver()->Solve(), swap ? c.swapMoves : c.chainMoves) << (swap ? "swap" : "chain");
            EXPECT_EQ(play.GetMoveCount(), swap ? c.swapMoves : c.chainMoves);
        }
    }
}

TEST(SolverTest, WildcardMoveLabelsAllThreeCells)
{
    TestPlay play;
    play.ApplyLayout(LayoutFromRows({"1W1"}));
    // The cast lets the test read per-cell labels; the solver of a play built without swap is
    // expected to be a SolverChain.
    auto* solver = static_cast<SolverChain*>(play.GetSolver());
    ASSERT_EQ(solver->Solve(), 1);
    for (int column = 0; column < 3; ++column)
        EXPECT_EQ(solver->GetLabel(column, 0), 1);
}

TEST(SolverTest, SwapHintIsALegalSwap)
{
    TestPlay play(true);
    play.ApplyLayout(LayoutFromRows({"1121", "3434", "4343"}));
    SetRandomState(5);
    auto* solver = static_cast<SolverBase*>(play.GetSolver());
    ASSERT_GT(solver->Solve(), 0);
    solver->ReportRandomMove();
    const std::vector<int>& cells = play.GetHintCells();
    ASSERT_EQ(cells.size(), 2u);
    const int side = play.GetCellsPerSide();
    // Hint cells are indices numbered row by row, so the column is the remainder and the row the
    // quotient by the side length.
    int c0 = cells[0] % side, r0 = cells[0] / side, c1 = cells[1] % side, r1 = cells[1] / side;
    // A Manhattan distance of exactly 1 means the two cells are side by side, not diagonal.
    EXPECT_EQ(std::abs(c0 - c1) + std::abs(r0 - r1), 1);
    play.SwapBricks(c0, r0, c1, r1);
    SolverSwap check(&play, nullptr);
    const int id0 = play.GetBrickId(c0, r0);
    const int id1 = play.GetBrickId(c1, r1);
    // After the swap, the hint counts as legal only if at least one of the two moved bricks now
    // forms a line.
    EXPECT_TRUE(check.MakesLine(c0, r0, -1, -1, id0) || check.MakesLine(c1, r1, -1, -1, id1));
}

TEST(SolverTest, ChainHintCellsFormAConnectedRunOfOneColour)
{
    TestPlay play;
    play.ApplyLayout(LayoutFromRows({"1123", "2313", "3211"}));
    SetRandomState(11);
    auto* solver = static_cast<SolverBase*>(play.GetSolver());
    ASSERT_EQ(solver->Solve(), 1);
    solver->ReportRandomMove();
    // The exact cells hold only for this layout and random state 11.
    EXPECT_EQ(play.GetHintCells(), (std::vector<int>{12, 22, 23}));
}

TEST(SolverTest, IdleHintTiming)
{
    TestPlay play;
    play.ApplyLayout(LayoutFromRows({"111"}));
    ISolver* solver = play.GetSolver();
    solver->ResetIdle();
    for (int tick = 0; tick < SolverBase::kIdleTicks; ++tick)
        solver->TickIdle();
    EXPECT_TRUE(play.GetHintCells().empty());
    solver->TickIdle();
    EXPECT_EQ(play.GetHintCells(), (std::vector<int>{0, 1, 2}));
    // The next hint comes 1201 ticks later.
    const_cast<std::vector<int>&>(play.GetHintCells()).clear();
    for (int tick = 0; tick < 2 * SolverBase::kIdleTicks; ++tick)
        solver->TickIdle();
    EXPECT_TRUE(play.GetHintCells().empty());
    solver->TickIdle();
    EXPECT_FALSE(play.GetHintCells().empty());
}

TEST(SolverTest, NoMoveStillSolvesButReportsNothing)
{
    TestPlay play;
    play.ApplyLayout(LayoutFromRows({"12"}));
    auto* solver = static_cast<SolverBase*>(play.GetSolver());
    for (int tick = 0; tick <= SolverBase::kIdleTicks; ++tick)
        solver->TickIdle();
    // On a board with no move, kIdleTicks plus one ticks leave the counter at minus kIdleTicks and
    // no hint is reported.
    EXPECT_EQ(solver->GetIdleCounter(), -SolverBase::kIdleTicks);
    EXPECT_TRUE(play.GetHintCells().empty());
}

} // namespace
