#pragma once

#include "game/board/GamePlayGfx.h"
#include "game/board/GamePlayMovement.h"

#include <utility>
#include <vector>

// What changes the board outside ordinary falling: single explosions with the rules of
// chained, boxed, energized and breakable cells, blasts, the two bonuses, the energizer's
// delayed blasts, the chaining penalty and the animated exchanges of a shuffle.
class GamePlayActions : public GamePlayGfx, public GamePlayMovement {
public:
    // Explosion causes, passed on to the field listener.
    static constexpr int kExplodeMatch = 0;
    static constexpr int kExplodeLightning = 1;
    static constexpr int kExplodeBigMatch = 2;
    static constexpr int kExplodeEnergizer = 3;
    static constexpr int kExplodeBoxOnly = 4;
    // ExplodeCell results; bit 2 set means a brick was destroyed.
    static constexpr int kResultNothing = 0;
    static constexpr int kResultBoxed = 1;
    static constexpr int kResultDestroyed = 3;
    static constexpr int kResultCellBroken = 7;
    static constexpr int kResultChainLost = 9;
    static constexpr int kDestroyedBit = 2;
    static constexpr int kDelayedExplosionTicks = 15;

    struct DelayedExplosion {
        int mBrickId;
        int mTicksLeft;
        int mColumn;
        int mRow;
    };

    int ExplodeCell(int column, int row, int type);
    // Once per tick: each recorded explosion breaks the boxes of its cell and its four
    // neighbours, unless the brick is moving or its slot is held.
    void BreakBoxesNearExplosions();
    // True when a boxed cell was found and marked to break.
    bool MarkRandomBoxes();
    void BlastNeighbours(int column, int row);
    void Blast3x3(int column, int row);
    void Blast5x5(int column, int row);
    // Negative coordinates name a screen point (-column, -row) the bolts start from.
    void MegaBonus(int column, int row);
    void OnLightningArrived(int cellIndex);
    void QueueDelayedExplosion(int brickId, int ticks, int column, int row);
    void ProcessDelayedExplosions();
    bool ChainRandomBrick(float delaySeconds);
    void OnChainEffectDone(int cellIndex, bool doubleChain);
    // Chains the brick in the cell, when there is one.
    void ChainBrick(int cellIndex, bool doubleChain);
    void Shuffle(int column, int row);
    bool PickRandomPlayableCell(int* column, int* row);
    void SwapBricksAnimated(int column1, int row1, int column2, int row2);
    void OnSwapDone(int index1, int index2);

    const std::vector<std::pair<int, int>>& GetExplodedCells() const { return mExplodedCells; }
    const std::vector<DelayedExplosion>& GetDelayedExplosions() const { return mDelayedExplosions; }

protected:
    GamePlayActions() = default;

private:
    void Report(int column, int row, int color, bool chain1, bool chain2, bool box, bool cell, int type);

    std::vector<std::pair<int, int>> mExplodedCells;
    std::vector<DelayedExplosion> mDelayedExplosions;
};
