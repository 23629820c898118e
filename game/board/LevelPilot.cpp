#include "game/board/LevelPilot.h"

#include "game/board/BrickFlags.h"
#include "game/board/CellFlags.h"
#include "game/board/GamePlayBase.h"
#include "game/board/KeyWay.h"
#include "game/board/Solver.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>

namespace {
constexpr int kSwapGame = 1;
constexpr int kChainGame = 3;
constexpr int kShortestChain = 3;
// Solver labels are bytes; moves past the last label share it.
constexpr int kLastLabel = 254;

// What an explosion on a cell is worth: a cracked cell, the brick right under the key and
// the bricks further down its column, the neighbour of a boxed brick (more when the box
// stands on a cracked cell).
constexpr int kCracked = 10;
constexpr int kUnderKey = 20;
constexpr int kBelowKey = 12;
constexpr int kBesideBox = 2;
constexpr int kBesideBoxOnCrack = 6;

// The longest chain path weighed, and how many path steps a move may try: a player draws
// a path of a few cells, not every path through a big group.
constexpr int kLongestPath = 10;
constexpr int kPathSteps = 3000;

// The four neighbours of a cell, as column and row steps.
constexpr int kNeighbourColumn[4] = {0, 1, -1, 0};
constexpr int kNeighbourRow[4] = {1, 0, 0, -1};
} // namespace

LevelPilot::LevelPilot(const GamePlayBase& play) : mPlay(play), mSide(play.GetCellsPerSide())
{
}

bool LevelPilot::IsWay(int column, int row) const
{
    return mPlay.HasCell(column, row) && (mPlay.GetCellFlags(column, row) & kCellKeyWay) != 0;
}

int LevelPilot::QuartersTowardKeyhole() const
{
    if (mPlay.GetBreakableCellsLeft() != GamePlayBase::kKeyPhase)
        return 0;
    const int key = mPlay.FindKeySlot();
    int hole = -1;
    for (int index = 0; index < mSide * mSide && hole < 0; ++index)
        if (mPlay.HasCell(index % mSide, index / mSide) && (mPlay.GetCellFlags(index % mSide, index / mSide) & kCellKeyhole))
            hole = index;
    if (key < 0 || hole < 0)
        return 0;
    const std::unique_ptr<LevelLayout> field = mPlay.CaptureLayout();
    KeyFall fall = KeyFall::Down;
    if (field == nullptr || !FirstFallToward(*field, key % mSide, key / mSide, hole % mSide, hole / mSide, &fall))
        return 0;
    // A counter-clockwise quarter turn makes the left side the bottom.
    switch (fall) {
    case KeyFall::Right: return -1;
    case KeyFall::Left: return 1;
    case KeyFall::Up: return 2;
    case KeyFall::Down: return 0;
    }
    return 0;
}

std::vector<int> LevelPilot::CellWeights() const
{
    std::vector<int> weights(size_t(mSide * mSide), 0);
    for (int row = 0; row < mSide; ++row) {
        for (int column = 0; column < mSide; ++column) {
            if (!mPlay.HasCell(column, row))
                continue;
            if (mPlay.IsBreakableCell(column, row))
                weights[size_t(column + row * mSide)] += kCracked;
            if (!mPlay.IsBoxed(column, row))
                continue;
            const int beside = mPlay.IsBreakableCell(column, row) ? kBesideBoxOnCrack : kBesideBox;
            for (int k = 0; k < 4; ++k) {
                const int c = column + kNeighbourColumn[k];
                const int r = row + kNeighbourRow[k];
                if (mPlay.HasCell(c, r))
                    weights[size_t(c + r * mSide)] += beside;
            }
        }
    }
    // The key falls into the cell under it once that empties: every explosion further
    // down its column empties it, down to the first brick that cannot move.
    const int key = mPlay.FindKeySlot();
    if (key >= 0 && QuartersTowardKeyhole() == 0 && IsWay(key % mSide, key / mSide + 1)) {
        const int column = key % mSide;
        for (int row = key / mSide + 1; row < mSide; ++row) {
            if (!mPlay.HasCell(column, row))
                continue;
            weights[size_t(column + row * mSide)] += row == key / mSide + 1 ? kUnderKey : kBelowKey;
            if (mPlay.IsChained(column, row))
                break;
        }
    }
    return weights;
}

LevelPilot::Candidate LevelPilot::ChainCandidate(const std::vector<int>& cells, const std::vector<int>& weights) const
{
    // Depth first over simple paths through neighbouring cells of the move, keeping the
    // one worth most (then the longest), within a budget of steps.
    Candidate best;
    long bestScore = -1;
    std::vector<int> path;
    std::vector<bool> used(cells.size(), false);
    int steps = 0;
    auto neighbours = [this](int a, int b) { return std::abs(a % mSide - b % mSide) + std::abs(a / mSide - b / mSide) == 1; };
    std::function<void(size_t, long)> grow = [&](size_t at, long worth) {
        if (path.size() >= kShortestChain) {
            const long score = worth * 100 + long(path.size());
            if (score > bestScore) {
                bestScore = score;
                best.gesture = path;
            }
        }
        if (path.size() >= kLongestPath)
            return;
        for (size_t next = 0; next < cells.size() && steps < kPathSteps; ++next) {
            if (used[next] || !neighbours(cells[at], cells[next]))
                continue;
            ++steps;
            used[next] = true;
            path.push_back(cells[next]);
            grow(next, worth + weights[size_t(cells[next])]);
            path.pop_back();
            used[next] = false;
        }
    };
    for (size_t start = 0; start < cells.size() && steps < kPathSteps; ++start) {
        used[start] = true;
        path.assign(1, cells[start]);
        grow(start, weights[size_t(cells[start])]);
        used[start] = false;
    }
    best.exploded = best.gesture;
    return best;
}

LevelPilot::Candidate LevelPilot::SwapCandidate(const std::vector<int>& cells) const
{
    Candidate candidate;
    if (cells.size() < 2)
        return candidate;
    const int a = cells[0];
    const int b = cells[1];
    candidate.gesture = {a, b};
    // The ids after the exchange; a boxed brick stops a line.
    auto idAt = [&](int column, int row) {
        const int index = column + row * mSide;
        if (!mPlay.HasCell(column, row) || mPlay.IsBoxed(column, row))
            return -1;
        if (index == a)
            return mPlay.GetBrickId(b % mSide, b / mSide);
        if (index == b)
            return mPlay.GetBrickId(a % mSide, a / mSide);
        return mPlay.GetBrickId(column, row);
    };
    for (int cell : {a, b}) {
        const int id = idAt(cell % mSide, cell / mSide);
        if (id <= 0)
            continue;
        for (int axis = 0; axis < 2; ++axis) {
            const int dc = axis == 0 ? 1 : 0;
            const int dr = axis == 0 ? 0 : 1;
            std::vector<int> line{cell};
            for (int sign : {-1, 1}) {
                int column = cell % mSide + sign * dc;
                int row = cell / mSide + sign * dr;
                while (column >= 0 && row >= 0 && column < mSide && row < mSide && idAt(column, row) == id) {
                    line.push_back(column + row * mSide);
                    column += sign * dc;
                    row += sign * dr;
                }
            }
            if (line.size() >= kShortestChain)
                candidate.exploded.insert(candidate.exploded.end(), line.begin(), line.end());
        }
    }
    if (candidate.exploded.empty())
        candidate.exploded = candidate.gesture;
    return candidate;
}

LevelPilot::Choice LevelPilot::ChooseMove(SolverBase& solver) const
{
    const int moves = std::min(solver.Solve(), kLastLabel);
    const std::vector<int> weights = CellWeights();
    std::vector<int> targets;
    for (int index = 0; index < int(weights.size()); ++index)
        if (weights[size_t(index)] > 0)
            targets.push_back(index);
    // A move that reaches no target can still bring new colours to it or beside it: an
    // explosion in a neighbouring column level with a target or below it makes that
    // column fall past the target; one under a target, or right above it, renews the
    // target's own column there.
    std::vector<int> stir(weights.size(), 0);
    for (int target : targets) {
        const int column = target % mSide;
        const int row = target / mSide;
        for (int side : {column - 1, column + 1})
            for (int r = row; side >= 0 && side < mSide && r < mSide; ++r)
                stir[size_t(side + r * mSide)] = 1;
        for (int r = row - 1; r < mSide; ++r)
            if (r >= 0 && r != row)
                stir[size_t(column + r * mSide)] = 1;
    }
    const int type = mPlay.GetGameType();
    Choice best;
    long bestScore = -1;
    for (int label = 1; label <= moves; ++label) {
        const std::vector<int> cells = solver.CellsOfMove(label);
        if (cells.empty())
            continue;
        Candidate candidate;
        if (type == kSwapGame) {
            candidate = SwapCandidate(cells);
        } else if (type == kChainGame) {
            candidate = ChainCandidate(cells, weights);
        } else {
            // A group explodes whole wherever it is clicked.
            candidate.exploded = cells;
            candidate.gesture = {cells.front()};
        }
        if (candidate.gesture.empty())
            continue;
        long worth = 0;
        int stirred = 0;
        int lowest = 0;
        int nearest = 2 * mSide;
        for (int cell : candidate.exploded) {
            worth += weights[size_t(cell)];
            stirred += stir[size_t(cell)];
            lowest = std::max(lowest, cell / mSide);
            for (int target : targets)
                nearest = std::min(nearest, std::abs(cell % mSide - target % mSide) + std::abs(cell / mSide - target / mSide));
        }
        // Then, as a player does when nothing useful is in reach, the move lowest on the
        // board, which moves the most bricks; the nearest to a target among those.
        const long score = worth * 1000000 + long(stirred) * 10000 + long(lowest) * 100 +
                           long(2 * mSide - nearest) * 2 + long(candidate.exploded.size() > 3);
        if (score > bestScore) {
            bestScore = score;
            best.mGesture = candidate.gesture;
            best.mWorth = worth;
        }
    }
    return best;
}
