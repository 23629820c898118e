#pragma once

#include "game/board/FieldBase.h"
#include "game/board/GamePlaySound.h"
#include "game/board/IGamePlay.h"
#include "game/effects/GfxManager.h"

#include <string>
#include <vector>

class baseCallback;
class LevelLayout;

// The play object's visual events: one launcher per event starts its effects (in the
// board list, which holds back the no-moves check while it is not empty, or the overlay
// list) and its sound; game events switch the visual states of every brick and cell.
// Every launch is also written to a short log that tools and tests read.
class GamePlayGfx : public GamePlaySound, public virtual IGamePlay, public virtual FieldBase {
public:
    // One launch: the launcher's name and its cell (the bolt's end point for lightning, -1
    // where the launcher has no position).
    struct Launch {
        std::string mName;
        int mColumn;
        int mRow;
    };

    // Where the energizer spark starts: from the lamps, or from the panel's side.
    static constexpr float kLampsX = 135, kLampsY = 500;
    static constexpr float kPanelX = 40, kPanelY = 365;

    GamePlayGfx() = default;
    ~GamePlayGfx() override;

    // One update tick: the board list, the overlay list, then the sounds.
    void StepFrame();
    void UpdateEffects(float frames);
    void DrawEffects(Zorva::Graphics* g);
    // Deletes every running effect (a new level, or the play object going away).
    void ClearEffects();
    GfxManager& GetBoardEffects() { return mBoardEffects; }
    GfxManager& GetOverlayEffects() { return mOverlayEffects; }
    bool HasBoardEffects() const override { return !mBoardEffects.IsEmpty(); }
    int GetEffectCount() const override { return mBoardEffects.Count() + mOverlayEffects.Count(); }

    // Brick visuals.
    void HighlightSelected(int column, int row);
    void UnhighlightSelected(int column, int row);
    void HighlightGroup(int column, int row, int size);
    void UnhighlightGroup(int column, int row);
    void AnimateWrongSwap(int column1, int row1, int column2, int row2);
    // Events 0..6 of the play screen; others change nothing here.
    void ApplyGameEvent(int event);

    // Launchers; cells are (column, row), callbacks are owned from here on.
    void AddBoardDelay(float seconds);
    void LaunchLampFlare(int column, int row, baseCallback* callback);
    void LaunchBricksExchange(int column1, int row1, int column2, int row2, baseCallback* callback);
    void LaunchFlyChain(int column, int row, bool doubleChain, float delay, baseCallback* callback);
    void LaunchCellBreak(int column, int row);
    void LaunchBrickExplosion(int column, int row, int color);
    void LaunchEnergizedExplosion(int column, int row, int color);
    void LaunchNeighbourBlast(int column, int row);
    void LaunchBoxBreak(int column, int row);
    void LaunchChainBreak(int column, int row, int chain);
    void LaunchHint(int column, int row);
    void LaunchBigMatchBlast(int column, int row);
    void LaunchSuperBigMatchBlast(int column, int row);
    void LaunchFlyText(const std::string& text, int column, int row);
    void LaunchNoMovesMessage();
    void LaunchShuffle();
    // A bolt from (x1, y1) to (x2, y2) in screen pixels; it waits a random moment first.
    void LaunchLightning(int x1, int y1, int x2, int y2, baseCallback* callback);
    void LaunchLightningHit(int column, int row);
    void LaunchLampsFlight(baseCallback* callback);
    void LaunchEnergizerStart();
    void LaunchEnergizerFly(bool fromLamps);
    void LaunchKeyAppear(int column, int row);
    void LaunchHoleAppear(int column, int row);
    void LaunchKeyDone(int column, int row);
    void LaunchLevelCompleted(const LevelLayout& layout, int column, int row);

    // The most recent launches, oldest first (the log keeps the last few hundred).
    const std::vector<Launch>& GetLaunches() const { return mLaunches; }
    int CountLaunches(const std::string& name) const;
    void ClearLaunches() { mLaunches.clear(); }

private:
    void Record(const char* name, int column, int row);
    static float CellX(int column, int row);
    static float CellY(int column, int row);
    void AddPyro(GfxManager& list, const std::string& name, int x, int y);

    GfxManager mBoardEffects;
    GfxManager mOverlayEffects;
    std::vector<Launch> mLaunches;
};
