#pragma once

#include "game/board/GamePlayBase.h"

#include <cstdint>
#include <vector>

// Plays a play object without a screen: seeds the game's random numbers, hands it a level,
// steps it tick by tick as the play screen does (Update, then the animations by one tick)
// and feeds input as cell events. Tests and tools drive whole levels through it.
class GamePlayHarness {
public:
    GamePlayHarness(GamePlayBase& play, uint32_t seed);

    // Colours, colour codes resolved, then the layout applied.
    void StartLevel(const LevelLayout& layout, const std::vector<int>& colors);
    void Tick();
    void Run(int ticks);
    int GetTicks() const { return mTicks; }

    void Press(int column, int row, int button = 0);
    void Drag(int fromColumn, int fromRow, int toColumn, int toRow);
    void Release();
    void Hover(int column, int row);

    // The cells of one move the solver found, chosen with the game's random numbers (cell
    // indices, ascending); empty when there is none.
    std::vector<int> PickSolverMove();
    // Takes the bricks of the given cells off the board, as an explosion would, so that
    // falling and refill take over; cells off the board are passed over.
    void RemoveBricks(const std::vector<int>& cells);

private:
    GamePlayBase& mPlay;
    int mTicks = 0;
};
