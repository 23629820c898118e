/*
 * Keeps the brick cel size that every placement uses, and places the base brick on the grid.
 * SetCell asks the grid for the corner at which an image of the current cel size sits in a cell.
 * GetBoardPos turns that corner plus the offset back into coordinates relative to the grid's
 * origin.
 */
#include "game/board/BrickBase.h"

#include "game/board/Grid.h"

namespace {
int gBrickImageWidth = kDefaultBrickImageSize;
int gBrickImageHeight = kDefaultBrickImageSize;
} // namespace

void SetBrickImageSize(int width, int height)
{
    gBrickImageWidth = width;
    gBrickImageHeight = height;
}

int GetBrickImageWidth()
{
    return gBrickImageWidth;
}

int GetBrickImageHeight()
{
    return gBrickImageHeight;
}

int GetBrickKind(int id)
{
    if (id >= kBrickFirstColor && id <= kBrickLastColor)
        return 1;
    if (id >= 11 && id <= 17)
        return 4;
    if (id == kBrickWildcard)
        return 2;
    return 0;
}

BrickBase::BrickBase(int id) : mId(uint8_t(id))
{
}

void BrickBase::SetCell(int column, int row)
{
    int x = 0;
    int y = 0;
    // The cel size is read at call time, so bricks placed before SetBrickImageSize runs are
    // positioned for the old size.
    GetGrid()->GetBrickImagePos(column, row, GetBrickImageWidth(), GetBrickImageHeight(), &x, &y);
    mX = float(x);
    mY = float(y);
    mOffsetX = 0;
    mOffsetY = 0;
}

void BrickBase::GetBoardPos(float* x, float* y) const
{
    if (x)
        *x = mX + mOffsetX - float(GetGrid()->GetOriginX());
    if (y)
        *y = mY + mOffsetY - float(GetGrid()->GetOriginY());
}
