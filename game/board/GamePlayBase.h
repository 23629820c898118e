#pragma once

#include "game/board/ComboManager.h"
#include "game/board/GamePlayDraw.h"
#include "game/board/GamePlayGfx.h"
#include "game/board/GamePlayMovement.h"
#include "game/board/LevelLayout.h"
#include "game/board/Solver.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

// The play object shared by every play mode: one field, its solver and combo manager,
// falling and refill, rotation, the level colours and the layout it was given. The modes
// derive from it, create their solver and register their combo keys.
class GamePlayBase : public GamePlayMovement,
                     public FieldListener,
                     public SolverListener,
                     public BrickListener,
                     public ComboManagerListener,
                     public GamePlayDraw,
                     public GamePlayGfx {
public:
    // Breakable cells left in the key phase and when no key is wanted.
    static constexpr int kKeyPhase = -1;
    static constexpr int kNoKeyPhase = -2;
    // Levels above this one get random boxes.
    static constexpr int kRandomBoxesAfterLevel = 8;

    GamePlayBase();
    ~GamePlayBase() override;

    // Field factories: every brick made here reports its landing to the play object.
    BrickBase* CreateBrick(int id) override;
    // A brick of one of the level's colours (colour 1 when the level has none).
    BrickBase* CreateRandomBrick() override;

    void SetLevelColors(const std::vector<int>& colors) override { mLevelColors = colors; }
    void GetLevelColors(std::vector<int>& colors) const override { colors = mLevelColors; }
    void ResolveLayoutColors(LevelLayout& layout) override;
    void ApplyLayout(const LevelLayout& layout) override;
    std::unique_ptr<LevelLayout> CaptureLayout() const override;

    void CancelInput() override { ClearSelection(); }
    void ClearSelection() override;
    void SetPaused(bool paused) override { mPaused = paused; }
    bool IsPaused() const override { return mPaused; }
    void SetHintsEnabled(bool enabled) override { mHintsEnabled = enabled; }
    int GetMoveCount() const override;
    void OnGameEvent(int event) override;
    void Update() override;
    void UpdateAnimations(float frames) override;
    void SetDrawAlpha(float alpha) override { GamePlayDraw::SetDrawAlpha(alpha); }
    void SetDrawTransform(float angle, float scale) override { GamePlayDraw::SetDrawTransform(angle, scale); }
    void Draw(Zorva::Graphics* g) override { GamePlayDraw::Draw(g); }
    bool IsRotationPending() const override { return GamePlayMovement::IsRotationPending(); }
    void SetRotation(int quarters) override;
    void RotateFieldTo(int quarters) override;

    void OnBrickExploded(int, int, int, bool, bool, bool, bool, int) override {}
    void OnMoveMade() override {}
    void OnBigMatch(int, int, int) override {}
    void OnSolverMove(int cellCount, const int* cellIndices) override;
    void OnBrickLanded(int, int) override {}
    void OnComboProgress(int, int, int, int) override {}
    void OnComboEnd(int, int, int, int) override {}

    // Cell index -> way steps from the key start, through orthogonal way cells.
    void ComputeWayDistances(std::map<int, int>& distances, int index, int distance) const;

    // Where the play object learns the current level number (the player's profile in the
    // game); levels above 8 get random boxes. Without a source the level counts as 0.
    static void SetCurrentLevelSource(std::function<int()> source);

    ISolver* GetSolver() const { return mSolver.get(); }
    ComboManager* GetComboManager() const { return mComboManager.get(); }
    int GetTickCounter() const { return mTickCounter; }
    int GetBreakableCellsLeft() const { return mBreakableCellsLeft; }
    bool HasRandomBoxes() const { return mRandomBoxes; }
    bool IsResolvePending() const { return mResolvePending; }
    // The cells of the last hint move.
    const std::vector<int>& GetHintCells() const { return mHintCells; }

protected:
    void SetSolver(std::unique_ptr<ISolver> solver) { mSolver = std::move(solver); }

    int mTickCounter = 0;
    int mSelectedColumn = -1;
    int mSelectedRow = -1;
    bool mPaused = false;
    bool mHintsEnabled = true;
    bool mRandomBoxes = false;
    bool mResolvePending = true;
    int mBreakableCellsLeft = 0;
    std::vector<int> mLevelColors;
    std::unique_ptr<ISolver> mSolver;
    std::unique_ptr<ComboManager> mComboManager;
    std::vector<int> mHintCells;
};
