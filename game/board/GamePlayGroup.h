#pragma once

#include "game/board/GamePlayBase.h"

// Group mode (game type 2): the pointer highlights the connected group of one colour
// under it when it has at least three bricks; a click explodes it. The group is marked in
// the cells themselves (cell flag 16); a click that explodes nothing is a wrong move.
class GamePlayGroup : public GamePlayBase {
public:
    static constexpr int kGameType = 2;

    GamePlayGroup();

    void OnMouseEnterCell(int column, int row) override;
    void OnMouseLeaveCell(int column, int row) override;
    void OnMouseDownCell(int column, int row, int button) override;
    void OnMouseDragCell(int fromColumn, int fromRow, int toColumn, int toRow) override;
    void ClearSelection() override;
    bool HasSelection() const override { return false; }
    void Update() override;
    void UpdateAnimations(float frames) override;
    void Draw(Zorva::Graphics* g) override;
    int GetGameType() const override { return kGameType; }

    // Marks the group from the cell on; its size (0 when the cell starts none).
    int FloodMark(int column, int row);
    void ClearMarks();
    void RefreshHover();

private:
    bool mBusySeen = false;
};
