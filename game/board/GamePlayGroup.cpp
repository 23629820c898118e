/*
 * Lets the pointer pick out a connected group of same-coloured bricks and lets a click explode it.
 * The pointer's cell is remembered, and FloodMark flags the group in the cells themselves; a group
 * of fewer than three has its flags wiped at once. A click re-marks the group from the remembered
 * cell, clears each flag, and explodes every marked cell. Because the board changes as bricks
 * fall, Update refreshes the marks while the board is busy and once more when it settles.
 */
#include "game/board/GamePlayGroup.h"

#include "game/board/CellFlags.h"
#include "game/board/Grid.h"

namespace {
constexpr int kMinimumGroup = 3;
constexpr int kHoverRefreshTicks = 10;
} // namespace

GamePlayGroup::GamePlayGroup()
{
    SetSolver(std::make_unique<SolverChain>(this, this));
    // The wrong-move tracker is the one a click that destroys nothing feeds.
    mComboManager->AddCombo(0, 0.8f, 3);
    mComboManager->AddCombo(kWrongMoveKey, 0.4f, 5);
}

// Recursive: the cell is flagged before its neighbours are visited, so a cell already reached
// returns 0 and each brick is counted once. Three same bricks in a line give 1 + 1 + 1 = 3.
int GamePlayGroup::FloodMark(int column, int row)
{
    if (!HasCell(column, row) || (GetCellFlags(column, row) & kCellGroupMark) || IsSpecialBrick(column, row) ||
        !IsPlayableBrick(column, row))
        return 0;
    GetCell(column, row)->SetFlags(kCellGroupMark);
    int size = 1;
    const int id = GetBrickId(column, row);
    const Grid* grid = GetGrid();
    for (int dx = -1; dx <= 1; ++dx) {
        for (int dy = -1; dy <= 1; ++dy) {
            const int x = column + dx;
            const int y = row + dy;
            if (grid->AreNeighbours(column, row, x, y) && HasCell(x, y) && GetBrickId(x, y) == id &&
                IsPlayableBrick(x, y))
                size += FloodMark(x, y);
        }
    }
    return size;
}

void GamePlayGroup::ClearMarks()
{
    const int side = GetCellsPerSide();
    for (int index = 0; index < GetCellCount(); ++index) {
        GetCell(index % side, index / side)->ClearFlags(kCellGroupMark);
        // Every cell is unhighlighted, not only marked ones, so a highlight left by an earlier
        // group cannot survive.
        UnhighlightGroup(index % side, index / side);
    }
}

void GamePlayGroup::OnMouseEnterCell(int column, int row)
{
    // Stored for RefreshHover, which rebuilds the group from here rather than from the arguments
    // of later events.
    mSelectedColumn = column;
    mSelectedRow = row;
    const int size = FloodMark(column, row);
    // FloodMark leaves its flags behind, so a group too small to play must be unmarked here.
    if (size < kMinimumGroup) {
        ClearMarks();
        return;
    }
    const int side = GetCellsPerSide();
    for (int index = 0; index < GetCellCount(); ++index)
        if (GetCellFlags(index % side, index / side) & kCellGroupMark)
            HighlightGroup(index % side, index / side, size);
}

void GamePlayGroup::OnMouseLeaveCell(int /*column*/, int /*row*/)
{
    ClearMarks();
    ClearSelection();
}

void GamePlayGroup::OnMouseDragCell(int fromColumn, int fromRow, int toColumn, int toRow)
{
    OnMouseLeaveCell(fromColumn, fromRow);
    OnMouseEnterCell(toColumn, toRow);
}

void GamePlayGroup::RefreshHover()
{
    const int column = mSelectedColumn;
    const int row = mSelectedRow;
    OnMouseLeaveCell(column, row);
    OnMouseEnterCell(column, row);
}

void GamePlayGroup::OnMouseDownCell(int column, int row, int /*button*/)
{
    // The group is taken anew from the board as it is now.
    RefreshHover();
    int count = 0;
    const int side = GetCellsPerSide();
    for (int x = 0; x < side; ++x) {
        for (int y = 0; y < side; ++y) {
            if (!(GetCellFlags(x, y) & kCellGroupMark))
                continue;
            // Flags are cleared before each explosion so no mark outlives the click.
            GetCell(x, y)->ClearFlags(kCellGroupMark);
            UnhighlightGroup(x, y);
            // Only cells the explosion actually destroyed count toward the move.
            if (ExplodeCell(x, y, kExplodeMatch) & kDestroyedBit)
                ++count;
        }
    }
    if (count > 0) {
        OnMoveMade();
        OnBigMatch(column, row, count);
    } else {
        mComboManager->RegisterHit(kWrongMoveKey, column, row);
    }
}

void GamePlayGroup::ClearSelection()
{
    ClearMarks();
    GamePlayBase::ClearSelection();
}

void GamePlayGroup::Update()
{
    GamePlayBase::Update();
    StepGravity(!mPaused);
    ProcessDelayedExplosions();
    StepFrame();
    const bool busy = IsBusy();
    // Tracks the busy-to-idle edge so the hover is rebuilt exactly once when the board settles.
    if (busy && !mBusySeen) {
        mBusySeen = true;
    } else if (!busy && mBusySeen) {
        mBusySeen = false;
        RefreshHover();
    }
    // While bricks move, the marked group is re-taken every tenth tick so the highlight follows
    // the changing board.
    if (busy && mTickCounter % kHoverRefreshTicks == 0)
        RefreshHover();
}

void GamePlayGroup::UpdateAnimations(float frames)
{
    GamePlayBase::UpdateAnimations(frames);
    UpdateEffects(frames);
}

void GamePlayGroup::Draw(Zorva::Graphics* g)
{
    GamePlayDraw::Draw(g);
    DrawEffects(g);
}
