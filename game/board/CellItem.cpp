#include "game/board/CellItem.h"

#include <algorithm>

namespace {
constexpr float kFadeSpeed = 0.04f;
constexpr float kWayGlowTicksPerValue = 100;
constexpr float kWayGlowPhaseStep = 0.02f;
constexpr float kHighlightStep = 0.04f;
} // namespace

std::unique_ptr<CellBase> CreateCell(int type, int column, int row)
{
    if (type == kCellTypeNone || type == kCellTypeCell)
        return std::make_unique<CellItem>(type, column, row);
    return std::make_unique<CellBase>(kCellTypeNone);
}

CellItem::CellItem(int type, int column, int row) : CellBase(type), mColumn(column), mRow(row), mFade(1, kFadeSpeed)
{
    mFade.mCurrent = 1;
    mFade.mPrevious = 1;
}

void CellItem::Update(float frames)
{
    mFade.Update(frames);
    if (mWayGlow) {
        if (mWayGlowDelay > 0) {
            mWayGlowDelay -= frames;
        } else {
            mWayGlowPhase -= frames * kWayGlowPhaseStep;
            if (mWayGlowPhase <= 0)
                mWayGlow = false;
        }
    }
    if (mHighlight)
        mHighlightIntensity = std::min(1.0f, mHighlightIntensity + frames * kHighlightStep);
    else if (mHighlightIntensity != 0)
        mHighlightIntensity = std::max(0.0f, mHighlightIntensity - frames * kHighlightStep);
}

void CellItem::SetStateValue(int state, float value)
{
    if (state != kModeWayGlow)
        return;
    mWayGlow = true;
    mWayGlowPhase = 1;
    mWayGlowDelay = value * kWayGlowTicksPerValue;
}

void CellItem::EnterMode(int mode)
{
    switch (mode) {
    case kModeFadeIn:
        if (!mFade.IsMoving() && mFade.mCurrent != 1)
            mFade.mCurrent = 0;
        mFade.mTarget = 1;
        break;
    case kModeFadeOut:
        if (!mFade.IsMoving() && mFade.mCurrent != 0)
            mFade.mCurrent = 1;
        mFade.mTarget = 0;
        break;
    case kModeVanish:
        mFade.mTarget = 0;
        mFade.mCurrent = 0;
        break;
    case kModeHighlight:
        mHighlight = true;
        break;
    default:
        break;
    }
}

void CellItem::LeaveMode(int mode)
{
    if (mode == kModeWayGlow) {
        mWayGlow = false;
        mWayGlowDelay = 0;
        mWayGlowPhase = 1;
    } else if (mode == kModeHighlight) {
        mHighlight = false;
    }
}

void CellItem::Reset()
{
    mFade.mCurrent = 1;
    mFade.mTarget = 1;
    mFade.mSpeed = kFadeSpeed;
    LeaveMode(kModeWayGlow);
    LeaveMode(kModeHighlight);
}
