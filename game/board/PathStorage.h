#pragma once

#include "game/board/FieldBase.h"

#include <vector>

namespace Zorva {
class Graphics;
class Image;
} // namespace Zorva

// Draws one arrow of a chain path on the border between two cells, pointing along the
// path and bobbing back and forth.
class PathArrowDrawer {
public:
    PathArrowDrawer();
    // The animated path arrow picture of the board art; not owned, may be null.
    void SetImage(Zorva::Image* image) { mImage = image; }
    Zorva::Image* GetImage() const { return mImage; }
    int GetDistance() const { return mDistance; }
    void DrawArrow(Zorva::Graphics* g, int column0, int row0, int column1, int row1, float bob, int cel) const;

private:
    Zorva::Image* mImage = nullptr;
    int mDistance;
};

// The path of bricks the player draws in chain mode: bricks of one colour, orthogonal
// neighbours one after another; wildcards (id 18) fit any colour and let it change after
// them. Pointing at a brick further away completes the path along a straight run or the
// shortest route through bricks that fit.
class PathStorage {
public:
    struct Entry {
        BrickBase* mBrick;
        int mColumn;
        int mRow;
    };

    explicit PathStorage(const FieldBase* field);
    virtual ~PathStorage() = default;

    // 1 added (or extended), 0 nothing added (also when the path went back to a brick
    // already in it), -1 refused.
    int Add(int column, int row, BrickBase* brick);
    // False when the brick is not in the path. With truncate, the entries after it go, and
    // a path left with fewer than two entries is emptied.
    bool Remove(const BrickBase* brick, bool truncate);
    // The path must not be empty.
    bool CanAppend(const BrickBase* brick) const;
    bool ExtendTo(int column, int row, BrickBase* brick);
    bool HasWildcard() const;
    bool IsLast(int column, int row) const;
    int Size() const { return int(mEntries.size()); }
    bool IsBrickBusy(int column, int row) const;
    void Clear();
    void Begin() { mCursor = 0; }
    bool Next(int* column, int* row);
    const std::vector<Entry>& GetEntries() const { return mEntries; }
    int GetLastAddedColumn() const { return mLastColumn; }
    int GetLastAddedRow() const { return mLastRow; }

    // Once per update tick: the arrows' cel and bob advance.
    void StepArrows();
    void Draw(Zorva::Graphics* g);
    PathArrowDrawer& GetArrowDrawer() { return mArrowDrawer; }
    int GetArrowCel() const { return mArrowCel; }
    float GetArrowPhase() const { return mArrowPhase; }

private:
    bool Contains(const BrickBase* brick) const;
    void Append(int column, int row, BrickBase* brick);

    const FieldBase* mField;
    int mLastColumn = -1;
    int mLastRow = -1;
    std::vector<Entry> mEntries;
    size_t mCursor = 0;
    int mArrowFrameCounter = 0;
    int mArrowCel = 0;
    float mArrowPhase = 0;
    PathArrowDrawer mArrowDrawer;
};
