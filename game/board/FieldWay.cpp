#include "game/board/FieldWay.h"

#include "game/board/Grid.h"
#include "game/board/KeyWay.h"
#include "game/effects/FastMath.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr float kFadePerTick = 0.01f;
constexpr float kGlowPhasePerTick = 0.008f;

void TurnPoint(float dx, float dy, float angle, float scale, int* offsetX, int* offsetY)
{
    float d = float(IntSqrt(int(dx * dx + dy * dy)));
    float theta = std::atan2(dy, dx) - angle;
    *offsetX = int(std::floor(FastCosPrecise(theta) * d * scale - dx));
    *offsetY = int(std::floor(scale * d * FastSinPrecise(theta) - dy));
}
} // namespace

void FieldWay::Clear()
{
    mSegments.clear();
    mKeyPresent = false;
    mFading = false;
    mGlowPhase = 0;
}

void FieldWay::AddSegment(int column, int row, int cellIndex, int side)
{
    const Grid* grid = GetGrid();
    int size = grid->GetCellSize();
    int cx = int(grid->GetCellCenterX(column, row));
    int cy = int(grid->GetCellCenterY(column, row));
    FieldWaySegment segment;
    segment.mCellIndex = cellIndex;
    segment.mSide = side;
    segment.mX = cx;
    segment.mY = cy;
    switch (side) {
    case kWaySideLeft:
        segment.mX = cx + mBorderWidth / 2 - size / 2;
        segment.mY = cy + 1;
        break;
    case kWaySideRight:
        segment.mX = cx + size / 2 - mBorderWidth / 2 + 1;
        break;
    case kWaySideTop:
        segment.mY = cy + mBorderWidth / 2 - size / 2;
        break;
    case kWaySideBottom:
        segment.mY = cy + size / 2 - mBorderWidth / 2 + 1;
        break;
    default:
        break;
    }
    mSegments.push_back(segment);
}

void FieldWay::SetSegmentLit(int cellIndex, bool lit)
{
    for (FieldWaySegment& segment : mSegments)
        if (segment.mCellIndex == cellIndex)
            segment.mLit = lit;
}

void FieldWay::SetTarget(int column, int row)
{
    mTargetX = GetGrid()->GetCellCenterX(column, row);
    mTargetY = GetGrid()->GetCellCenterY(column, row);
}

bool FieldWay::GetTargetCell(int* column, int* row) const
{
    if (mTargetX < 0 || mTargetY < 0)
        return false;
    return GetGrid()->PointToCell(int(mTargetX + float(mTargetOffsetX)), int(mTargetY + float(mTargetOffsetY)), column,
                                  row);
}

void FieldWay::SetTransform(float angle, float scale)
{
    mAngle = angle;
    mScale = scale;
    const Grid* grid = GetGrid();
    int half = grid->GetCellsPerSide() / 2;
    int centreX = grid->GetOriginX() + half * grid->GetCellSize();
    int centreY = grid->GetOriginY() + half * grid->GetCellSize();
    for (FieldWaySegment& segment : mSegments)
        TurnPoint(float(segment.mX - centreX), float(segment.mY - centreY), angle, scale, &segment.mOffsetX,
                  &segment.mOffsetY);
    if (mTargetX >= 0 && mTargetY >= 0)
        TurnPoint(mTargetX - float(centreX), mTargetY - float(centreY), angle, scale, &mTargetOffsetX,
                  &mTargetOffsetY);
}

void FieldWay::SetAlpha(float alpha)
{
    if (mFading && mFadeDelay <= 0 && alpha > mAlpha)
        return;
    mAlpha = alpha;
}

void FieldWay::StartFadeOut(float delaySeconds)
{
    mFadeDelay = delaySeconds;
    mFading = true;
}

void FieldWay::Update(float frames)
{
    if (mFading) {
        float d = frames * kFadePerTick;
        if (mFadeDelay > 0)
            mFadeDelay -= d;
        if (mFadeDelay <= 0 && mAlpha > 0)
            mAlpha = std::max(0.0f, mAlpha - d);
    }
    mGlowPhase += frames * kGlowPhasePerTick;
}
