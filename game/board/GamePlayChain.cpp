/*
 * Turns mouse input into a chain path of cells and explodes it. Clicks and drags call ExtendPath,
 * which adds the cell to the PathStorage and rehighlights every entry at a strength set by the
 * path length. A release after a drag, or a second click on the last cell, calls ExplodePath.
 * mClickMode tells a click-started path, which grows on mere mouse movement and outlives the
 * button release, from a drag, which explodes on release. Each Update tick drops the path once one
 * of its bricks has changed under it.
 */
#include "game/board/GamePlayChain.h"

#include "game/board/BoardArt.h"

#include <utility>
#include <vector>

namespace {
// A shorter path explodes nothing, and the callers then clear it.
constexpr int kMinimumPath = 3;
} // namespace

GamePlayChain::GamePlayChain() : mPath(std::make_unique<PathStorage>(this))
{
    mPath->GetArrowDrawer().SetImage(GetBoardArt().mPathArrow);
    SetSolver(std::make_unique<SolverChain>(this, this));
    mComboManager->AddCombo(0, 1.1f, 3);
}

GamePlayChain::~GamePlayChain() = default;

void GamePlayChain::OnMouseDownCell(int column, int row, int button)
{
    if (button == kRightButton) {
        ClearSelection();
        return;
    }
    if (!IsPlayableBrick(column, row))
        return;
    if (IsSpecialBrick(column, row)) {
        ClearSelection();
        return;
    }
    // A second click on the path's last brick explodes it; a click on any other playable brick
    // starts a new path there.
    if (!mClickMode) {
        mClickMode = true;
        ExtendPath(column, row);
    } else if (mPath->IsLast(column, row)) {
        ExplodePath();
        ClearSelection();
    } else {
        ClearSelection();
        mClickMode = true;
        ExtendPath(column, row);
    }
}

void GamePlayChain::OnMouseEnterCell(int column, int row)
{
    if (mClickMode && IsPlayableBrick(column, row))
        ExtendPath(column, row);
}

void GamePlayChain::OnMouseDragCell(int /*fromColumn*/, int /*fromRow*/, int toColumn, int toRow)
{
    // Holding the left button while moving turns a click-started path into a drag, so the release
    // that follows explodes it.
    if (mClickMode && IsLeftButtonDown())
        mClickMode = false;
    if (IsPlayableBrick(toColumn, toRow))
        ExtendPath(toColumn, toRow);
}

void GamePlayChain::OnMouseUpCell()
{
    // A click-started path survives the release; only a click on its last cell, a special brick or
    // a right click ends it.
    if (mClickMode)
        return;
    ExplodePath();
    ClearSelection();
}

void GamePlayChain::ClearSelection()
{
    ClearPath();
    GamePlayBase::ClearSelection();
    mClickMode = false;
}

void GamePlayChain::ClearPath()
{
    for (const PathStorage::Entry& entry : mPath->GetEntries())
        UnhighlightGroup(entry.mColumn, entry.mRow);
    mPath->Clear();
    mClickMode = false;
}

bool GamePlayChain::ExtendPath(int column, int row)
{
    if (!IsInside(column, row))
        return false;
    // Every entry is unhighlighted before Add and rehighlighted after it, since each brick's glow
    // depends on the path length: 4 entries give 0.5.
    for (const PathStorage::Entry& entry : mPath->GetEntries())
        UnhighlightGroup(entry.mColumn, entry.mRow);
    const int result = mPath->Add(column, row, GetBrick(column, row));
    // The pitch argument is the new path length, so each added brick sounds different from the one
    // before.
    if (result > 0)
        PlaySoundEx("SOUND_CHAIN_ITEM_SELECT", float(mPath->Size()), 0);
    // Add refused the cell and no path is left: the selection is reset, and with the button still
    // held the cell starts a fresh path.
    if (result == 0 && mPath->Size() == 0) {
        ClearSelection();
        if (IsLeftButtonDown())
            mPath->Add(column, row, GetBrick(column, row));
    }
    for (const PathStorage::Entry& entry : mPath->GetEntries())
        HighlightGroup(entry.mColumn, entry.mRow, mPath->Size());
    return false;
}

void GamePlayChain::ExplodePath()
{
    const int size = mPath->Size();
    if (size < kMinimumPath)
        return;
    // The cells first: exploding replaces the bricks the path points at.
    std::vector<std::pair<int, int>> cells;
    for (const PathStorage::Entry& entry : mPath->GetEntries())
        cells.emplace_back(entry.mColumn, entry.mRow);
    int result = 0;
    // Results are OR-ed, so one destroyed brick is enough to count the move; if none is destroyed,
    // OnMoveMade and OnBigMatch are skipped.
    for (const auto& [column, row] : cells)
        result |= ExplodeCell(column, row, kExplodeMatch);
    if ((result & kDestroyedBit) == 0)
        return;
    OnMoveMade();
    // The big-match effect goes on the cell where the path ended, with the length taken before
    // exploding.
    OnBigMatch(cells.back().first, cells.back().second, size);
}

void GamePlayChain::DropStalePath()
{
    for (const PathStorage::Entry& entry : mPath->GetEntries()) {
        // The stored brick must still be the one GetBrick returns for its cell, so one fallen or
        // replaced brick ends the whole path.
        if (!IsInside(entry.mColumn, entry.mRow) || GetBrick(entry.mColumn, entry.mRow) != entry.mBrick) {
            ClearSelection();
            return;
        }
    }
}

void GamePlayChain::Update()
{
    GamePlayBase::Update();
    StepGravity(!mPaused);
    ProcessDelayedExplosions();
    StepFrame();
    mPath->StepArrows();
    // Runs last so it sees the gravity and explosions of this same tick.
    DropStalePath();
}

void GamePlayChain::UpdateAnimations(float frames)
{
    GamePlayBase::UpdateAnimations(frames);
    UpdateEffects(frames);
}

void GamePlayChain::Draw(Zorva::Graphics* g)
{
    GamePlayDraw::Draw(g);
    // The path and its arrows are hidden while paused; effects are drawn over everything.
    if (!mPaused)
        mPath->Draw(g);
    DrawEffects(g);
}
