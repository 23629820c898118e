#pragma once

#include "game/board/FieldBase.h"

#include <cstdint>
#include <vector>

// Told the cells of one hint move: indices column + row * cells per side, ascending.
class SolverListener {
public:
    virtual ~SolverListener() = default;
    virtual void OnSolverMove(int cellCount, const int* cellIndices) = 0;
};

// Finds and counts the moves a play mode allows, and hints one of them after the player
// has been idle for six seconds.
class ISolver {
public:
    virtual ~ISolver() = default;
    virtual void ResetIdle() = 0;
    // Once per update tick while the game runs.
    virtual void TickIdle() = 0;
    virtual int Solve() = 0;
    virtual int GetMoveCount() const = 0;
    virtual void Unused(int /*value*/) {}
};

// What both solvers share: the labels (0 free, k part of move k) and the idle hint.
class SolverBase : public ISolver {
public:
    static constexpr int kIdleTicks = 600;

    SolverBase(const FieldBase* field, SolverListener* listener);
    void ResetIdle() override { mIdleCounter = 0; }
    void TickIdle() override;
    int GetMoveCount() const override { return mMoveCount; }
    int GetLabel(int column, int row) const { return mLabels[size_t(column + row * mSide)]; }
    // The cells (column + row x side) of move label, in board order; empty for no such move.
    std::vector<int> CellsOfMove(int label) const;
    int GetIdleCounter() const { return mIdleCounter; }
    // Picks a random found move and hands its cells to the listener.
    void ReportRandomMove();

protected:
    uint8_t& Label(int column, int row) { return mLabels[size_t(column + row * mSide)]; }
    bool HasCell(int column, int row) const;
    bool IsBoxed(int column, int row) const;
    void ClearLabels();

    const FieldBase* mField;
    SolverListener* mListener;
    int mSide;
    std::vector<uint8_t> mLabels;
    int mMoveCount = 0;
    int mIdleCounter = 0;
};

// Chain and group modes: connected runs of at least three bricks of one colour;
// wildcards join any colour.
class SolverChain : public SolverBase {
public:
    SolverChain(const FieldBase* field, SolverListener* listener) : SolverBase(field, listener) {}
    int Solve() override;

private:
    bool IsMatchable(int column, int row, int brickId) const;
    bool FindChain(int column, int row, int depth, int label);
};

// Swap mode: two neighbouring bricks whose exchange makes a line of three.
class SolverSwap : public SolverBase {
public:
    SolverSwap(const FieldBase* field, SolverListener* listener) : SolverBase(field, listener) {}
    int Solve() override;
    // Would a brick of the colour at (column, row) stand in a line of three, the excluded
    // cell not counting?
    bool MakesLine(int column, int row, int excludedColumn, int excludedRow, int color) const;

private:
    bool IsChainedOrBoxed(int column, int row) const;
};
