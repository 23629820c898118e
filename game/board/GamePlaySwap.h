#pragma once

#include "game/board/GamePlayBase.h"

#include <vector>

// Swap mode (game type 1, the default): a selected brick and a neighbouring one trade
// places when the exchange makes a straight line of three or more of one colour, and
// bounce back otherwise. Every 20 ticks all lines of three or more are marked and
// exploded; lines that touch explode as one.
class GamePlaySwap : public GamePlayBase {
public:
    static constexpr int kGameType = 1;

    GamePlaySwap();

    void ResolveLayoutColors(LevelLayout& layout) override;
    void OnMouseDownCell(int column, int row, int button) override;
    void OnMouseDragCell(int fromColumn, int fromRow, int toColumn, int toRow) override;
    void ClearSelection() override;
    bool HasSelection() const override { return mSelectedColumn >= 0; }
    void Update() override;
    void UpdateAnimations(float frames) override;
    void Draw(Zorva::Graphics* g) override;
    int GetGameType() const override { return kGameType; }

    void OnCellClicked(int column, int row);
    // Bricks of exactly that id in one straight run next to the cell (1 right, 2 down,
    // 3 left, 4 up), the cell itself not counted.
    int CountRun(int color, int column, int row, int skipColumn, int skipRow, int direction, bool busyCheck) const;
    // Would either brick stand in a line of three after the exchange?
    bool IsValidSwap(int column1, int row1, int column2, int row2, bool busyCheck) const;
    void FindAndExplodeLines();

    int GetLastSwapFirst() const { return mLastSwap[0]; }
    int GetLastSwapSecond() const { return mLastSwap[1]; }

    // Would a brick code at the cell of a layout stand beside two of its kind on one axis
    // (the two cells on either side, not necessarily next to each other)?
    static bool WouldMakeLine(const LevelLayout& layout, int column, int row, int code);

private:
    bool MarkLine(std::vector<int>& marks, int column, int row, int direction, int number, bool busyCheck) const;
    // Explodes every cell of the line; the explosions' results, and the size in size.
    int ExplodeLine(const std::vector<int>& marks, int number, int* size);
    bool InLine(int column, int row, int color, bool busyCheck, bool holds) const;

    int mLastSwap[2] = {-1, -1};
};
