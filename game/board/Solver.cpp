/*
 * Both solvers label the cells of each move they find in one byte per cell (index column + row *
 * side) and count the moves, and an idle counter triggers a fresh solve and a random hint.
 * SolverChain starts a depth-first search from each free coloured cell to find groups of three or
 * more, then counts wildcards that join free neighbours. SolverSwap labels pairs of neighbours
 * whose exchange lines up three of one colour. Every Solve clears all labels first, so labels
 * always describe the latest solve.
 */
#include "game/board/Solver.h"

#include "game/board/CellFlags.h"
#include "game/effects/RandomFunctions.h"

namespace {
// Marks cells on the current search path; ToLabel caps move labels at 254, so this value never
// names a move.
constexpr uint8_t kVisiting = 255;
// Labels are bytes; moves beyond this are counted but not labelled apart.
constexpr int kLastLabel = 254;
constexpr int kNeighbourDx[4] = {-1, 0, 0, 1}; // left, up, down, right
constexpr int kNeighbourDy[4] = {0, -1, 1, 0};

// These ids never take part in a swap; SolverChain::IsMatchable excludes the same ids with its own
// test.
bool IsSpecialId(int id)
{
    return (id >= 11 && id <= 17) || id == kBrickKey;
}

uint8_t ToLabel(int label)
{
    // For example, label 300 becomes 254, so move 254 and every later one share the same label.
    return uint8_t(label > kLastLabel ? kLastLabel : label);
}
} // namespace

SolverBase::SolverBase(const FieldBase* field, SolverListener* listener)
    : mField(field), mListener(listener), mSide(field->GetCellsPerSide()), mLabels(size_t(mSide * mSide), 0)
{
}

bool SolverBase::HasCell(int column, int row) const
{
    return mField->IsInside(column, row) && mField->GetCellType(column, row) != kCellTypeNone;
}

bool SolverBase::IsBoxed(int column, int row) const
{
    return (mField->GetBrickFlags(column, row) & kBrickBoxed) != 0;
}

void SolverBase::ClearLabels()
{
    std::fill(mLabels.begin(), mLabels.end(), 0);
}

void SolverBase::TickIdle()
{
    // A hint comes on the 601st tick after a reset. The counter then restarts at -600, so the next
    // hint needs 1201 more ticks unless ResetIdle is called.
    if (++mIdleCounter > kIdleTicks) {
        Solve();
        ReportRandomMove();
        mIdleCounter = -kIdleTicks;
    }
}

std::vector<int> SolverBase::CellsOfMove(int label) const
{
    std::vector<int> cells;
    // An ascending scan of the whole board, so the cells come out in index order.
    for (int index = 0; index < int(mLabels.size()); ++index)
        if (mLabels[size_t(index)] == label)
            cells.push_back(index);
    return cells;
}

void SolverBase::ReportRandomMove()
{
    if (mMoveCount == 0)
        return;
    // The pick goes through ToLabel, so any move past 254 reports all the cells sharing label 254;
    // an empty result tells the listener nothing.
    const std::vector<int> cells = CellsOfMove(ToLabel(RandomInt(1, mMoveCount)));
    if (mListener && !cells.empty())
        mListener->OnSolverMove(int(cells.size()), cells.data());
}

bool SolverChain::IsMatchable(int column, int row, int brickId) const
{
    if (!HasCell(column, row) || IsBoxed(column, row))
        return false;
    int id = mField->GetBrickId(column, row);
    if ((id >= 11 && id <= 17) || id == kBrickKey)
        return false;
    return id == brickId || id == kBrickWildcard;
}

// A cell joins a chain when a path of matchable cells reaches depth 3 from it. For three reds
// A-B-C started at A: C at depth 3 labels itself and B, then B and A label themselves on the way
// back.
bool SolverChain::FindChain(int column, int row, int depth, int label)
{
    const int id = mField->GetBrickId(column, row);
    // The visiting mark is not 0, so the neighbour test below never walks back along the current
    // path.
    Label(column, row) = kVisiting;
    bool found = false;
    for (int k = 0; k < 4; ++k) {
        int x = column + kNeighbourDx[k];
        int y = row + kNeighbourDy[k];
        if (IsMatchable(x, y, id) && GetLabel(x, y) == 0)
            found |= FindChain(x, y, depth + 1, label);
    }
    // Cleared before the verdict, so a failed branch leaves the cell free for later searches.
    Label(column, row) = 0;
    if (depth <= 2 && !found)
        return false;
    Label(column, row) = ToLabel(label);
    // Each cell on a successful path also labels every matchable neighbour, so side branches of
    // the group get the move's label.
    for (int k = 0; k < 4; ++k) {
        int x = column + kNeighbourDx[k];
        int y = row + kNeighbourDy[k];
        if (IsMatchable(x, y, id))
            Label(x, y) = ToLabel(label);
    }
    return true;
}

int SolverChain::Solve()
{
    ClearLabels();
    mMoveCount = 0;
    mIdleCounter = 0;
    for (int column = 0; column < mSide; ++column) {
        for (int row = 0; row < mSide; ++row) {
            int id = mField->GetBrickId(column, row);
            // The label passed in is the next move number; it is counted only when the search
            // succeeds.
            if (GetLabel(column, row) == 0 && HasCell(column, row) && id >= 1 && id <= 127 &&
                !IsBoxed(column, row) && FindChain(column, row, 1, mMoveCount + 1))
                ++mMoveCount;
        }
    }
    for (int column = 0; column < mSide; ++column) {
        for (int row = 0; row < mSide; ++row) {
            if (!HasCell(column, row) || IsBoxed(column, row) || mField->GetBrickId(column, row) != kBrickWildcard)
                continue;
            const int newLabel = mMoveCount + 1;
            // A wildcard already in a chain lends that chain's label to its free neighbours and
            // adds no move. A free wildcard counts as a new move only when it labels two or more
            // free neighbours, which with itself makes three cells. Neighbours of any positive id
            // count here, whatever their colour.
            const int label = GetLabel(column, row) != 0 ? GetLabel(column, row) : newLabel;
            int fresh = 0;
            for (int k = 0; k < 4; ++k) {
                int x = column + kNeighbourDx[k];
                int y = row + kNeighbourDy[k];
                if (!HasCell(x, y) || mField->GetBrickId(x, y) <= 0 || IsBoxed(x, y))
                    continue;
                if (GetLabel(x, y) == 0) {
                    Label(x, y) = ToLabel(label);
                    ++fresh;
                }
            }
            if (fresh > 1 && label == newLabel) {
                if (GetLabel(column, row) == 0)
                    Label(column, row) = ToLabel(label);
                ++mMoveCount;
            }
        }
    }
    return mMoveCount;
}

bool SolverSwap::IsChainedOrBoxed(int column, int row) const
{
    return (mField->GetBrickFlags(column, row) & (kBrickChained | kBrickDoubleChained | kBrickBoxed)) != 0;
}

// Per axis, up to two cells are checked on each side, stopping at the first miss; two matches on
// one axis plus the cell make three. Colour at columns 3 and 4 for column 5, or at 4 and 6, both
// give true.
bool SolverSwap::MakesLine(int column, int row, int excludedColumn, int excludedRow, int color) const
{
    auto matches = [&](int x, int y) {
        // The excluded cell is the swap partner, which moves away in the swap, so it never counts.
        if (x == excludedColumn && y == excludedRow)
            return false;
        if (!HasCell(x, y) || IsBoxed(x, y))
            return false;
        return mField->GetBrickId(x, y) == color;
    };
    for (int axis = 0; axis < 2; ++axis) {
        const int dx = axis == 0 ? 1 : 0;
        const int dy = axis == 0 ? 0 : 1;
        int count = 0;
        for (int sign = -1; sign <= 1; sign += 2) {
            for (int step = 1; step <= 2; ++step) {
                if (!matches(column + sign * dx * step, row + sign * dy * step))
                    break;
                if (++count > 1)
                    return true;
            }
        }
    }
    return false;
}

int SolverSwap::Solve()
{
    ClearLabels();
    mMoveCount = 0;
    for (int i = 0; i < mSide; ++i) {
        for (int j = 0; j < mSide; ++j) {
            // Only a brick on a cell can be swapped: a hole or a gap is never a partner.
            const int b = mField->GetBrickId(i, j);
            if (GetLabel(i, j) != 0 || !HasCell(i, j) || b == kBrickEmpty || IsChainedOrBoxed(i, j))
                continue;
            // Stops once the brick is labelled, so each brick is part of at most one swap move.
            for (int k = 0; k < 4 && GetLabel(i, j) == 0; ++k) {
                int x = i + kNeighbourDx[k];
                int y = j + kNeighbourDy[k];
                if (!HasCell(x, y) || IsChainedOrBoxed(x, y))
                    continue;
                const int h = mField->GetBrickId(x, y);
                if (h == b || h == kBrickEmpty || GetLabel(x, y) != 0 || IsSpecialId(h) || IsSpecialId(b))
                    continue;
                // Both directions are tried: the partner's colour arriving here, and this brick's
                // colour arriving at the partner's cell.
                if (MakesLine(i, j, x, y, h) || MakesLine(x, y, i, j, b)) {
                    ++mMoveCount;
                    Label(i, j) = ToLabel(mMoveCount);
                    Label(x, y) = ToLabel(mMoveCount);
                }
            }
        }
    }
    return mMoveCount;
}
