#pragma once

#include "game/board/GamePlayBase.h"
#include "game/board/PathStorage.h"

#include <memory>

// Chain mode (game type 3): a path through bricks of one colour, built by dragging with
// the button held or by clicking a first brick and moving over further ones; it explodes
// on release after a drag, or when the last brick of a clicked path is clicked again,
// once it has at least three bricks.
class GamePlayChain : public GamePlayBase {
public:
    static constexpr int kGameType = 3;

    GamePlayChain();
    ~GamePlayChain() override;

    void OnMouseEnterCell(int column, int row) override;
    void OnMouseDownCell(int column, int row, int button) override;
    void OnMouseDragCell(int fromColumn, int fromRow, int toColumn, int toRow) override;
    void OnMouseUpCell() override;
    void ClearSelection() override;
    bool HasSelection() const override { return mPath->Size() > 0; }
    void Update() override;
    void UpdateAnimations(float frames) override;
    void Draw(Zorva::Graphics* g) override;
    int GetGameType() const override { return kGameType; }

    bool ExtendPath(int column, int row);
    void ExplodePath();
    void ClearPath();
    PathStorage& GetPath() { return *mPath; }
    bool IsClickMode() const { return mClickMode; }

private:
    // A path whose bricks have left their cells (blown up, fallen) is dropped.
    void DropStalePath();

    std::unique_ptr<PathStorage> mPath;
    bool mClickMode = false;
};
