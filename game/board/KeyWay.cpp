/*
 * Answers questions about the key way of a LevelLayout: its border pieces, step distances along
 * it, where a falling key comes to rest, the first fall toward a target, and whether the key way
 * is sound. The fall queries share VisitRestingCells, a breadth-first search whose nodes are
 * resting cells and whose edges are whole falls. CheckKeyWay runs KeyRestingCells from the start
 * and again from each resting cell it finds, while ComputeWayDistances steps one cell at a time.
 */
#include "game/board/KeyWay.h"

#include "game/board/CellFlags.h"

#include <algorithm>
#include <deque>

namespace {
bool IsWay(const LevelLayout& layout, int column, int row)
{
    // Contains is tested first so At is never indexed outside the grid; a cell of type none is no
    // way even if it carries the flag.
    return layout.Contains(column, row) && layout.At(column, row).mCellType != kCellTypeNone &&
           (layout.At(column, row).mCellFlags & kCellKeyWay) != 0;
}

// Left, up, right, down as column and row steps.
constexpr int kStepColumn[4] = {-1, 0, 1, 0};
constexpr int kStepRow[4] = {0, -1, 0, 1};
// KeyFall's own order (Down, Right, Left, Up) differs from the step order, so this table turns a
// step index into a fall.
constexpr KeyFall kStepFall[4] = {KeyFall::Left, KeyFall::Up, KeyFall::Right, KeyFall::Down};

// Breadth first over the cells where the key comes to rest, each reached from the one before
// by a fall in step k that runs on until the next cell is no way cell. visit (cell, first
// step of its shortest way) is called once per cell, the start included with step -1; it
// returns true to stop the search.
void VisitRestingCells(const LevelLayout& layout, int startColumn, int startRow,
                       const std::function<bool(std::pair<int, int>, int)>& visit)
{
    if (!IsWay(layout, startColumn, startRow))
        return;
    // The map is both the visited set and the record of each cell's first step; the start's -1
    // marks that no fall has been made yet.
    std::map<std::pair<int, int>, int> firstStep{{{startColumn, startRow}, -1}};
    std::deque<std::pair<int, int>> queue{{startColumn, startRow}};
    while (!queue.empty()) {
        const std::pair<int, int> cell = queue.front();
        queue.pop_front();
        const int first = firstStep[cell];
        if (visit(cell, first))
            return;
        for (int k = 0; k < 4; ++k) {
            int c = cell.first;
            int r = cell.second;
            // Falls until the next cell is off the grid or no way cell; when the first neighbour
            // is already no way, (c, r) stays the cell itself, which emplace then finds present.
            while (IsWay(layout, c + kStepColumn[k], r + kStepRow[k])) {
                c += kStepColumn[k];
                r += kStepRow[k];
            }
            // A new cell inherits its parent's first step, or takes k when the parent is the
            // start. Example: from (2,0) with way cells (2,1), (2,2), (3,2), step 3 lands on (2,2)
            // with first step 3; step 2 from there reaches (3,2), still first step 3.
            if (firstStep.emplace(std::make_pair(c, r), first < 0 ? k : first).second)
                queue.emplace_back(c, r);
        }
    }
}
} // namespace

std::vector<KeyWayEdge> BuildKeyWayEdges(int side, const std::function<bool(int, int)>& isWayCell,
                                         const std::function<int(int, int)>& cellIndex)
{
    struct Neighbour {
        int dColumn;
        int dRow;
        int side;
    };
    static const Neighbour kOrder[] = {
        {-1, 0, kWaySideLeft}, {0, -1, kWaySideTop}, {0, 1, kWaySideBottom}, {1, 0, kWaySideRight}};
    std::vector<KeyWayEdge> edges;
    for (int column = 0; column < side; ++column) {
        for (int row = 0; row < side; ++row) {
            if (!isWayCell(column, row))
                continue;
            for (const Neighbour& n : kOrder) {
                int c = column + n.dColumn;
                int r = row + n.dRow;
                // Bounds are checked before isWayCell, so the callback only sees positions on the
                // board.
                if (c < 0 || r < 0 || c >= side || r >= side || isWayCell(c, r))
                    continue;
                edges.push_back(KeyWayEdge{column, row, cellIndex(column, row), n.side});
            }
        }
    }
    return edges;
}

std::vector<KeyWayEdge> BuildKeyWayEdges(const LevelLayout& layout)
{
    // Works on the top-left square of side min(width, height), while cell indices use the full
    // width.
    int side = std::min(layout.GetWidth(), layout.GetHeight());
    return BuildKeyWayEdges(
        side, [&](int column, int row) { return IsWay(layout, column, row); },
        [&](int column, int row) { return column + row * layout.GetWidth(); });
}

std::map<int, int> ComputeWayDistances(const LevelLayout& layout, int startColumn, int startRow)
{
    std::map<int, int> distances;
    if (!IsWay(layout, startColumn, startRow))
        return distances;
    std::deque<std::pair<int, int>> queue{{startColumn, startRow}};
    distances[startColumn + startRow * layout.GetWidth()] = 0;
    while (!queue.empty()) {
        auto [column, row] = queue.front();
        queue.pop_front();
        int d = distances[column + row * layout.GetWidth()];
        for (int k = 0; k < 4; ++k) {
            int c = column + kStepColumn[k];
            int r = row + kStepRow[k];
            // The map doubles as the visited set; since each step moves one cell and the queue is
            // first in, first out, the first distance written is the shortest.
            if (!IsWay(layout, c, r) || distances.count(c + r * layout.GetWidth()))
                continue;
            distances[c + r * layout.GetWidth()] = d + 1;
            queue.emplace_back(c, r);
        }
    }
    return distances;
}

std::vector<std::pair<int, int>> KeyRestingCells(const LevelLayout& layout, int startColumn, int startRow)
{
    std::vector<std::pair<int, int>> cells;
    VisitRestingCells(layout, startColumn, startRow, [&](std::pair<int, int> cell, int) {
        cells.push_back(cell);
        return false;
    });
    return cells;
}

bool FirstFallToward(const LevelLayout& layout, int fromColumn, int fromRow, int toColumn, int toRow, KeyFall* fall)
{
    bool found = false;
    VisitRestingCells(layout, fromColumn, fromRow, [&](std::pair<int, int> cell, int first) {
        if (cell != std::make_pair(toColumn, toRow))
            return false;
        // A target equal to the start is visited with first -1, so found stays false; returning
        // true ends the search either way.
        found = first >= 0;
        if (found && fall != nullptr)
            *fall = kStepFall[first];
        return true;
    });
    return found;
}

bool CheckKeyWay(const LevelLayout& layout, std::string* error)
{
    auto fail = [&](const std::string& text) {
        if (error)
            *error = text;
        return false;
    };
    std::vector<std::pair<int, int>> starts;
    std::vector<std::pair<int, int>> holes;
    int wayCells = 0;
    for (int row = 0; row < layout.GetHeight(); ++row) {
        for (int column = 0; column < layout.GetWidth(); ++column) {
            uint32_t flags = layout.At(column, row).mCellFlags;
            if (flags & kCellKeyStart)
                starts.emplace_back(column, row);
            if (flags & kCellKeyhole)
                holes.emplace_back(column, row);
            if (flags & kCellKeyWay)
                ++wayCells;
        }
    }
    if (starts.empty() && holes.empty()) {
        if (wayCells > 0)
            return fail("a key way without key start and keyhole");
        return true;
    }
    if (starts.size() != 1 || holes.size() != 1)
        return fail("a key way needs exactly one key start and one keyhole");
    auto [startColumn, startRow] = starts.front();
    auto [holeColumn, holeRow] = holes.front();
    if (!IsWay(layout, startColumn, startRow) || !IsWay(layout, holeColumn, holeRow))
        return fail("the key start and the keyhole must be key way cells");
    auto reachesHole = [&](int column, int row) {
        for (auto cell : KeyRestingCells(layout, column, row))
            if (cell == holes.front())
                return true;
        return false;
    };
    if (!reachesHole(startColumn, startRow))
        return fail("the key cannot fall from its start (" + std::to_string(startColumn) + ", " +
                    std::to_string(startRow) + ") to rest on the keyhole (" + std::to_string(holeColumn) + ", " +
                    std::to_string(holeRow) + ") in any turn of the board");
    // A side way the key can fall into must lead back: a player who turns the board the
    // wrong way may lose time, never the level.
    for (auto [column, row] : KeyRestingCells(layout, startColumn, startRow))
        if (!reachesHole(column, row))
            return fail("the key can be trapped at (" + std::to_string(column) + ", " + std::to_string(row) +
                        "): no fall brings it from there to the keyhole (" + std::to_string(holeColumn) + ", " +
                        std::to_string(holeRow) + ")");
    return true;
}
