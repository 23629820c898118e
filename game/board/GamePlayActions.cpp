/*
 * Changes the board outside ordinary falling: single explosions, area blasts, the mega bonus
 * lightning, delayed energizer blasts, the chaining penalty and shuffles. ExplodeCell is the one
 * entry every blast and strike goes through; it applies the rules of boxed, chained, energized and
 * breakable cells and reports each outcome to the field listener. Cells it hits are recorded in
 * mExplodedCells until ProcessDelayedExplosions, which first breaks the boxes around them and then
 * counts down queued delayed explosions and runs them through UseBonus. Lightning, chaining and
 * swaps finish later through callback objects handed to effect launchers, which call back
 * OnLightningArrived, OnChainEffectDone and OnSwapDone.
 */
#include "game/board/GamePlayActions.h"

#include "game/board/CellFlags.h"
#include "game/board/Grid.h"
#include "game/common/Callbacks.h"
#include "game/effects/RandomFunctions.h"

#include <cstdlib>
#include <set>

namespace {
// Brick kind shared by bonus bricks; such bricks ignore chains and can queue a delayed explosion
// when struck by lightning.
constexpr int kSpecialKind = 4;
// Brick id whose delayed explosion runs UseBonus(1) instead of UseBonus(-1).
constexpr int kMegaBonusBrick = 12;
constexpr int kMegaBonusStrikes = 20;
// How many strikes of one mega bonus may search further for a breakable cell.
constexpr int kMegaBonusPreferred = 6;
constexpr float kStrikeHoldSeconds = 1.0f;
constexpr float kHitHoldSeconds = 0.5f;
constexpr float kSwapHoldSeconds = 1.0f;
constexpr float kChainHoldExtraSeconds = 0.8f;
// Number of pair swaps in one shuffle.
constexpr int kShufflePasses = 30;
// Random picks allowed when looking for a single fitting cell.
constexpr int kPicks = 20;
} // namespace

// Forwards to the field listener; with none set the report is dropped.
void GamePlayActions::Report(int column, int row, int color, bool chain1, bool chain2, bool box, bool cell, int type)
{
    if (FieldListener* listener = GetListener())
        listener->OnBrickExploded(column, row, color, chain1, chain2, box, cell, type);
}

// Returns kResultNothing for cells outside the board, empty, busy or holding the key. A boxed
// brick survives and is only recorded, so BreakBoxesNearExplosions opens its box later. A chained
// plain brick loses one chain level and survives: a double chain loses the double flag first, the
// next hit the single one. Otherwise the brick is replaced by an empty one, and the cell may also
// break.
int GamePlayActions::ExplodeCell(int column, int row, int type)
{
    if (!IsInside(column, row))
        return kResultNothing;
    BrickBase* brick = GetBrick(column, row);
    // The id is kept here because the brick object is replaced below.
    const int id = brick->GetId();
    if (id == kBrickEmpty || brick->IsBusy() || id == kBrickKey)
        return kResultNothing;
    // Either chain flag counts as chained; special bricks explode through both.
    const bool chained = brick->HasFlags(kBrickChained | kBrickDoubleChained);
    const bool special = GetBrickKind(id) == kSpecialKind;
    if (brick->HasFlags(kBrickBoxed)) {
        mExplodedCells.emplace_back(column, row);
        return kResultBoxed;
    }
    if (chained && !special) {
        const bool second = brick->HasFlags(kBrickDoubleChained);
        brick->ClearFlags(second ? kBrickDoubleChained : kBrickChained);
        HoldSlot(column, row);
        Report(column, row, 0, !second, second, false, false, type);
        return kResultChainLost;
    }
    // A chained special brick is not recorded, so it opens no boxes nearby.
    if (!chained)
        mExplodedCells.emplace_back(column, row);
    const bool energized = brick->HasFlags(kBrickEnergized);
    ReplaceBrick(column, row, kBrickEmpty)->SetCell(column, row);
    HoldSlot(column, row);
    Report(column, row, id, false, false, false, false, type);
    int result = kResultDestroyed;
    // Lightning on a special brick, or any energized brick, queues a blast that runs after
    // kDelayedExplosionTicks calls of ProcessDelayedExplosions.
    if ((type == kExplodeLightning && special) || energized)
        QueueDelayedExplosion(id, kDelayedExplosionTicks, column, row);
    // Big-match and energizer blasts destroy bricks but leave breakable cells whole; the result 7
    // still carries the destroyed bit.
    if ((GetCellFlags(column, row) & kCellBreakable) && type != kExplodeBigMatch && type != kExplodeEnergizer) {
        GetCell(column, row)->ClearFlags(kCellBreakable);
        Report(column, row, 0, false, false, false, true, type);
        result = kResultCellBroken;
    }
    return result;
}

// Each recorded cell opens the box of itself and of the surrounding cells the grid reports as its
// neighbours. The broken set keeps one box from being reported twice in a pass when two explosions
// share a neighbour. Busy bricks keep their box.
void GamePlayActions::BreakBoxesNearExplosions()
{
    std::set<int> broken;
    const Grid* grid = GetGrid();
    for (const auto& [column, row] : mExplodedCells) {
        for (int dx = -1; dx <= 1; ++dx) {
            for (int dy = -1; dy <= 1; ++dy) {
                const int x = column + dx;
                const int y = row + dy;
                if (!HasCell(x, y))
                    continue;
                if (!(dx == 0 && dy == 0) && !grid->AreNeighbours(column, row, x, y))
                    continue;
                const int index = x + y * GetCellsPerSide();
                if (broken.count(index) || IsBrickBusy(x, y))
                    continue;
                BrickBase* brick = GetBrick(x, y);
                if (!brick->HasFlags(kBrickBoxed))
                    continue;
                brick->ClearFlags(kBrickBoxed);
                broken.insert(index);
                Report(x, y, 0, false, false, true, false, kExplodeBoxOnly);
            }
        }
    }
    // The list is emptied even when a busy brick kept its box, so that explosion is not tried
    // again.
    mExplodedCells.clear();
}

// Five passes of up to 22 random draws; each pass stops at its first boxed cell, so up to five
// cells are recorded, possibly the same one twice. Their boxes, and boxes around them, break at
// the next BreakBoxesNearExplosions.
bool GamePlayActions::MarkRandomBoxes()
{
    const int width = GetCellsPerSide();
    bool marked = false;
    for (int pass = 0; pass < 5; ++pass) {
        for (int draw = 0; draw < 22; ++draw) {
            const int column = RandomBelow(width);
            const int row = RandomBelow(width);
            if (IsBoxed(column, row)) {
                mExplodedCells.emplace_back(column, row);
                marked = true;
                break;
            }
        }
    }
    return marked;
}

// The four straight neighbours are always hit, while diagonals are hit only when energized;
// ExplodeCell itself rejects cells outside the board.
void GamePlayActions::BlastNeighbours(int column, int row)
{
    ExplodeCell(column + 1, row, kExplodeEnergizer);
    ExplodeCell(column - 1, row, kExplodeEnergizer);
    ExplodeCell(column, row + 1, kExplodeEnergizer);
    ExplodeCell(column, row - 1, kExplodeEnergizer);
    const int diagonals[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
    for (const auto& d : diagonals) {
        const int x = column + d[0];
        const int y = row + d[1];
        if (HasCell(x, y) && GetBrick(x, y)->HasFlags(kBrickEnergized))
            ExplodeCell(x, y, kExplodeEnergizer);
    }
    LaunchNeighbourBlast(column, row);
}

// The centre is included; if it already exploded it is empty and gives nothing.
void GamePlayActions::Blast3x3(int column, int row)
{
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            ExplodeCell(column + dx, row + dy, kExplodeBigMatch);
    LaunchBigMatchBlast(column, row);
}

// Skipping the four corners leaves 21 of the 25 cells.
void GamePlayActions::Blast5x5(int column, int row)
{
    for (int dx = -2; dx <= 2; ++dx)
        for (int dy = -2; dy <= 2; ++dy)
            if (!(std::abs(dx) == 2 && std::abs(dy) == 2))
                ExplodeCell(column + dx, row + dy, kExplodeBigMatch);
    LaunchSuperBigMatchBlast(column, row);
}

// Starts from the cell's centre, or from a screen point when either coordinate is negative: (-400,
// -300) starts the bolts at (400, 300) and explodes no cell. Each of 20 strikes picks a playable
// cell, avoiding cells already struck; while the preferred budget lasts, a strike whose cell is
// not breakable repicks up to 15 times, and only a successful search uses up budget. A strike that
// finds nothing launches no bolt; each bolt carries its target cell index and holds that cell for
// a second.
void GamePlayActions::MegaBonus(int column, int row)
{
    const Grid* grid = GetGrid();
    const bool onCell = column >= 0 && row >= 0;
    const int originX = onCell ? int(grid->GetCellCenterX(column, row)) : -column;
    const int originY = onCell ? int(grid->GetCellCenterY(column, row)) : -row;
    if (onCell)
        ExplodeCell(column, row, kExplodeMatch);
    const int width = GetCellsPerSide();
    std::set<int> struck;
    int preferred = kMegaBonusPreferred;
    // One pick: up to five tries for a cell not struck yet; else the last try as it is.
    auto pick = [&](int* x, int* y) {
        bool found = false;
        for (int attempt = 0; attempt < 5; ++attempt) {
            found = PickRandomPlayableCell(x, y);
            // The struck set lives across all strikes, so a cell is struck twice only when five
            // tries in a row found no new one.
            if (found && struck.insert(*x + *y * width).second)
                return true;
        }
        return found;
    };
    for (int strike = 0; strike < kMegaBonusStrikes; ++strike) {
        int x = -1;
        int y = -1;
        bool found = pick(&x, &y);
        // A strike keeps its first pick when the budget is spent or the pick is already breakable.
        if (preferred > 0 && !(found && IsBreakableCell(x, y))) {
            for (int repeat = 0; repeat < 15; ++repeat) {
                found = pick(&x, &y);
                if (found && IsBreakableCell(x, y)) {
                    --preferred;
                    break;
                }
            }
        }
        if (!found)
            continue;
        LaunchLightning(originX, originY, int(grid->GetCellCenterX(x, y)), int(grid->GetCellCenterY(x, y)),
                        new CB_Callback_P1<GamePlayActions, int>(this, &GamePlayActions::OnLightningArrived,
                                                                  x + y * width));
        AddHold(x, y, kStrikeHoldSeconds);
    }
}

// Undoes the column + row * width packing: width 9 and index 23 give column 5, row 2. The extra
// hold is added only when the explosion changed something; the hit effect plays in every case.
void GamePlayActions::OnLightningArrived(int cellIndex)
{
    const int width = GetCellsPerSide();
    const int column = cellIndex % width;
    const int row = cellIndex / width;
    if (ExplodeCell(column, row, kExplodeLightning) != kResultNothing)
        AddHold(column, row, kHitHoldSeconds);
    LaunchLightningHit(column, row);
}

void GamePlayActions::QueueDelayedExplosion(int brickId, int ticks, int column, int row)
{
    mDelayedExplosions.push_back({brickId, ticks, column, row});
}

// Boxes are broken first, then each entry loses one tick and runs when it reaches 0. The entry is
// copied and erased before running, and the index is not advanced, because UseBonus may explode
// cells and append new entries; those are counted down in this same pass, so a fresh 15 becomes 14
// at once. A special brick uses its bonus, and when UseBonus reports false it falls back to type
// 2.
void GamePlayActions::ProcessDelayedExplosions()
{
    BreakBoxesNearExplosions();
    // Entries added while the pass runs join it.
    for (size_t i = 0; i < mDelayedExplosions.size();) {
        if (--mDelayedExplosions[i].mTicksLeft > 0) {
            ++i;
            continue;
        }
        const DelayedExplosion entry = mDelayedExplosions[i];
        mDelayedExplosions.erase(mDelayedExplosions.begin() + std::ptrdiff_t(i));
        const bool special = GetBrickKind(entry.mBrickId) == kSpecialKind;
        bool used = false;
        if (special)
            used = UseBonus(entry.mBrickId == kMegaBonusBrick ? 1 : -1, entry.mColumn, entry.mRow);
        if (!special || !used)
            UseBonus(2, entry.mColumn, entry.mRow);
    }
}

// Up to 20 picks for a playable cell that is neither chained nor boxed. The cell is held for the
// effect's delay plus 0.8 seconds, and the chain itself is set only when the fly effect calls
// back; false means no cell was found.
bool GamePlayActions::ChainRandomBrick(float delaySeconds)
{
    int column = -1;
    int row = -1;
    bool found = false;
    for (int attempt = 0; attempt < kPicks && !found; ++attempt)
        found = PickRandomPlayableCell(&column, &row) && !IsChained(column, row) && !IsBoxed(column, row);
    if (!found)
        return false;
    AddHold(column, row, delaySeconds + kChainHoldExtraSeconds);
    const int index = column + row * GetCellsPerSide();
    LaunchFlyChain(column, row, false, delaySeconds,
                   new CB_Callback_P2<GamePlayActions, int, bool>(this, &GamePlayActions::OnChainEffectDone, index,
                                                                   false));
    return true;
}

// Out-of-range indices and cells without a cell are ignored. A double chain sets both flags,
// matching ExplodeCell, which removes the double flag first.
void GamePlayActions::ChainBrick(int cellIndex, bool doubleChain)
{
    const int width = GetCellsPerSide();
    if (cellIndex < 0 || cellIndex >= GetCellCount())
        return;
    const int column = cellIndex % width;
    const int row = cellIndex / width;
    if (!HasCell(column, row))
        return;
    BrickBase* brick = GetBrick(column, row);
    brick->SetFlags(kBrickChained);
    if (doubleChain)
        brick->SetFlags(kBrickDoubleChained);
}

void GamePlayActions::OnChainEffectDone(int cellIndex, bool doubleChain)
{
    ChainBrick(cellIndex, doubleChain);
    PlaySound("SOUND_CHAINED");
}

// The given cell, or none for (-1, -1), gets a new random brick and is kept out of the pairs. Each
// of 30 passes swaps two distinct playable cells, and a pass whose picks fail swaps nothing; a
// cell may be swapped in several passes.
void GamePlayActions::Shuffle(int column, int row)
{
    if (IsPlayableBrick(column, row))
        PlaceRandomBrick(column, row);
    for (int pass = 0; pass < kShufflePasses; ++pass) {
        int x1 = -1;
        int y1 = -1;
        bool first = false;
        for (int attempt = 0; attempt < kPicks && !first; ++attempt)
            first = PickRandomPlayableCell(&x1, &y1) && !(x1 == column && y1 == row);
        int x2 = -1;
        int y2 = -1;
        bool second = false;
        for (int attempt = 0; attempt < kPicks && !second; ++attempt)
            second = PickRandomPlayableCell(&x2, &y2) && !(x2 == x1 && y2 == y1) && !(x2 == column && y2 == row);
        if (first && second)
            SwapBricksAnimated(x1, y1, x2, y2);
    }
    LaunchShuffle();
}

// Makes half as many random draws as the board has cells (81 cells give 40), taking the first
// playable brick that can move; on false the outputs are left as they were.
bool GamePlayActions::PickRandomPlayableCell(int* column, int* row)
{
    const int width = GetCellsPerSide();
    const int tries = GetCellCount() / 2;
    for (int attempt = 0; attempt < tries; ++attempt) {
        const int x = RandomBelow(width);
        const int y = RandomBelow(width);
        if (IsPlayableBrick(x, y) && CanBrickMove(x, y)) {
            *column = x;
            *row = y;
            return true;
        }
    }
    return false;
}

// The bricks swap places at once and learn their new cells, then stay hidden until OnSwapDone
// while the exchange effect shows the motion; empty or busy bricks cancel the swap.
void GamePlayActions::SwapBricksAnimated(int column1, int row1, int column2, int row2)
{
    if (!IsInside(column1, row1) || !IsInside(column2, row2))
        return;
    BrickBase* first = GetBrick(column1, row1);
    BrickBase* second = GetBrick(column2, row2);
    if (first->GetId() == kBrickEmpty || second->GetId() == kBrickEmpty || first->IsBusy() || second->IsBusy())
        return;
    AddHold(column1, row1, kSwapHoldSeconds);
    AddHold(column2, row2, kSwapHoldSeconds);
    SwapBricks(column1, row1, column2, row2);
    GetBrick(column1, row1)->SetCell(column1, row1);
    GetBrick(column2, row2)->SetCell(column2, row2);
    GetBrick(column1, row1)->EnterState(kBrickStateHidden, 0);
    GetBrick(column2, row2)->EnterState(kBrickStateHidden, 0);
    const int width = GetCellsPerSide();
    LaunchBricksExchange(column1, row1, column2, row2,
                         new CB_Callback_P2<GamePlayActions, int, int>(this, &GamePlayActions::OnSwapDone,
                                                                        column1 + row1 * width,
                                                                        column2 + row2 * width));
}

void GamePlayActions::OnSwapDone(int index1, int index2)
{
    const int width = GetCellsPerSide();
    // Indices are range-checked because they arrive later through the callback.
    for (int index : {index1, index2})
        if (index >= 0 && index < GetCellCount())
            GetBrick(index % width, index / width)->LeaveState(kBrickStateHidden);
}
