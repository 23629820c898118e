#pragma once

#include <vector>

class GamePlayBase;
class SolverBase;

// Reads a play object's board as a player who knows what a level asks: which cracked cells
// are left, which boxes stand beside them, where the key is and which way it must fall to
// reach the keyhole. It turns none of this into input itself; the headless harness plays
// what it chooses. Cells are indices column + row * cells per side.
class LevelPilot {
public:
    explicit LevelPilot(const GamePlayBase& play);

    // Quarter turns of the board (positive counter-clockwise, negative clockwise) after
    // which the key's next fall on its shortest way to the keyhole goes down: 0 when that
    // fall already goes down, outside the key phase, once the key is home, or when no way
    // leads there.
    int QuartersTowardKeyhole() const;

    // The gesture of the solver's most useful move, in the order the mode takes it: the
    // path of a chain, one cell of a group, the two cells of a swap. Useful is what the
    // move's explosions reach: cracked cells, the bricks under the key down to its first
    // chained brick, the neighbours of boxed bricks; a move reaching none is one that
    // brings new colours beside them, else the lowest on the board. Empty when the solver
    // knows no move.
    struct Choice {
        std::vector<int> mGesture;
        long mWorth = 0; // what its explosions reach of the cell weights
    };
    Choice ChooseMove(SolverBase& solver) const;

    // What an explosion on each cell is worth to the level now (0 for most cells).
    std::vector<int> CellWeights() const;

private:
    // The cells a move explodes and its gesture, for one solver move.
    struct Candidate {
        std::vector<int> gesture;
        std::vector<int> exploded;
    };
    Candidate ChainCandidate(const std::vector<int>& cells, const std::vector<int>& weights) const;
    Candidate SwapCandidate(const std::vector<int>& cells) const;
    bool IsWay(int column, int row) const;

    const GamePlayBase& mPlay;
    int mSide;
};
