/*
 * Holds the ordered cells of a chain path and draws arrows between consecutive cells. Add is the
 * entry point: it starts a path, cuts it back to a brick already in it, appends a neighbour, or
 * hands a farther cell to ExtendTo, which tries a straight run first and then a shortest route
 * over a PathGraph of unit-weight edges. StepArrows advances the arrow cel and bob phase once per
 * tick, and Draw reads them.
 */
#include "game/board/PathStorage.h"

#include "game/board/Grid.h"
#include "game/board/PathGraph.h"
#include "game/board/RadixHeap.h"
#include "game/board/ShortestPath.h"
#include "game/effects/FastMath.h"
#include "framework/files/Transform2D.h"
#include "framework/graphics/AnimInfo.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"

#include <algorithm>
#include <cmath>

namespace {
// A distance at or above this after the search means the target was not reached.
constexpr int kUnreached = 100000000;
constexpr float kArrowPhaseStep = 0.1f;
constexpr float kArrowBob = 3;
// Edges are added in this neighbour order, which decides among equally short routes.
constexpr int kDx[4] = {-1, 0, 0, 1}; // left, up, down, right
constexpr int kDy[4] = {0, -1, 1, 0};

// A null picture or one without animation info counts as having no cels; a negative count becomes
// 0.
int CelCountOf(const Zorva::Image* image)
{
    if (!image)
        return 0;
    return image->mAnimInfo ? std::max(image->mAnimInfo->mCelCount, 0) : 0;
}
} // namespace

// Half a cell size puts each arrow on the border between two cell centres.
PathArrowDrawer::PathArrowDrawer() : mDistance(GetGrid()->GetCellSize() / 2) {}

void PathArrowDrawer::DrawArrow(Zorva::Graphics* g, int column0, int row0, int column1, int row1, float bob,
                                int cel) const
{
    if (!mImage || !g)
        return;
    const Grid* grid = GetGrid();
    const float x0 = grid->GetCellCenterX(column0, row0);
    const float y0 = grid->GetCellCenterY(column0, row0);
    const float x1 = grid->GetCellCenterX(column1, row1);
    const float y1 = grid->GetCellCenterY(column1, row1);
    Zorva::Transform2D transform;
    // Applied in order: the arrow moves out along x, turns toward the second cell, then moves to
    // the first cell's centre. For a neighbour to the right the angle is 0, so the arrow ends
    // mDistance + bob - 1 pixels right of that centre.
    transform.Translate(float(mDistance) + bob - 1, 0);
    transform.RotateRad(-std::atan2(y1 - y0, x1 - x0));
    transform.Translate(x0 - 1, y0);
    // The cel is clamped into range; a picture reporting no cels uses cel 0.
    const int cels = std::max(mImage->mCelCount, 1);
    g->DrawImageTransformedF(mImage, transform, mImage->GetCelRect(std::clamp(cel, 0, cels - 1)), 0, 0);
}

PathStorage::PathStorage(const FieldBase* field) : mField(field) {}

bool PathStorage::Contains(const BrickBase* brick) const
{
    return std::any_of(mEntries.begin(), mEntries.end(), [brick](const Entry& e) { return e.mBrick == brick; });
}

void PathStorage::Append(int column, int row, BrickBase* brick)
{
    mEntries.push_back({brick, column, row});
    mLastColumn = column;
    mLastRow = row;
}

// Refused for an empty path, a null or empty brick, a boxed brick or kind 4. Accepted when it
// matches the last id or either is a wildcard, when an entry since the last wildcard has the same
// id, or when every entry is of kind 2.
bool PathStorage::CanAppend(const BrickBase* brick) const
{
    if (mEntries.empty() || !brick)
        return false;
    const int id = brick->GetId();
    if (id == kBrickEmpty || brick->HasFlags(kBrickBoxed) || GetBrickKind(id) == 4)
        return false;
    const int lastId = mEntries.back().mBrick->GetId();
    if (id == lastId || id == kBrickWildcard || lastId == kBrickWildcard)
        return true;
    for (auto it = mEntries.rbegin(); it != mEntries.rend(); ++it) {
        if (it->mBrick->GetId() == kBrickWildcard)
            break;
        if (it->mBrick->GetId() == id)
            return true;
    }
    return std::all_of(mEntries.begin(), mEntries.end(),
                       [](const Entry& e) { return GetBrickKind(e.mBrick->GetId()) == 2; });
}

// The first brick starts the path without the CanAppend checks.
int PathStorage::Add(int column, int row, BrickBase* brick)
{
    if (!brick || brick->GetId() == kBrickEmpty)
        return 0;
    if (mEntries.empty()) {
        Append(column, row, brick);
        return 1;
    }
    // Pointing back at a path brick cuts the path after it: with A, B, C, D, adding B leaves A, B.
    if (Contains(brick)) {
        Remove(brick, true);
        return 0;
    }
    if (!CanAppend(brick))
        return -1;
    const Entry& last = mEntries.back();
    // An orthogonal neighbour is appended directly; anything farther goes through ExtendTo.
    if (GetGrid()->AreNeighbours(last.mColumn, last.mRow, column, row)) {
        Append(column, row, brick);
        return 1;
    }
    return ExtendTo(column, row, brick) ? 1 : 0;
}

bool PathStorage::Remove(const BrickBase* brick, bool truncate)
{
    auto it = std::find_if(mEntries.begin(), mEntries.end(), [brick](const Entry& e) { return e.mBrick == brick; });
    if (it == mEntries.end())
        return false;
    // Without truncate the call only reports whether the brick is in the path.
    if (truncate) {
        mEntries.erase(it + 1, mEntries.end());
        if (mEntries.size() < 2)
            Clear();
    }
    return true;
}

// The target brick itself is never checked here; Add runs CanAppend on it before calling.
bool PathStorage::ExtendTo(int column, int row, BrickBase* brick)
{
    if (mEntries.empty() || !mField->IsInside(column, row))
        return false;
    const Entry last = mEntries.back();
    const int lc = last.mColumn;
    const int lr = last.mRow;
    std::vector<Entry> collected;

    const bool sameCell = column == lc && row == lr;
    if (sameCell)
        return false;
    // Straight run, only from a non-wildcard on the target's row or column: from (2,5) toward
    // (2,2), dy is -1, so (2,4) and (2,3) are checked before the target is pushed. A failing cell
    // drops the run and the route search below is tried.
    if (last.mBrick->GetId() != kBrickWildcard && (column == lc || row == lr)) {
        const int dx = column > lc ? 1 : column < lc ? -1 : 0;
        const int dy = row > lr ? 1 : row < lr ? -1 : 0;
        for (int x = lc + dx, y = lr + dy;; x += dx, y += dy) {
            if (x == column && y == row) {
                collected.push_back({brick, column, row});
                break;
            }
            // Each cell of the run is judged against the path as it stands.
            BrickBase* between = mField->GetBrick(x, y);
            if (between->GetId() == kBrickEmpty || between->IsBusy() || !CanAppend(between) || Contains(between)) {
                collected.clear();
                break;
            }
            collected.push_back({between, x, y});
        }
    }
    // Only cells with the last brick's id get outgoing edges, and the target must have that id
    // too, so every cell inside a route shares it. Path cells get no incoming edges, so a route
    // never revisits the path.
    if (collected.empty()) {
        const int side = mField->GetCellsPerSide();
        const int lastId = mField->GetBrickId(lc, lr);
        if (mField->GetBrickId(column, row) != lastId)
            return false;
        PathGraph graph(side * side);
        for (int x = 0; x < side; ++x) {
            for (int y = 0; y < side; ++y) {
                const BrickBase* from = mField->GetBrick(x, y);
                const bool isLast = x == lc && y == lr;
                if (from->GetId() != lastId || (!isLast && (Contains(from) || !CanAppend(from))))
                    continue;
                for (int k = 0; k < 4; ++k) {
                    const int nx = x + kDx[k];
                    const int ny = y + kDy[k];
                    if (!mField->IsInside(nx, ny))
                        continue;
                    const BrickBase* to = mField->GetBrick(nx, ny);
                    if (from->IsBusy() || to->IsBusy() || Contains(to) || !CanAppend(to))
                        continue;
                    graph.AddEdge(x + y * side, nx + ny * side, 1);
                }
            }
        }
        // Predecessors start as each node itself, so a walk back always has a defined next step.
        std::vector<int> distances(size_t(side * side), kUnreached);
        std::vector<int> predecessors(size_t(side * side));
        for (int i = 0; i < side * side; ++i)
            predecessors[size_t(i)] = i;
        ShortestPath search(side * side, HeapD<RadixHeap>());
        search.SetGraph(&graph);
        const int target = column + row * side;
        if (!search.Run(distances, predecessors, lc + lr * side) || distances[size_t(target)] >= kUnreached)
            return false;
        std::vector<int> route;
        // Walks back from the target's predecessor to the last cell, capped at side * side steps;
        // for a route last → 1 → target this yields just 1, and reversing it puts the cells in
        // path order.
        for (int at = predecessors[size_t(target)]; at != lc + lr * side && int(route.size()) < side * side;
             at = predecessors[size_t(at)])
            route.push_back(at);
        std::reverse(route.begin(), route.end());
        for (int at : route)
            collected.push_back({mField->GetBrick(at % side, at / side), at % side, at / side});
        collected.push_back({brick, column, row});
    }
    // Nothing is appended until a run or route has been found in full, so a failed extension
    // leaves the path unchanged.
    for (const Entry& e : collected)
        Append(e.mColumn, e.mRow, e.mBrick);
    return true;
}

bool PathStorage::HasWildcard() const
{
    return std::any_of(mEntries.begin(), mEntries.end(),
                       [](const Entry& e) { return e.mBrick->GetId() == kBrickWildcard; });
}

bool PathStorage::IsLast(int column, int row) const
{
    return !mEntries.empty() && mEntries.back().mColumn == column && mEntries.back().mRow == row;
}

bool PathStorage::IsBrickBusy(int column, int row) const
{
    return mField->IsInside(column, row) && mField->GetBrick(column, row)->IsBusy();
}

void PathStorage::Clear()
{
    mEntries.clear();
    mLastColumn = -1;
    mLastRow = -1;
}

// Begin must be called to start from the first entry.
bool PathStorage::Next(int* column, int* row)
{
    if (mCursor >= mEntries.size())
        return false;
    *column = mEntries[mCursor].mColumn;
    *row = mEntries[mCursor].mRow;
    ++mCursor;
    return true;
}

// With a frame delay of 3 and 4 cels, the cel changes on ticks 3, 6, 9 and so on, wrapping from 3
// back to 0; a delay below 1 counts as 1.
void PathStorage::StepArrows()
{
    // Without an animated arrow picture there is nothing to advance but the bob.
    ++mArrowFrameCounter;
    const Zorva::Image* image = mArrowDrawer.GetImage();
    const int cels = CelCountOf(image);
    if (cels > 0) {
        const int delay = std::max(image->mAnimInfo->mFrameDelay, 1);
        if (mArrowFrameCounter % delay == 0)
            mArrowCel = (mArrowCel + 1) % cels;
    }
    mArrowPhase += kArrowPhaseStep;
}

// One arrow per consecutive pair. Each arrow's cel is offset by 2 per position, so with 4 cels and
// mArrowCel 1 the arrows use cels 1, 3, 1, and each arrow's bob phase is offset by 0.5. State is
// pushed and popped only when a graphics object is given.
void PathStorage::Draw(Zorva::Graphics* g)
{
    const int cels = std::max(CelCountOf(mArrowDrawer.GetImage()), 1);
    for (size_t a = 0; a + 1 < mEntries.size(); ++a) {
        const int cel = int((size_t(mArrowCel) + 2 * a) % size_t(cels));
        const float bob = FastSinPrecise(float(a) * 0.5f + mArrowPhase) * kArrowBob;
        if (g)
            g->PushState();
        mArrowDrawer.DrawArrow(g, mEntries[a].mColumn, mEntries[a].mRow, mEntries[a + 1].mColumn,
                               mEntries[a + 1].mRow, bob, cel);
        if (g)
            g->PopState();
    }
}
