/*
 * Implements the board's cell: a factory that picks its class, and per-cell fade, key-way pulse
 * and highlight animations that Update advances and Draw renders onto the cell's piece of the
 * board cover. EnterMode, LeaveMode and SetStateValue only set targets and flags, and Update moves
 * them on by frames. Draw reads the shared board art and grid on each call and places the piece
 * about the board's centre with the given angle and scale.
 */
#include "game/board/CellItem.h"

#include "game/board/BoardArt.h"
#include "game/board/Grid.h"
#include "game/effects/FastMath.h"

#include "framework/files/Transform2D.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
constexpr float kCellFadeSpeed = 0.04f;
constexpr float kWayGlowTicksPerValue = 100;
constexpr float kWayGlowPhaseStep = 0.02f;
constexpr float kHighlightStep = 0.04f;
constexpr int kAdditiveMode = 1;
constexpr int kNoCellAlpha = 80; // a slot outside the playing area is darkened
} // namespace

std::unique_ptr<CellBase> CreateCell(int type, int column, int row)
{
    // Types 0 and 1 get the animated cell; any other type becomes a plain cell of type 0.
    if (type == kCellTypeNone || type == kCellTypeCell)
        return std::make_unique<CellItem>(type, column, row);
    return std::make_unique<CellBase>(kCellTypeNone);
}

CellItem::CellItem(int type, int column, int row) : CellBase(type), mColumn(column), mRow(row), mFade(1, kCellFadeSpeed)
{
    // Starts fully visible, with no fade running.
    mFade.mCurrent = 1;
    mFade.mPrevious = 1;
}

void CellItem::Update(float frames)
{
    mFade.Update(frames);
    if (mWayGlow) {
        // The pulse waits out its delay, then its phase falls from 1 to 0 at 0.02 per tick, about
        // 50 ticks, and then it switches itself off.
        if (mWayGlowDelay > 0) {
            mWayGlowDelay -= frames;
        } else {
            mWayGlowPhase -= frames * kWayGlowPhaseStep;
            if (mWayGlowPhase <= 0)
                mWayGlow = false;
        }
    }
    // Intensity ramps toward 1 while highlighted and back to 0 afterwards at 0.04 per tick, so
    // each direction takes 25 ticks.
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
    // Only state 4 is handled; a value of 0.3 delays the pulse by 30 ticks.
    mWayGlowDelay = value * kWayGlowTicksPerValue;
}

void CellItem::EnterMode(int mode)
{
    switch (mode) {
    case kModeFadeIn:
        // A fade at rest that is not fully visible restarts from 0; a fade already moving goes on
        // from its current value.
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
        // Vanish drops to invisible at once, without a fade.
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
    mFade.mSpeed = kCellFadeSpeed;
    // Reset goes through LeaveMode so the pulse and highlight fields return to their idle values.
    LeaveMode(kModeWayGlow);
    LeaveMode(kModeHighlight);
}

void CellItem::Draw(Zorva::Graphics* g, float angle, float scale, float alpha)
{
    const BoardArt& art = GetBoardArt();
    const Grid* grid = GetGrid();
    int side = grid->GetCellsPerSide();
    // The cover picture is cut into side x side pieces; without it the pieces are cells.
    int width = art.mBoardCells ? art.mBoardCells->mWidth : side * grid->GetCellSize();
    int height = art.mBoardCells ? art.mBoardCells->mHeight : side * grid->GetCellSize();
    int pieceWidth = width / side;
    int pieceHeight = height / side;
    int pieceX = mColumn * pieceWidth;
    int pieceY = mRow * pieceHeight;

    Zorva::Transform2D transform;
    // These steps take the piece centre relative to the board's centre, so the turn and the scale
    // act about that centre; the last two steps move it back and then onto the grid origin.
    transform.Translate(float(-(width / 2)), float(-(height / 2)));
    // The piece's exact centre: with odd piece sizes an integer half would put every cell
    // a pixel up and left of the bricks.
    transform.Translate(float(pieceX) + float(pieceWidth) / 2, float(pieceY) + float(pieceHeight) / 2);
    transform.RotateRad(angle);
    transform.Scale(scale, scale);
    transform.Translate(float(width / 2), float(height / 2));
    transform.Translate(float(grid->GetOriginX()), float(grid->GetOriginY()));

    // Only a settled, fully visible cell drawn at full alpha skips colourising.
    bool opaque = !mFade.IsMoving() && mFade.mCurrent == 1 && alpha == 1;
    float a = alpha * mFade.mCurrent;

    if ((mHighlight || mHighlightIntensity != 0) && art.mCellHighlight) {
        g->PushState();
        g->SetDrawMode(kAdditiveMode);
        g->SetColorizeImages(true);
        g->SetColor(255, 255, 255, int(a * mHighlightIntensity * 40));
        g->DrawImageTransformedF(art.mCellHighlight, transform, 0, 0);
        g->PopState();
    }
    if (mWayGlow && mWayGlowDelay <= 0 && art.mCellHighlightWay) {
        // |sin(phase·π)| rises from 0 to 1 at phase 0.5 and falls back, so the pulse peaks halfway
        // through; its alpha reaches at most 80.
        float glow = std::fabs(FastSin(mWayGlowPhase * std::numbers::pi_v<float>));
        g->PushState();
        g->SetDrawMode(kAdditiveMode);
        g->SetColorizeImages(true);
        g->SetColor(255, 255, 255, int(glow * a * 80));
        g->DrawImageTransformedF(art.mCellHighlightWay, transform, 0, 0);
        g->PopState();
    }

    g->PushState();
    bool breakable = mType == kCellTypeCell && HasFlags(kCellBreakable);
    if (!opaque) {
        g->SetColorizeImages(true);
        g->SetColor(255, 255, 255, int(a * 255));
    }
    // A slot outside the playing area gets the rectangle in black at alpha 80 scaled by the fade,
    // which overrides the colour set above; only breakable playing cells show their cover piece.
    if (mType == kCellTypeNone && art.mCellRect) {
        g->SetColorizeImages(true);
        g->SetColor(0, 0, 0, opaque ? kNoCellAlpha : int(mFade.mCurrent * kNoCellAlpha));
        g->DrawImageTransformedF(art.mCellRect, transform, 0, 0);
    } else if (breakable && art.mBoardCells) {
        g->DrawImageTransformedF(art.mBoardCells, transform, Zorva::Rect(pieceX, pieceY, pieceWidth, pieceHeight), 0,
                                 0);
    }
    g->PopState();
}
