/*
 * Holds the key way's outline pieces, the keyhole target and the board's turn, scale, fade and
 * glow phase, and draws the outline and the keyhole from the board art. AddSegment stores each
 * piece at one side of its cell in unturned screen coordinates. SetTransform then turns every
 * piece and the target about the board centre and keeps only the resulting offsets, which Draw,
 * DrawKeyholeGlow and GetTargetCell add to the stored positions. Update advances the fade and the
 * glow phase by elapsed frames, while StepFrame, called once per tick, steps the keyhole's
 * animation cel. Offsets change only in SetTransform, so pieces added after its last call are
 * drawn unturned until it runs again.
 */
#include "game/board/FieldWay.h"

#include "game/board/Grid.h"
#include "game/board/KeyWay.h"
#include "game/effects/FastMath.h"

#include "game/board/BoardArt.h"

#include "framework/files/Transform2D.h"
#include "framework/graphics/AnimInfo.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
// Taken from both the fade delay and the alpha for each frame, so a full alpha of 1 reaches 0
// after 100 frames once the delay is over.
constexpr float kFadePerTick = 0.01f;
// Added to the glow phase for each frame; the phase is used directly as the glows' rotation in
// radians and as the argument of their size pulse.
constexpr float kGlowPhasePerTick = 0.008f;
// Draw mode for the two glow images; DrawKeyholeGlow sets mode 0 again before drawing the keyhole
// over them.
constexpr int kAdditiveMode = 1;
// Glow scale is mScale * 0.35 plus (wave + 1) * 0.08, so at mScale 1 and a wave of 0 it is 0.43.
constexpr float kGlowBaseScale = 0.35f;
constexpr float kGlowPulse = 0.08f;

// Returns in offsetX and offsetY how far the point at (dx, dy) from the centre must move to lie at
// its radius times scale, with its angle reduced by angle; the result is the new position minus
// the old one, floored to whole pixels.
void TurnPoint(float dx, float dy, float angle, float scale, int* offsetX, int* offsetY)
{
    // The radius comes from IntSqrt of the squared distance after truncating it to int, so
    // fractional parts are dropped before the root.
    float d = float(IntSqrt(int(dx * dx + dy * dy)));
    // atan2 gives the point's own angle about the centre; subtracting angle turns it the opposite
    // way from the board's angle.
    float theta = std::atan2(dy, dx) - angle;
    *offsetX = int(std::floor(FastCosPrecise(theta) * d * scale - dx));
    *offsetY = int(std::floor(scale * d * FastSinPrecise(theta) - dy));
}
} // namespace

// Resets pieces, key flag, fade and glow phase; the target, alpha, transform, fade delay, keyhole
// cel and distance map keep their values.
void FieldWay::Clear()
{
    mSegments.clear();
    mKeyPresent = false;
    mFading = false;
    mGlowPhase = 0;
}

// Puts a piece on the given side of the cell: the cell centre moved by half a cell less half the
// border width. With a 40-pixel cell and a border of 4, a left piece sits at cx - 18 (and cy + 1)
// and a right piece at cx + 19. Any other side keeps the cell centre, and Draw skips such pieces.
// The new piece's offsets stay 0 until SetTransform runs.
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

// Changes every piece with this cell index, since one cell can own several sides; an index no
// piece has changes nothing.
void FieldWay::SetSegmentLit(int cellIndex, bool lit)
{
    for (FieldWaySegment& segment : mSegments)
        if (segment.mCellIndex == cellIndex)
            segment.mLit = lit;
}

// Stores the keyhole cell's centre; the default -1 coordinates mean no target, which
// GetTargetCell, SetTransform and DrawKeyholeGlow test.
void FieldWay::SetTarget(int column, int row)
{
    mTargetX = GetGrid()->GetCellCenterX(column, row);
    mTargetY = GetGrid()->GetCellCenterY(column, row);
}

// Adds the current turn offset, so the answer is the cell under where the keyhole now lies after
// turning, not necessarily the cell passed to SetTarget.
bool FieldWay::GetTargetCell(int* column, int* row) const
{
    if (mTargetX < 0 || mTargetY < 0)
        return false;
    return GetGrid()->PointToCell(int(mTargetX + float(mTargetOffsetX)), int(mTargetY + float(mTargetOffsetY)), column,
                                  row);
}

// The turn centre is origin plus half the cells (rounded down) times the cell size on each axis: 9
// cells of 40 from origin 100 give 100 + 4 * 40 = 260.
void FieldWay::SetTransform(float angle, float scale)
{
    mAngle = angle;
    mScale = scale;
    const Grid* grid = GetGrid();
    int half = grid->GetCellsPerSide() / 2;
    int centreX = grid->GetOriginX() + half * grid->GetCellSize();
    int centreY = grid->GetOriginY() + half * grid->GetCellSize();
    // Offsets are always recomputed from the stored unturned positions, so repeated calls replace
    // earlier turns instead of adding to them.
    for (FieldWaySegment& segment : mSegments)
        TurnPoint(float(segment.mX - centreX), float(segment.mY - centreY), angle, scale, &segment.mOffsetX,
                  &segment.mOffsetY);
    // The target is turned only once SetTarget has given it non-negative coordinates; otherwise
    // its old offsets stay.
    if (mTargetX >= 0 && mTargetY >= 0)
        TurnPoint(mTargetX - float(centreX), mTargetY - float(centreY), angle, scale, &mTargetOffsetX,
                  &mTargetOffsetY);
}

// A new value is refused only when a fade-out runs, its delay is over and the value would raise
// the alpha; during the delay, or when lowering, it is always taken.
void FieldWay::SetAlpha(float alpha)
{
    if (mFading && mFadeDelay <= 0 && alpha > mAlpha)
        return;
    mAlpha = alpha;
}

// Only arms the fade; the alpha itself drops in Update, and nothing but Clear turns the fade off
// again.
void FieldWay::StartFadeOut(float delaySeconds)
{
    mFadeDelay = delaySeconds;
    mFading = true;
}

// Delay and alpha share one decrement, and the alpha can already drop in the same call in which
// the delay crosses zero: alpha 1, delay 0.005, frames 1 give delay -0.005 and alpha 0.99. The
// glow phase grows without any wrap.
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

// The counter counts every call, even with no keyhole art, and the cel moves on when the counter
// is a multiple of the frame delay: with delay 3 and 4 cels it steps on calls 3, 6, 9 and cycles
// 0, 1, 2, 3, 0. A delay of 0 or less never steps.
void FieldWay::StepFrame()
{
    ++mFrameCounter;
    const Zorva::Image* target = GetBoardArt().mTargetCell;
    if (!target || !target->mAnimInfo)
        return;
    int delay = target->mAnimInfo->mFrameDelay;
    // The animation may claim more cels than the sheet has: the sheet decides.
    int cels = std::max(1, std::min(target->mAnimInfo->mCelCount, target->mCelCount));
    if (delay > 0 && mFrameCounter % delay == 0)
        mTargetCel = (std::clamp(mTargetCel, 0, cels - 1) + 1) % cels;
}

// Draws all lit pieces under one pushed state with the outline's alpha and a white colour; nothing
// is drawn without the border image or at alpha 0 or below.
void FieldWay::Draw(Zorva::Graphics* g) const
{
    Zorva::Image* border = GetBoardArt().mWayBorder;
    if (!border || mAlpha <= 0)
        return;
    g->PushState();
    g->SetColorizeImages(true);
    g->SetAlphaFactor(mAlpha);
    g->SetColor(255, 255, 255, 255);
    for (const FieldWaySegment& segment : mSegments) {
        if (!segment.mLit)
            continue;
        float turn = mAngle;
        // Top and bottom pieces get an extra quarter turn so the one border image also lies along
        // horizontal edges.
        if (segment.mSide == kWaySideTop || segment.mSide == kWaySideBottom)
            turn += std::numbers::pi_v<float> / 2;
        else if (segment.mSide != kWaySideLeft && segment.mSide != kWaySideRight)
            continue;
        // Scale, then rotate about the image, then move to the stored position plus its turn
        // offset.
        Zorva::Transform2D transform;
        transform.Scale(mScale, mScale);
        transform.RotateRad(turn);
        transform.Translate(float(segment.mX + segment.mOffsetX), float(segment.mY + segment.mOffsetY));
        g->DrawImageTransformedF(border, transform, 0, 0);
    }
    g->PopState();
}

// Shown only with a key present, a target set and a positive alpha; the glows are skipped when
// their art is missing, the keyhole when its art is missing.
void FieldWay::DrawKeyholeGlow(Zorva::Graphics* g) const
{
    if (!mKeyPresent || mTargetX < 0 || mTargetY < 0 || mAlpha <= 0)
        return;
    const BoardArt& art = GetBoardArt();
    float x = mTargetX + float(mTargetOffsetX);
    float y = mTargetY + float(mTargetOffsetY);
    g->PushState();
    g->SetColorizeImages(true);
    g->SetAlphaFactor(mAlpha);
    g->SetColor(255, 255, 255, 255);
    if (art.mKeyholeGlow) {
        g->SetDrawMode(kAdditiveMode);
        // The two glows pulse out of step (sine against cosine), turn in opposite directions and
        // sit one pixel apart, so they never overlap exactly.
        float first = mScale * kGlowBaseScale + (FastSin(mGlowPhase) + 1) * kGlowPulse;
        Zorva::Transform2D one;
        one.Scale(first, first);
        one.RotateRad(mGlowPhase);
        one.Translate(x + 1, y + 2);
        g->DrawImageTransformedF(art.mKeyholeGlow, one, 0, 0);
        float second = mScale * kGlowBaseScale + (FastCos(mGlowPhase) + 1) * kGlowPulse;
        Zorva::Transform2D two;
        two.Scale(second, second);
        two.RotateRad(-mGlowPhase);
        two.Translate(x + 2, y + 1);
        g->DrawImageTransformedF(art.mKeyholeGlow, two, 0, 0);
    }
    if (Zorva::Image* target = art.mTargetCell) {
        g->SetDrawMode(0);
        Zorva::Transform2D transform;
        transform.Scale(mScale, mScale);
        // The keyhole is scaled with the board but not rotated.
        transform.Translate(x + 1, y + 2);
        // A sheet reporting no cels is treated as one, so cel 0 is drawn.
        int cel = std::clamp(mTargetCel, 0, std::max(1, target->mCelCount) - 1);
        g->DrawImageTransformedF(target, transform, target->GetCelRect(cel), 0, 0);
    }
    g->PopState();
}
