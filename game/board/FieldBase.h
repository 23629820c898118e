#pragma once

#include "game/board/BrickBase.h"
#include "game/board/CellBase.h"

#include <memory>
#include <string>
#include <vector>

// One slot of the field. The index names the slot's cell in the level's unturned
// orientation and travels with the contents when the field turns.
struct FieldSlot {
    int mIndex = 0;
    BrickBase* mBrick = nullptr; // owned by the field, never null
    CellBase* mCell = nullptr;   // owned by the field, never null
    int mHoldCounter = 0;        // update ticks the slot keeps the field busy
};

// Notifications of the play rules (the field itself never calls them).
class FieldListener {
public:
    virtual ~FieldListener() = default;
    virtual void OnBrickExploded(int column, int row, int colorId, bool chainBroken, bool secondChainBroken,
                                 bool boxBroken, bool cellBroken, int explosionType) = 0;
    virtual void OnMoveMade() = 0;
    virtual void OnBigMatch(int column, int row, int count) = 0;
};

// The board model: a square grid of slots, each with one brick and one cell, a hold
// counter per slot and a busy flag. The play engine derives from it and supplies the two
// brick factories. Positions handed to the access operations must lie on the board.
class FieldBase {
public:
    FieldBase();
    virtual ~FieldBase();
    FieldBase(const FieldBase&) = delete;
    FieldBase& operator=(const FieldBase&) = delete;

    virtual BrickBase* CreateBrick(int id) = 0;
    virtual BrickBase* CreateRandomBrick() = 0;

    int GetCellsPerSide() const { return mCellsPerSide; }
    int GetCellCount() const { return mCellCount; }
    bool IsInside(int column, int row) const;

    FieldSlot GetSlot(int column, int row) const { return mSlots[size_t(column + row * mCellsPerSide)]; }
    FieldSlot GetSlotAt(int index) const { return mSlots[size_t(index)]; }
    int GetBrickId(int column, int row) const;
    int GetCellType(int column, int row) const;
    uint32_t GetBrickFlags(int column, int row) const;
    uint32_t GetCellFlags(int column, int row) const;
    BrickBase* GetBrick(int column, int row) const { return Slot(column, row).mBrick; }
    CellBase* GetCell(int column, int row) const { return Slot(column, row).mCell; }

    // New brick from CreateBrick, placed at once on its cell; the hold counter returns to 0.
    BrickBase* PlaceNewBrick(int id, int column, int row);
    BrickBase* PlaceRandomBrick(int column, int row);
    // New brick from CreateBrick, not placed; the hold counter returns to 0.
    BrickBase* ReplaceBrick(int column, int row, int id);
    void ReplaceCell(int column, int row, int type);
    // The first cell's brick goes to the second cell (whose brick is deleted); the first
    // gets an empty brick. Nothing happens for the same cell.
    void MoveBrick(int column1, int row1, int column2, int row2);
    void SwapBricks(int column1, int row1, int column2, int row2);

    void HoldSlot(int column, int row);
    void AddHold(int column, int row, float seconds);
    bool IsBusy() const { return mBusy; }

    void UpdateTree(float frames);
    void StepAll();
    // Turns the field a quarter clockwise: afterwards (x, y) holds the slot that was at
    // (y, side - 1 - x); bricks are placed at once at their new cells.
    void Rotate90();

    // The field as text: the title line, then per row the brick ids and, after 11 spaces,
    // the cell flags, each "%2d" (two spaces where there is no cell) followed by " |".
    std::string FormatDump(const std::string& title) const;
    // Writes FormatDump into "<dataFolder>_fieldump/fieldNNNN.dump", numbered one above
    // the highest existing dump. False when the file could not be written.
    bool DumpToFile(const std::string& title, const std::string& dataFolder) const;

    void SetListener(FieldListener* listener) { mListener = listener; }
    FieldListener* GetListener() const { return mListener; }

protected:
    FieldSlot& Slot(int column, int row) { return mSlots[size_t(column + row * mCellsPerSide)]; }
    const FieldSlot& Slot(int column, int row) const { return mSlots[size_t(column + row * mCellsPerSide)]; }
    void SetBrick(FieldSlot& slot, BrickBase* brick);

    FieldListener* mListener = nullptr;
    int mCellsPerSide;
    int mCellCount;
    std::vector<FieldSlot> mSlots;
    bool mBusy = false;
};

// Number for the next dump file in a folder: one above the highest "fieldNNNN.dump".
int NextFieldDumpNumber(const std::string& folder);
