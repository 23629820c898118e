#pragma once

#include "game/board/FieldBase.h"
#include "game/board/IGamePlay.h"

// How bricks fall into gaps and enter from the top, which bricks may be used, moved or
// exploded, and the board's rotation state. Down is always increasing row: a turned board
// turns the field model itself once the turn is over.
class GamePlayMovement : public virtual IGamePlay, public virtual FieldBase {
public:
    static constexpr float kQuarterTurn = 1.5707963f;

    // Every test is false outside the field; a cell is a slot whose type is not 0.
    bool HasCell(int column, int row) const;
    bool IsEmptyCell(int column, int row) const;
    bool IsBreakableCell(int column, int row) const;
    bool IsBoxed(int column, int row) const;
    bool IsChained(int column, int row) const;
    bool CanBrickMove(int column, int row) const;
    // Busy brick or held slot.
    bool IsBrickBusy(int column, int row) const;
    bool IsPlayableBrick(int column, int row) const;
    bool IsSpecialBrick(int column, int row) const;

    // Moves the brick at the source into the empty target; the source is held 5 ticks.
    bool TryFallInto(int column, int row, int fromColumn, int fromRow);
    bool FillFromAbove(int column, int row);
    // An empty cell that nothing above can still fill.
    bool NeedsRefill(int column, int row) const;
    // One gravity pass: every brick falls at most one step; with refill, at most one new
    // brick per column enters the topmost gap nothing can fill. True when a brick fell.
    bool StepGravity(bool refill);

    void SetRotation(int quarters) override;
    void RotateFieldTo(int quarters) override;
    bool IsRotationPending() const override { return mRotationPending; }
    int GetRotation() const override;
    float GetRotationAngle() const { return mRotationAngle; }

protected:
    GamePlayMovement() = default;

private:
    int HoldAt(int column, int row) const { return GetSlot(column, row).mHoldCounter; }

    bool mRotationPending = false;
    float mRotationAngle = 0;
    int mQuarterTurns = 0;
};
