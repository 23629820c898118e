/*
 * Gives the cell and brick tests that other play code uses to decide what may fall, move or be
 * played. It also holds the gravity step and the board's rotation state. StepGravity scans
 * bottom-up: each empty cell takes the nearest movable brick above it, and each column may then
 * get one new brick in its topmost gap that nothing above can fill. A hold counter placed on each
 * vacated slot spaces falls out over passes. Rotation is tracked in quarter turns; the field model
 * itself turns only when RotateFieldTo ends a pending turn.
 */
#include "game/board/GamePlayMovement.h"

#include "game/board/CellFlags.h"

namespace {
constexpr float kFallHoldSeconds = 0.05f;
}

bool GamePlayMovement::HasCell(int column, int row) const
{
    return IsInside(column, row) && GetCellType(column, row) != kCellTypeNone;
}

bool GamePlayMovement::IsEmptyCell(int column, int row) const
{
    return HasCell(column, row) && GetBrickId(column, row) == kBrickEmpty;
}

bool GamePlayMovement::IsBreakableCell(int column, int row) const
{
    return HasCell(column, row) && (GetCellFlags(column, row) & kCellBreakable) != 0;
}

bool GamePlayMovement::IsBoxed(int column, int row) const
{
    return HasCell(column, row) && (GetBrickFlags(column, row) & kBrickBoxed) != 0;
}

bool GamePlayMovement::IsChained(int column, int row) const
{
    return HasCell(column, row) && (GetBrickFlags(column, row) & (kBrickChained | kBrickDoubleChained)) != 0;
}

bool GamePlayMovement::CanBrickMove(int column, int row) const
{
    return HasCell(column, row) && GetBrickId(column, row) != kBrickEmpty && !IsChained(column, row);
}

bool GamePlayMovement::IsBrickBusy(int column, int row) const
{
    if (!IsInside(column, row))
        return false;
    return GetBrick(column, row)->IsBusy() || HoldAt(column, row) > 0;
}

bool GamePlayMovement::IsPlayableBrick(int column, int row) const
{
    if (!HasCell(column, row))
        return false;
    int id = GetBrickId(column, row);
    // Empty cells, the key, busy or held bricks and boxed bricks can never start a move.
    return id != kBrickEmpty && id != kBrickKey && !IsBrickBusy(column, row) && !IsBoxed(column, row);
}

bool GamePlayMovement::IsSpecialBrick(int column, int row) const
{
    return IsInside(column, row) && GetBrickKind(GetBrickId(column, row)) == 4;
}

bool GamePlayMovement::TryFallInto(int column, int row, int fromColumn, int fromRow)
{
    if (!IsInside(column, row) || !CanBrickMove(fromColumn, fromRow))
        return false;
    // A held target cannot take a brick. The slot vacated earlier in a pass is held, so a brick
    // cannot fall twice in one bottom-up pass.
    if (GetBrick(fromColumn, fromRow)->IsBusy() || HoldAt(fromColumn, fromRow) > 0 || HoldAt(column, row) > 0)
        return false;
    // The key may only fall into cells flagged as its way.
    if (GetBrickId(fromColumn, fromRow) == kBrickKey && (GetCellFlags(column, row) & kCellKeyWay) == 0)
        return false;
    MoveBrick(fromColumn, fromRow, column, row);
    GetBrick(column, row)->MoveToCell(column, row);
    // Holding the vacated slot stops it from being filled or refilled until the hold runs out.
    AddHold(fromColumn, fromRow, kFallHoldSeconds);
    return true;
}

bool GamePlayMovement::FillFromAbove(int column, int row)
{
    if (!IsEmptyCell(column, row))
        return false;
    // The brick directly above is tried first; only there can the key fall.
    if (TryFallInto(column, row, column, row - 1))
        return true;
    // Scanning upward, an empty, busy or held cell stops the search. Chained bricks, the key and
    // non-cells are passed over, so a movable brick can drop past them. With row 4 chained, the
    // brick at row 3 falls straight into row 5.
    for (int i = row - 1; i >= 0; --i) {
        if (IsEmptyCell(column, i) || GetBrick(column, i)->IsBusy() || HoldAt(column, i) > 0)
            return false;
        if (CanBrickMove(column, i) && GetBrickId(column, i) != kBrickKey)
            return TryFallInto(column, row, column, i);
    }
    return false;
}

bool GamePlayMovement::NeedsRefill(int column, int row) const
{
    if (!IsEmptyCell(column, row))
        return false;
    // Returns false as soon as something above could still fill the gap. An empty row 0 skips the
    // loop and needs refill.
    for (int i = row - 1; i >= 0; --i) {
        if (IsEmptyCell(column, i) || HoldAt(column, i) > 0)
            return false;
        if (CanBrickMove(column, i) && GetBrickId(column, i) != kBrickKey)
            return false;
    }
    return true;
}

bool GamePlayMovement::StepGravity(bool refill)
{
    const int side = GetCellsPerSide();
    bool moved = false;
    // The scan runs bottom-up so gaps low in the column are filled first.
    for (int row = side - 1; row >= 0; --row)
        for (int column = 0; column < side; ++column)
            moved |= FillFromAbove(column, row);
    if (!refill)
        return moved;
    for (int column = 0; column < side; ++column) {
        // The scan stops at the first held slot, so no new brick enters beneath a brick that has
        // just moved.
        for (int row = 0; row < side && HoldAt(column, row) <= 0; ++row) {
            if (NeedsRefill(column, row)) {
                PlaceRandomBrick(column, row)->EnterState(kBrickStateAppear, 0);
                // Only one new brick per column per pass; the next gap waits for later passes.
                break;
            }
        }
    }
    return moved;
}

void GamePlayMovement::SetRotation(int quarters)
{
    mRotationPending = true;
    mQuarterTurns = quarters;
    // The angle shows the current turn count while the turn is pending.
    mRotationAngle = float(quarters) * kQuarterTurn;
}

void GamePlayMovement::RotateFieldTo(int quarters)
{
    mRotationPending = false;
    // Whole quarter turns only; the difference is reduced so a large count costs nothing.
    long long steps = (static_cast<long long>(mQuarterTurns) - quarters) % 4;
    // The C++ remainder keeps the sign of the difference, so a negative one is lifted into 0–3.
    // From 1 to 2: (1 − 2) % 4 = −1 becomes 3 calls to Rotate90.
    if (steps < 0)
        steps += 4;
    for (long long i = 0; i < steps; ++i)
        Rotate90();
    mQuarterTurns = quarters;
    mRotationAngle = float(quarters) * kQuarterTurn;
}

int GamePlayMovement::GetRotation() const
{
    int r = mQuarterTurns % 4;
    // Normalises into 0–3: −1 gives 3, and 5 gives 1.
    return r < 0 ? r + 4 : r;
}
