/*
 * Draws the board's contents with the turn, scale and fade set through SetDrawTransform and
 * SetDrawAlpha, passing them on to the FieldWay so the outline moves with the cells. Shaking is
 * split in two: DecayShake, once per tick, picks random grid offsets and lowers mShake, and Draw
 * only reads those offsets and translates by them. While a rotation is pending, Draw shows each
 * brick turned about the board's middle by the part of mAngle not yet taken into the field model.
 * DrawBoardBackground is a free helper that draws the frame picture with the same kind of
 * transform.
 */
#include "game/board/GamePlayDraw.h"

#include "game/board/BoardArt.h"
#include "game/board/CellItem.h"
#include "game/board/Grid.h"
#include "game/effects/FastMath.h"
#include "game/effects/RandomFunctions.h"

#include "framework/files/Transform2D.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
constexpr float kShakeDecay = 0.05f; // per tick: a full shake lasts 20 ticks
constexpr int kShakeReach = 3;       // pixels either way
} // namespace

GamePlayDraw::GamePlayDraw() : mWay(std::make_unique<FieldWay>())
{
    // Without the border image the way keeps its own border width.
    if (const Zorva::Image* border = GetBoardArt().mWayBorder)
        mWay->SetBorderWidth(border->mWidth);
}

GamePlayDraw::~GamePlayDraw() = default;

void GamePlayDraw::SetDrawTransform(float angle, float scale)
{
    mAngle = angle;
    mScale = scale;
    // The way outline gets the same transform, so it turns and scales with the cells.
    mWay->SetTransform(angle, scale);
}

void GamePlayDraw::SetDrawAlpha(float alpha)
{
    mAlpha = alpha;
    mWay->SetAlpha(alpha);
}

void GamePlayDraw::OnGameEvent(int event)
{
    if (event == kShakeEvent)
        AddShake(1);
}

void GamePlayDraw::AddShake(float amount)
{
    // For example 0.7 plus 0.5 gives 1, not 1.2.
    mShake = std::min(1.0f, mShake + amount);
}

void GamePlayDraw::DecayShake()
{
    if (mShake > 0) {
        mShake -= kShakeDecay;
        // The board jumps to a new place each tick it shakes: taken here rather than as it
        // is drawn, so the game's random numbers never depend on the drawing pace.
        GetGrid()->mShakeOffsetX = RandomInt(-kShakeReach, kShakeReach);
        GetGrid()->mShakeOffsetY = RandomInt(-kShakeReach, kShakeReach);
        return;
    }
    // Reached once the shake is at or below zero; any small negative left by the subtraction is
    // set back to 0.
    mShake = 0;
    GetGrid()->mShakeOffsetX = 0;
    GetGrid()->mShakeOffsetY = 0;
}

void GamePlayDraw::ShowWayWave()
{
    const auto& distances = mWay->GetDistanceMap();
    for (const FieldSlot& slot : mSlots) {
        auto found = distances.find(slot.mIndex);
        // Glow grows by 0.1 per step of distance, so distance 3 gives 0.3; cells not in the map
        // keep their value.
        if (found != distances.end())
            slot.mCell->SetStateValue(CellItem::kModeWayGlow, float(found->second) * 0.1f);
    }
}

void GamePlayDraw::SetWayCellsMarked(bool marked)
{
    const auto& distances = mWay->GetDistanceMap();
    for (const FieldSlot& slot : mSlots) {
        if (distances.find(slot.mIndex) == distances.end())
            continue;
        if (marked)
            slot.mCell->EnterMode(CellItem::kModeHighlight);
        else
            slot.mCell->LeaveMode(CellItem::kModeHighlight);
    }
}

void GamePlayDraw::Draw(Zorva::Graphics* g)
{
    int shakeX = 0;
    int shakeY = 0;
    // The offset is read from the grid, where DecayShake last wrote it, so every draw within one
    // tick uses the same offset; the same amount is translated back at the end.
    bool shaking = mShake > 0;
    if (shaking) {
        shakeX = GetGrid()->mShakeOffsetX;
        shakeY = GetGrid()->mShakeOffsetY;
        g->Translate(shakeX, shakeY);
    }

    // Later draws cover earlier ones: way, cells, keyhole glow, then bricks.
    mWay->Draw(g);
    for (int index = 0; index < mCellCount; ++index)
        mSlots[size_t(index)].mCell->Draw(g, mAngle, mScale, mAlpha);
    mWay->DrawKeyholeGlow(g);

    // Here bricks are drawn offset from their board positions; for example mAngle 2.0 with
    // GetRotation 1 leaves a rest of about 0.43 radians still to show.
    if (IsRotationPending()) {
        // What the field model has not taken yet of the turn.
        float rest = mAngle - float(GetRotation()) * std::numbers::pi_v<float> / 2;
        // Bricks turn about the middle between the corners of the first and the last
        // cell's brick, so a quarter turn lands every brick on a cell's place.
        const Grid* grid = GetGrid();
        int firstX = 0;
        int firstY = 0;
        int lastX = 0;
        int lastY = 0;
        int last = grid->GetCellsPerSide() - 1;
        grid->GetBrickImagePos(0, 0, GetBrickImageWidth(), GetBrickImageHeight(), &firstX, &firstY);
        grid->GetBrickImagePos(last, last, GetBrickImageWidth(), GetBrickImageHeight(), &lastX, &lastY);
        // The pivot is in board coordinates to match GetBoardPos, hence the grid origin
        // subtracted.
        float pivotX = float(firstX + lastX) / 2 - float(grid->GetOriginX());
        float pivotY = float(firstY + lastY) / 2 - float(grid->GetOriginY());
        for (const FieldSlot& slot : mSlots) {
            if (slot.mBrick->GetId() == kBrickEmpty)
                continue;
            float bx = 0;
            float by = 0;
            slot.mBrick->GetBoardPos(&bx, &by);
            float px = bx - pivotX;
            float py = by - pivotY;
            // The radius is the integer square root of the truncated squared distance, so it is in
            // whole pixels.
            float d = float(IntSqrt(int(px * px + py * py)));
            float theta = std::atan2(py, px) - rest;
            // Only the offset from the brick's own position is passed: at px 10, py 0 with rest
            // pi/2 and scale 1 the offset is (-10, -10), which puts the brick 10 pixels above the
            // pivot.
            slot.mBrick->DrawTransformed(g, mScale, FastCosPrecise(theta) * d * mScale - px,
                                         FastSinPrecise(theta) * d * mScale - py);
        }
    } else {
        for (const FieldSlot& slot : mSlots)
            if (slot.mBrick->GetId() != kBrickEmpty)
                slot.mBrick->Draw(g);
    }

    if (shaking)
        g->Translate(-shakeX, -shakeY);
}

void DrawBoardBackground(Zorva::Graphics* g, float x, float y, float angle, float scale, float alpha)
{
    const BoardArt& art = GetBoardArt();
    // With no frame picture nothing is drawn.
    if (!art.mBoardBackground)
        return;
    int extent = GetGrid()->GetBoardExtent();
    // The centre uses the cell picture's size when there is one, else the grid's board extent,
    // halved with integer division.
    int width = art.mBoardCells ? art.mBoardCells->mWidth : extent;
    int height = art.mBoardCells ? art.mBoardCells->mHeight : extent;
    Zorva::Transform2D transform;
    transform.RotateRad(angle);
    transform.Scale(scale, scale);
    transform.Translate(x + float(width / 2), y + float(height / 2));
    bool faded = alpha < 1;
    // Only a fade below 1 pushes graphics state and colorizes; alpha 0.5 gives an alpha of 127 out
    // of 255.
    if (faded) {
        g->PushState();
        g->SetColorizeImages(true);
        g->SetColor(255, 255, 255, int(alpha * 255));
    }
    g->DrawImageTransformedF(art.mBoardBackground, transform, 0, 0);
    if (faded)
        g->PopState();
}
