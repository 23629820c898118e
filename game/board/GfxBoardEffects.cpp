/*
 * Provides the board's opening and closing animations as gfxBase effects: the background swinging
 * in, a layout's bricks flying to their cells, and bricks flying into one target cell. Each effect
 * builds its state from the grid and layout on construction and advances positions in
 * UpdateFraction by the elapsed frames. Update reports completion and runs the owned callback once
 * through Complete. BrickModifierImages draws a brick with its chain, frame or box for both brick
 * effects.
 */
#include "game/board/GfxBoardEffects.h"

#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "game/board/BoardArt.h"
#include "game/board/BrickFlags.h"
#include "game/board/GamePlayServices.h"
#include "game/board/Grid.h"
#include "game/board/LevelLayout.h"
#include "game/common/Callbacks.h"
#include "game/effects/FastMath.h"
#include "game/effects/GfxImageEffects.h"
#include "game/effects/PyroEmitterEffect.h"
#include "game/effects/RandomFunctions.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using Zorva::Graphics;
using Zorva::Image;
using Zorva::Transform2D;

namespace {
constexpr float kBoardPi = std::numbers::pi_v<float>;

// The brick picture of a layout code read as a signed byte; null for none.
Image* LayoutBrickImage(uint8_t code)
{
    Image* image = nullptr;
    // Read as signed, codes of 128 and above are negative and, like 0, give no picture.
    if (int8_t(code) > 0 && GetBrickImage(code, &image))
        return image;
    return nullptr;
}
} // namespace

void BrickModifierImages::DrawBrick(Graphics* g, Image* brick, int cel, uint32_t flags, float x, float y, float angle)
{
    auto drawAt = [&](Image* image, int imageCel, float dx, float dy) {
        if (image == nullptr)
            return;
        Transform2D transform;
        // Rotation comes before translation, so the picture and each modifier turn about their own
        // centres, and the offsets themselves are not rotated.
        if (angle != 0)
            transform.RotateRad(angle);
        transform.Translate(x + dx, y + dy);
        // The cel wraps by the sheet's cel count, so any cel number is usable.
        g->DrawImageTransformedF(image, transform, image->GetCelRect(imageCel % EffectCelCount(image)), 0, 0);
    };
    if (flags & kBrickBoxed) {
        drawAt(mBox.Get(), 0, mBoxOffsetX, mBoxOffsetY);
        return;
    }
    drawAt(brick, cel, 0, 0);
    // Unchained bricks draw only the picture. Chained ones add the frame, then the second chain
    // for double chains, then the first chain last so it lies on top.
    if ((flags & kBrickChained) == 0)
        return;
    drawAt(mFrame.Get(), 0, mModOffsetX, mModOffsetY);
    if (flags & kBrickDoubleChained)
        drawAt(mChain2.Get(), 0, mModOffsetX, mModOffsetY);
    drawAt(mChain1.Get(), 0, mModOffsetX, mModOffsetY);
}

GfxBoardCallbackEffect::~GfxBoardCallbackEffect() { delete mCallback; }

void GfxBoardCallbackEffect::Complete()
{
    // The pointer is cleared before the call, so neither a repeated Complete nor the destructor
    // can run or delete it again.
    baseCallback* callback = mCallback;
    mCallback = nullptr;
    if (callback != nullptr) {
        callback->Invoke();
        delete callback;
    }
}

// --- GfxBoardAppear

GfxBoardAppear::GfxBoardAppear(float baseAngle, baseCallback* callback)
    : GfxBoardCallbackEffect(callback), mBaseAngle(baseAngle)
{
    // Starts half a turn away from its resting angle.
    mAngle = kBoardPi + baseAngle;
}

bool GfxBoardAppear::Start()
{
    mValue.mTarget = 1.0f;
    mValue.mSpeed = kSpeed;
    PlayEffectSound("SOUND_BOARD_APPEAR");
    return true;
}

void GfxBoardAppear::UpdateFraction(float frames)
{
    mValue.Update(frames);
    float t = mValue.mCurrent;
    // At t = 0 the board is turned pi from mBaseAngle, at scale 0.1, and 400 and 300 pixels up and
    // left. At t = 1 it rests at mBaseAngle with scale 1 and no offset. Scale is linear, so t =
    // 0.5 gives 0.55.
    mAngle = CosineBlend(kBoardPi, 0.0f, t) + mBaseAngle;
    mScale = 0.9f * t + 0.1f;
    mOffsetX = CosineBlend(-400.0f, 0.0f, t);
    mOffsetY = CosineBlend(-300.0f, 0.0f, t);
}

int GfxBoardAppear::Update()
{
    if (mValue.IsMoving())
        return 0;
    Complete();
    return kFinished;
}

void GfxBoardAppear::Draw(Graphics* g)
{
    const Grid* grid = GetGrid();
    // Half the board's side in pixels, using integer division. The picture is turned and scaled
    // about its own centre, and that centre is then placed at the board's middle.
    float half = float(grid->GetCellsPerSide() * grid->GetCellSize() / 2);
    Transform2D transform;
    transform.RotateRad(mAngle);
    transform.Scale(mScale, mScale);
    transform.Translate(half, half);
    transform.Translate(float(grid->GetOriginX()) + mOffsetX, float(grid->GetOriginY()) + mOffsetY);
    g->PushState();
    g->DrawImageTransformedF(mImage.Get(), transform, 0, 0);
    g->PopState();
}

// --- GfxBricksAppear

GfxBricksAppear::GfxBricksAppear(const LevelLayout& layout, baseCallback* callback) : GfxBoardCallbackEffect(callback)
{
    mMods.mBoxOffsetX = -2.0f;
    mMods.mBoxOffsetY = -3.0f;
    mMods.mModOffsetX = -0.5f;
    mMods.mModOffsetY = -0.5f;
    const Grid* grid = GetGrid();
    float size = float(grid->GetCellSize());
    // The reference point is the centre of cell (5, 5) moved back half a cell, which is that
    // cell's top-left corner.
    float centreX = grid->GetCellCenterX(5, 5) - size / 2.0f;
    float centreY = grid->GetCellCenterY(5, 5) - size / 2.0f;
    for (int row = 0; row < layout.GetHeight(); ++row)
        for (int column = 0; column < layout.GetWidth(); ++column) {
            const LevelLayoutCell& cell = layout.At(column, row);
            Image* image = LayoutBrickImage(cell.mBrickCode);
            if (image == nullptr)
                continue;
            FlyingBrick brick;
            brick.mImage = image;
            brick.mFlags = cell.mBrickFlags;
            brick.mTargetX = grid->GetCellCenterX(column, row);
            brick.mTargetY = grid->GetCellCenterY(column, row);
            float dx = brick.mTargetX - centreX, dy = brick.mTargetY - centreY;
            float squared = dx * dx + dy * dy;
            // k stretches the offset from that point to 250 pixels, so each brick starts 250
            // pixels further out along the same line. A brick exactly at the point gets k = 0 and
            // starts on its cell.
            float k = squared > 0 ? 250.0f * FastInvSqrt(squared) : 0.0f;
            brick.mStartX = brick.mX = brick.mTargetX + dx * k;
            brick.mStartY = brick.mY = brick.mTargetY + dy * k;
            // Progress per frame: 0.015 takes about 67 frames and 0.04 takes 25.
            brick.mSpeed = RandomFloat(0.015f, 0.04f);
            mBricks.push_back(brick);
        }
}

bool GfxBricksAppear::Start()
{
    mAllArrived = false;
    PlayEffectSound("SOUND_BRICKS_FLYIN");
    return true;
}

void GfxBricksAppear::UpdateFraction(float frames)
{
    // Reset at each step and cleared by any brick still moving, so with no bricks the effect
    // counts as arrived at once.
    mAllArrived = true;
    for (FlyingBrick& brick : mBricks) {
        if (brick.mArrived)
            continue;
        // The position uses the progress from before this step. A brick that reaches 1 is snapped
        // onto its cell and gets a highlight burst.
        float e = CosineBlend(0.0f, 1.0f, brick.mProgress);
        brick.mX = brick.mStartX + e * (brick.mTargetX - brick.mStartX);
        brick.mY = brick.mStartY + e * (brick.mTargetY - brick.mStartY);
        brick.mProgress += frames * brick.mSpeed;
        if (brick.mProgress >= 1.0f) {
            brick.mProgress = 1.0f;
            brick.mArrived = true;
            brick.mX = brick.mTargetX;
            brick.mY = brick.mTargetY;
            AddChild(CreatePyroBurst("brick_exchange_hilight", int(brick.mTargetX), int(brick.mTargetY)));
        } else {
            mAllArrived = false;
        }
    }
}

int GfxBricksAppear::Update()
{
    if (!mAllArrived)
        return 0;
    Complete();
    return kFinished;
}

void GfxBricksAppear::Draw(Graphics* g)
{
    g->PushState();
    g->SetColorizeImages(true);
    for (const FlyingBrick& brick : mBricks) {
        // Opacity follows progress, so bricks fade in as they fly.
        g->SetColor(255, 255, 255, std::clamp(int(brick.mProgress * 255.0f), 0, 255));
        mMods.DrawBrick(g, brick.mImage, brick.mCel, brick.mFlags, brick.mX, brick.mY);
    }
    g->PopState();
}

// --- GfxBricksDisappear

GfxBricksDisappear::GfxBricksDisappear(const LevelLayout& layout, int targetColumn, int targetRow,
                                       baseCallback* callback)
    : GfxBoardCallbackEffect(callback)
{
    mMods.mBoxOffsetX = -1.5f;
    mMods.mBoxOffsetY = -2.5f;
    const Grid* grid = GetGrid();
    mTargetX = grid->GetCellCenterX(targetColumn, targetRow);
    mTargetY = grid->GetCellCenterY(targetColumn, targetRow);
    for (int row = 0; row < layout.GetHeight(); ++row)
        for (int column = 0; column < layout.GetWidth(); ++column) {
            const LevelLayoutCell& cell = layout.At(column, row);
            // The key brick stays on the board.
            if (cell.mBrickCode == kBrickKey)
                continue;
            Image* image = LayoutBrickImage(cell.mBrickCode);
            if (image == nullptr)
                continue;
            FlyingBrick brick;
            brick.mImage = image;
            brick.mFlags = cell.mBrickFlags;
            brick.mStartX = brick.mX = grid->GetCellCenterX(column, row);
            brick.mStartY = brick.mY = grid->GetCellCenterY(column, row);
            brick.mTargetX = mTargetX;
            brick.mTargetY = mTargetY;
            brick.mSpeed = RandomFloat(0.015f, 0.02f);
            // The delay drops by 0.01 per frame, so 1.6 to 1.8 means 160 to 180 frames of waiting.
            brick.mDelay = RandomFloat(1.6f, 1.8f);
            mBricks.push_back(brick);
        }
}

bool GfxBricksDisappear::Start()
{
    mAllArrived = false;
    return true;
}

void GfxBricksDisappear::UpdateFraction(float frames)
{
    mAllArrived = true;
    for (FlyingBrick& brick : mBricks) {
        if (brick.mArrived)
            continue;
        brick.mDelay -= frames * 0.01f;
        if (brick.mDelay > 0) {
            mAllArrived = false;
            continue;
        }
        // Unlike the appear effect, motion here is linear in progress.
        brick.mX = brick.mStartX + brick.mProgress * (brick.mTargetX - brick.mStartX);
        brick.mY = brick.mStartY + brick.mProgress * (brick.mTargetY - brick.mStartY);
        brick.mProgress += frames * brick.mSpeed;
        if (brick.mProgress >= 1.0f) {
            brick.mX = brick.mTargetX;
            brick.mY = brick.mTargetY;
            brick.mProgress = 1.0f;
            brick.mArrived = true;
        } else {
            mAllArrived = false;
        }
    }
}

int GfxBricksDisappear::Update()
{
    ++mTicks;
    // Once every brick has arrived, one burst marks the target and the callback runs.
    if (mAllArrived) {
        AddChild(CreatePyroBurst("key_done_final", int(mTargetX), int(mTargetY)));
        Complete();
        return kFinished;
    }
    // Every third tick, each brick that has started moving advances one cel.
    if (mTicks % 3 == 0)
        for (FlyingBrick& brick : mBricks)
            if (brick.mDelay <= 0)
                brick.mCel = (brick.mCel + 1) % EffectCelCount(brick.mImage);
    return 0;
}

void GfxBricksDisappear::Draw(Graphics* g)
{
    g->PushState();
    g->SetColorizeImages(true);
    for (const FlyingBrick& brick : mBricks) {
        // Opacity falls as progress rises, so each brick vanishes as it reaches the target.
        g->SetColor(255, 255, 255, std::clamp(int((1.0f - brick.mProgress) * 255.0f), 0, 255));
        mMods.DrawBrick(g, brick.mImage, brick.mCel, brick.mFlags, brick.mX, brick.mY);
    }
    g->PopState();
}
