/*
 * Implements the swap game on top of GamePlayBase. Clicks and drags pick a brick and a neighbour,
 * and IsValidSwap decides between exchanging them and a bounce. On a fixed tick interval, Update
 * runs FindAndExplodeLines, which numbers every run of three in a marks grid, merges touching runs
 * under one number, explodes each number's cells and reports combo hits. mLastSwap carries the two
 * cells of the latest player swap from OnCellClicked to the explosion pass, which uses it once for
 * OnBigMatch and then clears it.
 */
#include "game/board/GamePlaySwap.h"

#include "game/board/CellFlags.h"
#include "game/board/Grid.h"
#include "game/effects/RandomFunctions.h"

namespace {
constexpr int kLineSearchTicks = 20;
constexpr int kSwapMasterKey = 5;
constexpr float kPlayerSwapHoldSeconds = 0.2f;
constexpr float kLastMoveDelaySeconds = 0.5f;
constexpr int kExtraColorDraws = 51;
} // namespace

GamePlaySwap::GamePlaySwap()
{
    SetSolver(std::make_unique<SolverSwap>(this, this));
    // Registers the three combo keys used below: key 0, the swap-master key hit by cascading
    // lines, and the wrong-move key hit by bounced swaps.
    mComboManager->AddCombo(0, 1.5f, 3);
    mComboManager->AddCombo(kSwapMasterKey, 1.0f, 3);
    mComboManager->AddCombo(kWrongMoveKey, 0.6f, 5);
}

bool GamePlaySwap::WouldMakeLine(const LevelLayout& layout, int column, int row, int code)
{
    auto has = [&](int x, int y) { return layout.Contains(x, y) && layout.At(x, y).mBrickCode == code; };
    // Cells outside the layout count 0. Example: matching codes at column-2 and column-1 give
    // horizontal 2, which counts as a line.
    const int horizontal = has(column - 2, row) + has(column - 1, row) + has(column + 1, row) + has(column + 2, row);
    const int vertical = has(column, row - 2) + has(column, row - 1) + has(column, row + 1) + has(column, row + 2);
    return horizontal >= 2 || vertical >= 2;
}

void GamePlaySwap::ResolveLayoutColors(LevelLayout& layout)
{
    GamePlayBase::ResolveLayoutColors(layout);
    const int count = int(mLevelColors.size());
    if (count == 0)
        return; // no colour to give: the cells stay random and get colour 1
    for (int row = 0; row < layout.GetHeight(); ++row) {
        for (int column = 0; column < layout.GetWidth(); ++column) {
            LevelLayoutCell& cell = layout.At(column, row);
            if (cell.mCellType == kCellTypeNone ||
                (cell.mBrickCode != kRandomBrickCode && cell.mBrickCode != kRandomBrickCodeAlt))
                continue;
            // Draws a colour, then redraws up to 51 more times while it would form a line. If all
            // 52 draws would, the last one is kept, so crowded layouts can still start with lines.
            int g = RandomBelow(count);
            for (int draw = 0; draw < kExtraColorDraws && WouldMakeLine(layout, column, row, mLevelColors[size_t(g)]);
                 ++draw)
                g = RandomBelow(count);
            // Only the low byte of the colour is stored in the cell.
            cell.mBrickCode = uint8_t(mLevelColors[size_t(g)] & 0xff);
        }
    }
}

void GamePlaySwap::OnMouseDownCell(int column, int row, int button)
{
    // A right click, or a click on a cell that is not a playable, non-special brick, drops any
    // selection instead.
    if (button != kRightButton && IsPlayableBrick(column, row) && !IsSpecialBrick(column, row))
        OnCellClicked(column, row);
    else
        ClearSelection();
}

void GamePlaySwap::OnMouseDragCell(int /*fromColumn*/, int /*fromRow*/, int toColumn, int toRow)
{
    // Dragging onto a playable cell while something is selected acts as the second click, so the
    // neighbour and swap checks of OnCellClicked still apply.
    if (HasSelection() && IsPlayableBrick(toColumn, toRow))
        OnCellClicked(toColumn, toRow);
}

void GamePlaySwap::ClearSelection()
{
    // The highlight is removed while the selected coordinates are still set, and the base call
    // then clears the selection.
    if (HasSelection())
        UnhighlightSelected(mSelectedColumn, mSelectedRow);
    GamePlayBase::ClearSelection();
}

void GamePlaySwap::OnCellClicked(int column, int row)
{
    const int sc = mSelectedColumn;
    const int sr = mSelectedRow;
    const int width = GetCellsPerSide();
    // The swap branch needs a selection, two playable movable bricks and grid neighbours. Any
    // other click falls through to deselecting or reselecting.
    if (HasSelection() && IsPlayableBrick(sc, sr) && IsPlayableBrick(column, row) && CanBrickMove(sc, sr) &&
        CanBrickMove(column, row) && GetGrid()->AreNeighbours(sc, sr, column, row)) {
        if (IsValidSwap(sc, sr, column, row, true)) {
            // Stored as row * width + column: index 0 is the clicked cell and index 1 the earlier
            // selected one. Example: with width 8, a click at column 3, row 2 gives 19.
            mLastSwap[0] = row * width + column;
            mLastSwap[1] = sr * width + sc;
            // After the exchange, each brick object animates into its new cell and both cells are
            // held for 0.2 s.
            SwapBricks(sc, sr, column, row);
            GetBrick(sc, sr)->MoveToCell(sc, sr);
            GetBrick(column, row)->MoveToCell(column, row);
            AddHold(sc, sr, kPlayerSwapHoldSeconds);
            AddHold(column, row, kPlayerSwapHoldSeconds);
            UnhighlightSelected(column, row);
            OnMoveMade();
            // When the move count reads 1 after this move, the board gets an extra 0.5 s delay.
            if (GetMoveCount() == 1)
                AddBoardDelay(kLastMoveDelaySeconds);
        } else {
            UnhighlightSelected(sc, sr);
            // A swap that makes no line leaves the bricks in place, plays the bounce and counts a
            // wrong-move combo hit at the clicked cell.
            AnimateWrongSwap(sc, sr, column, row);
            PlaySound("SOUND_SWAP_ITEM_WRONG");
            mComboManager->RegisterHit(kWrongMoveKey, column, row);
        }
        ClearSelection();
        return;
    }
    if (column == sc && row == sr) {
        ClearSelection();
        return;
    }
    ClearSelection();
    // Chained bricks can't be selected, but the click has still cleared the old selection.
    if (IsChained(column, row))
        return;
    mSelectedColumn = column;
    mSelectedRow = row;
    HighlightSelected(column, row);
    PlaySound("SOUND_SWAP_ITEM_SELECT");
}

bool GamePlaySwap::InLine(int column, int row, int color, bool busyCheck, bool holds) const
{
    if (!HasCell(column, row) || GetBrickId(column, row) != color || IsBoxed(column, row))
        return false;
    if (!busyCheck)
        return true;
    // With holds, the play's IsBrickBusy decides; without, only the brick object's own IsBusy
    // does.
    return holds ? !IsBrickBusy(column, row) : !GetBrick(column, row)->IsBusy();
}

int GamePlaySwap::CountRun(int color, int column, int row, int skipColumn, int skipRow, int direction,
                           bool busyCheck) const
{
    if (color == kBrickEmpty || IsBoxed(column, row))
        return 0;
    if (busyCheck && IsBrickBusy(column, row))
        return 0;
    int count = 0;
    int x = column;
    int y = row;
    while (Grid::StepInDirection(x, y, &x, &y, direction)) {
        // The partner cell of a swap ends the run, since its brick is the one moving away.
        // Example: matching ids in the two cells to the right count 2 in direction 1.
        if ((x == skipColumn && y == skipRow) || !InLine(x, y, color, busyCheck, true))
            break;
        ++count;
    }
    return count;
}

bool GamePlaySwap::IsValidSwap(int column1, int row1, int column2, int row2, bool busyCheck) const
{
    if (!IsInside(column1, row1) || !IsInside(column2, row2))
        return false;
    const int a = GetBrickId(column2, row2);
    const int b = GetBrickId(column1, row1);
    // Direction pairs per axis: right with left, then down with up.
    const int axes[2][2] = {{1, 3}, {2, 4}};
    for (const auto& axis : axes) {
        // a is cell 2's brick measured as if it stood at cell 1, and b the other way round. A run
        // of two on one side, or runs on both sides adding to two, make a line of three. Example:
        // one match left and one right of cell 1 gives 1 + 1 = 2.
        const int aForward = CountRun(a, column1, row1, column2, row2, axis[0], busyCheck);
        if (aForward >= 2 || aForward + CountRun(a, column1, row1, column2, row2, axis[1], busyCheck) >= 2)
            return true;
        const int bForward = CountRun(b, column2, row2, column1, row1, axis[0], busyCheck);
        if (bForward >= 2 || bForward + CountRun(b, column2, row2, column1, row1, axis[1], busyCheck) >= 2)
            return true;
    }
    return false;
}

bool GamePlaySwap::MarkLine(std::vector<int>& marks, int column, int row, int direction, int number,
                            bool busyCheck) const
{
    const int color = GetBrickId(column, row);
    if (color == kBrickEmpty || IsSpecialBrick(column, row) || IsBoxed(column, row))
        return false;
    // A cell needs at least two matches ahead. In a run of four, the second cell also qualifies,
    // but it finds the marks already set in the first pass below.
    if (CountRun(color, column, row, -1, -1, direction, busyCheck) < 2)
        return false;
    const int side = GetCellsPerSide();
    bool fresh = true;
    int x = column;
    int y = row;
    // First pass: walks the run looking for a cell already marked by an earlier run, such as where
    // a horizontal and a vertical line cross. Its number is reused so touching lines explode
    // together.
    do {
        if (!InLine(x, y, color, busyCheck, true))
            break;
        if (marks[size_t(x + y * side)] != 0) {
            number = marks[size_t(x + y * side)];
            fresh = false;
            break;
        }
    } while (Grid::StepInDirection(x, y, &x, &y, direction));
    x = column;
    y = row;
    // The second pass writes the number over the run, checking only the bricks' own busy state.
    do {
        if (!InLine(x, y, color, busyCheck, false))
            break;
        marks[size_t(x + y * side)] = number;
    } while (Grid::StepInDirection(x, y, &x, &y, direction));
    // True only when a new number was used, so the caller advances its line count just for new
    // lines.
    return fresh;
}

int GamePlaySwap::ExplodeLine(const std::vector<int>& marks, int number, int* size)
{
    const int side = GetCellsPerSide();
    std::vector<int> cells;
    int result = 0;
    for (int index = 0; index < int(marks.size()); ++index) {
        if (marks[size_t(index)] != number)
            continue;
        result |= ExplodeCell(index % side, index / side, kExplodeMatch);
        cells.push_back(index);
    }
    *size = int(cells.size());
    bool swapped = false;
    for (int index : cells)
        swapped |= index == mLastSwap[0] || index == mLastSwap[1];
    // A line that holds neither cell of the last player swap counts as a cascade. It gets a
    // swap-master hit at its middle cell in index order, for example the second of three.
    if (!swapped && !cells.empty()) {
        const int middle = cells[cells.size() / 2];
        mComboManager->RegisterHit(kSwapMasterKey, middle % side, middle / side);
    }
    return result;
}

void GamePlaySwap::FindAndExplodeLines()
{
    const int side = GetCellsPerSide();
    std::vector<int> marks(size_t(side * side), 0);
    int lines = 0;
    for (int row = 0; row < side; ++row)
        for (int column = 0; column < side; ++column)
            for (int direction : {1, 2})
                if (MarkLine(marks, column, row, direction, lines + 1, true))
                    ++lines;
    if (lines == 0)
        return;
    // Indexed by line number; slot 0 stays unused.
    std::vector<int> sizes(size_t(lines + 1), 0);
    int result = 0;
    for (int number = 1; number <= lines; ++number)
        result |= ExplodeLine(marks, number, &sizes[size_t(number)]);
    // When no explosion reports the destroyed bit, the last swap stays stored for a later pass.
    if ((result & kDestroyedBit) == 0)
        return;
    int taken = -1;
    // Pass 0 looks for the clicked cell of the last swap, and pass 1 for the selected one. A cell
    // counts only when it is marked and now empty; -1 never matches an index.
    for (int pass = 0; pass < 2 && taken < 0; ++pass) {
        for (int index = 0; index < side * side; ++index) {
            if (marks[size_t(index)] > 0 && GetBrickId(index % side, index / side) == kBrickEmpty &&
                index == mLastSwap[pass]) {
                taken = index;
                break;
            }
        }
    }
    if (taken < 0)
        return;
    // OnBigMatch receives the size of the line holding that cell. The swap is then forgotten so it
    // is rewarded only once.
    OnBigMatch(taken % side, taken / side, sizes[size_t(marks[size_t(taken)])]);
    mLastSwap[0] = -1;
    mLastSwap[1] = -1;
}

void GamePlaySwap::Update()
{
    // A selected brick that starts moving loses its selection.
    if (HasSelection() && GetBrick(mSelectedColumn, mSelectedRow)->IsBusy())
        ClearSelection();
    // The line search runs on every 20th tick value and is skipped while a rotation is pending.
    if (mTickCounter % kLineSearchTicks == 0 && !IsRotationPending())
        FindAndExplodeLines();
    GamePlayBase::Update();
    StepGravity(!mPaused);
    ProcessDelayedExplosions();
    StepFrame();
}

void GamePlaySwap::UpdateAnimations(float frames)
{
    GamePlayBase::UpdateAnimations(frames);
    // Effects update after the base and are drawn after it below, so they appear above the board.
    UpdateEffects(frames);
}

void GamePlaySwap::Draw(Zorva::Graphics* g)
{
    GamePlayDraw::Draw(g);
    DrawEffects(g);
}
