/*
 * Implements the board model over a flat slot vector indexed column + row * side, with side read
 * from the grid when the field is built. Each slot owns one brick and one cell: empty ones are
 * created at construction and replaced through SetBrick and ReplaceCell so they stay non-null.
 * UpdateTree animates everything, and StepAll counts down hold counters and recomputes the busy
 * flag on each step. Rotate90 rearranges the slots and the dump functions print them.
 */
#include "game/board/FieldBase.h"

#include "game/board/Grid.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace {
constexpr int kHoldTicks = 25;
constexpr float kTicksPerSecond = 100;
} // namespace

FieldBase::FieldBase()
    : mCellsPerSide(GetGrid()->GetCellsPerSide()), mCellCount(mCellsPerSide * mCellsPerSide),
      mSlots(size_t(mCellCount))
{
    for (int index = 0; index < mCellCount; ++index) {
        FieldSlot& slot = mSlots[size_t(index)];
        slot.mIndex = index;
        slot.mBrick = new BrickBase(kBrickEmpty);
        // The cell takes its column and row from the index; index 10 on an 8-side board is column
        // 2, row 1.
        slot.mCell = CreateCell(kCellTypeNone, index % mCellsPerSide, index / mCellsPerSide).release();
    }
}

FieldBase::~FieldBase()
{
    for (FieldSlot& slot : mSlots) {
        delete slot.mBrick;
        delete slot.mCell;
    }
}

bool FieldBase::IsInside(int column, int row) const
{
    return column >= 0 && row >= 0 && column < mCellsPerSide && row < mCellsPerSide;
}

int FieldBase::GetBrickId(int column, int row) const
{
    return Slot(column, row).mBrick->GetId();
}

int FieldBase::GetCellType(int column, int row) const
{
    return Slot(column, row).mCell->GetType();
}

uint32_t FieldBase::GetBrickFlags(int column, int row) const
{
    return Slot(column, row).mBrick->GetFlags();
}

uint32_t FieldBase::GetCellFlags(int column, int row) const
{
    return Slot(column, row).mCell->GetFlags();
}

void FieldBase::SetBrick(FieldSlot& slot, BrickBase* brick)
{
    // A null brick from a factory is replaced by an empty one, and handing in the slot's own brick
    // does not delete it.
    if (!brick)
        brick = new BrickBase(kBrickEmpty);
    if (slot.mBrick != brick)
        delete slot.mBrick;
    slot.mBrick = brick;
    slot.mHoldCounter = 0;
}

BrickBase* FieldBase::PlaceNewBrick(int id, int column, int row)
{
    FieldSlot& slot = Slot(column, row);
    SetBrick(slot, CreateBrick(id));
    slot.mBrick->SetCell(column, row);
    return slot.mBrick;
}

BrickBase* FieldBase::PlaceRandomBrick(int column, int row)
{
    FieldSlot& slot = Slot(column, row);
    SetBrick(slot, CreateRandomBrick());
    slot.mBrick->SetCell(column, row);
    return slot.mBrick;
}

BrickBase* FieldBase::ReplaceBrick(int column, int row, int id)
{
    FieldSlot& slot = Slot(column, row);
    SetBrick(slot, CreateBrick(id));
    return slot.mBrick;
}

void FieldBase::ReplaceCell(int column, int row, int type)
{
    FieldSlot& slot = Slot(column, row);
    // The new cell is made before the old one is deleted.
    CellBase* cell = CreateCell(type, column, row).release();
    delete slot.mCell;
    slot.mCell = cell;
}

void FieldBase::MoveBrick(int column1, int row1, int column2, int row2)
{
    if (column1 == column2 && row1 == row2)
        return;
    FieldSlot& from = Slot(column1, row1);
    FieldSlot& to = Slot(column2, row2);
    // The destination's brick is deleted; the moved brick is not told its new cell, unlike in
    // PlaceNewBrick, and the hold counters are left as they are.
    delete to.mBrick;
    to.mBrick = from.mBrick;
    BrickBase* empty = CreateBrick(kBrickEmpty);
    from.mBrick = empty ? empty : new BrickBase(kBrickEmpty);
}

void FieldBase::SwapBricks(int column1, int row1, int column2, int row2)
{
    // Only the brick pointers trade places; cells and hold counters stay.
    std::swap(Slot(column1, row1).mBrick, Slot(column2, row2).mBrick);
}

void FieldBase::HoldSlot(int column, int row)
{
    // 25 ticks of hold, overwriting any count already there.
    Slot(column, row).mHoldCounter = kHoldTicks;
    mBusy = true;
}

void FieldBase::AddHold(int column, int row, float seconds)
{
    FieldSlot& slot = Slot(column, row);
    // Seconds become ticks at 100 per second, so 0.5 s adds 50.
    slot.mHoldCounter += int(seconds * kTicksPerSecond);
    if (slot.mHoldCounter > 0)
        mBusy = true;
}

void FieldBase::UpdateTree(float frames)
{
    for (FieldSlot& slot : mSlots) {
        slot.mBrick->Update(frames);
        slot.mCell->Update(frames);
    }
}

void FieldBase::StepAll()
{
    // Busy is recomputed from scratch on each step: any slot still holding, or any busy brick,
    // sets it.
    mBusy = false;
    for (FieldSlot& slot : mSlots) {
        slot.mBrick->StepFrame();
        slot.mCell->StepFrame();
        if (slot.mHoldCounter > 0) {
            --slot.mHoldCounter;
            mBusy = true;
        } else if (!mBusy && slot.mBrick->IsBusy()) {
            mBusy = true;
        }
    }
}

void FieldBase::Rotate90()
{
    int side = mCellsPerSide;
    std::vector<FieldSlot> turned(mSlots.size());
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            turned[size_t(x + y * side)] = mSlots[size_t(y + (side - 1 - x) * side)];
    mSlots = std::move(turned);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            Slot(x, y).mBrick->SetCell(x, y);
}

std::string FieldBase::FormatDump(const std::string& title) const
{
    std::string text = title + "\n";
    char number[16];
    for (int row = 0; row < mCellsPerSide; ++row) {
        for (int column = 0; column < mCellsPerSide; ++column) {
            const FieldSlot& slot = Slot(column, row);
            // Slots of type 0 print blanks instead of the brick id.
            if (slot.mCell->GetType() > 0) {
                std::snprintf(number, sizeof number, "%2d", slot.mBrick->GetId());
                text += number;
            } else {
                text += "  ";
            }
            text += " |";
        }
        text += "           ";
        for (int column = 0; column < mCellsPerSide; ++column) {
            const FieldSlot& slot = Slot(column, row);
            if (slot.mCell->GetType() > 0) {
                std::snprintf(number, sizeof number, "%2u", unsigned(slot.mCell->GetFlags()));
                text += number;
            } else {
                text += "  ";
            }
            text += " |";
        }
        text += "\n";
    }
    return text;
}

int NextFieldDumpNumber(const std::string& folder)
{
    int highest = 0;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::string name = it->path().filename().string();
        int number = 0;
        char tail = 0;
        // Exactly "field" + four digits + ".dump".
        if (name.size() == 14 && std::sscanf(name.c_str(), "field%4d.dump%c", &number, &tail) == 1 &&
            name.compare(9, 5, ".dump") == 0)
            highest = std::max(highest, number);
    }
    // An empty or unreadable folder yields 1.
    return highest + 1;
}

bool FieldBase::DumpToFile(const std::string& title, const std::string& dataFolder) const
{
    // The suffix is added to the folder name itself, so "save" becomes "save_fieldump";
    // create_directories reports no error for a folder that already exists.
    std::filesystem::path folder = std::filesystem::path(dataFolder + "_fieldump");
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
        return false;
    char name[32];
    std::snprintf(name, sizeof name, "field%04d.dump", NextFieldDumpNumber(folder.string()));
    std::ofstream file(folder / name, std::ios::binary | std::ios::trunc);
    if (!file)
        return false;
    file << FormatDump(title);
    // The result comes from the flush, so a failed write returns false.
    return bool(file.flush());
}
