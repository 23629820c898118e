#pragma once

#include "game/board/CellFlags.h"

#include <cstdint>
#include <memory>

namespace Zorva {
class Graphics;
}

// One cell of a field slot: whether the slot belongs to the playing area (type) and the
// flags of the level design. The plain cell has no visual states.
class CellBase {
public:
    explicit CellBase(int type = kCellTypeNone) : mType(uint8_t(type)) {}
    virtual ~CellBase() = default;

    virtual int GetType() const { return mType; }
    // Draws the cell at its place on the board, turned by angle (radians) and scaled about
    // the board's centre, faded by alpha.
    virtual void Draw(Zorva::Graphics* /*g*/, float /*angle*/, float /*scale*/, float /*alpha*/) {}
    virtual void Update(float /*frames*/) {}
    virtual void StepFrame() {}
    virtual void SetStateValue(int /*state*/, float /*value*/) {}
    virtual void EnterMode(int /*mode*/) {}
    virtual void LeaveMode(int /*mode*/) {}
    virtual void Reset() {}

    void SetFlags(uint32_t bits) { mFlags |= bits; }
    void ClearFlags(uint32_t bits) { mFlags &= ~bits; }
    bool HasFlags(uint32_t bits) const { return (mFlags & bits) != 0; }
    uint32_t GetFlags() const { return mFlags; }

protected:
    uint32_t mFlags = 0;
    uint8_t mType = 0;
};

// A cell for the slot (column, row): a CellItem of type 0 or 1, a plain type-0 cell for
// any other type.
std::unique_ptr<CellBase> CreateCell(int type, int column, int row);
