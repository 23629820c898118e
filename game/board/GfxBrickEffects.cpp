/*
 * Collects short-lived gfxBase effects for single bricks and brick pairs: swells, shrinking
 * explosions, bricks thrown off screen, a chain flying onto a cell, two bricks trading places
 * along curves, an energizer spark that homes in on a movable brick, and bricks changing cells
 * when the game switches. Each sets its random motion in Start, moves by the elapsed frames in
 * UpdateFraction, and decides in Update whether it is finished. Effects owning a callback run it
 * once through RunBrickCallback just before finishing, and otherwise delete it in their
 * destructor.
 */
#include "game/board/GfxBrickEffects.h"

#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "game/board/BoardArt.h"
#include "game/board/BrickFlags.h"
#include "game/board/GamePlayMovement.h"
#include "game/board/GamePlayServices.h"
#include "game/board/Grid.h"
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
using Zorva::Vector2;

namespace {
constexpr float kBrickPi = std::numbers::pi_v<float>;
constexpr float kBrickTwoPi = 2.0f * kBrickPi;

void RunBrickCallback(baseCallback*& callback)
{
    // The caller's pointer is cleared first, so the callback runs once and the owning destructor
    // finds nothing left to delete.
    baseCallback* pending = callback;
    callback = nullptr;
    if (pending != nullptr) {
        pending->Invoke();
        delete pending;
    }
}

// Cel index of an image's sheet, always inside it (a one-cel sheet only has cel 0).
Zorva::Rect BrickCelRect(const Image* image, int cel) { return image->GetCelRect(cel % EffectCelCount(image)); }

// Cel steps of a sheet of count cels: one less than the count, but never 0.
int BrickCelSteps(const Image* image) { return std::max(EffectCelCount(image) - 1, 1); }
} // namespace

Image* BrickImageOf(int brickId)
{
    Image* image = nullptr;
    // Null when the brick id has no picture; the effects then draw nothing for it.
    return GetBrickImage(brickId, &image) ? image : nullptr;
}

// --- GfxBrickBlowup

GfxBrickBlowup::GfxBrickBlowup(int x, int y, int brickId) : mX(float(x)), mY(float(y)), mImage(BrickImageOf(brickId))
{
}

void GfxBrickBlowup::UpdateFraction(float frames)
{
    // While the phase is below pi (about 8 frames at 0.4 per frame), the brick swells to 1.15 and
    // back on a sine. After that it shrinks by 0.04 per frame, about 25 frames, with opacity
    // following the scale.
    mPhase += frames * 0.4f;
    if (mPhase < kBrickPi) {
        mScale = 1.0f + 0.15f * FastSinPrecise(mPhase);
        mAlpha = 255;
        return;
    }
    // Clamped at 0 so that Update sees the end exactly.
    mScale = std::max(mScale - frames * 0.04f, 0.0f);
    mAlpha = std::min(int(std::trunc(mScale * 255.0f)), 255);
}

int GfxBrickBlowup::Update() { return mScale <= 0 ? kFinished : 0; }

void GfxBrickBlowup::Draw(Graphics* g)
{
    if (mImage == nullptr)
        return;
    Transform2D transform;
    transform.Scale(mScale, mScale);
    transform.Translate(mX, mY);
    g->PushState();
    g->SetColorizeImages(true);
    g->SetColor(255, 255, 255, std::clamp(mAlpha, 0, 255));
    g->DrawImageTransformedF(mImage, transform, BrickCelRect(mImage, mCel), 0, 0);
    g->PopState();
}

// --- GfxBrickExplode

namespace {
constexpr float kScaleLeftover = 1e-5f;
}

GfxBrickExplode::GfxBrickExplode(int x, int y, int brickId) : mX(float(x)), mY(float(y)), mImage(BrickImageOf(brickId))
{
}

bool GfxBrickExplode::Start()
{
    mTicks = 0;
    float magnitude = RandomFloat(0.02f, 0.05f);
    // Spin of 0.02 to 0.05 radians per tick, in either direction.
    mSpin = float(RandomSign()) * magnitude;
    return true;
}

int GfxBrickExplode::Update()
{
    ++mTicks;
    // Shrinking and spinning happen per Update tick, not per frame fraction.
    mScale -= 0.025f;
    mAngle += mSpin;
    // Forty steps of 0.025 leave a float's rounding above 0; they still end the brick.
    if (mScale <= kScaleLeftover)
        return kFinished;
    // Every second tick the brick moves to its next cel.
    if (mTicks % 2 == 0)
        mCel = (mCel + 1) % EffectCelCount(mImage);
    return 0;
}

void GfxBrickExplode::Draw(Graphics* g)
{
    if (mImage == nullptr || mScale <= 0)
        return;
    Transform2D transform;
    transform.Scale(mScale, mScale);
    transform.RotateRad(mAngle);
    transform.Translate(mX, mY);
    g->PushState();
    g->SetColorizeImages(true);
    g->SetColor(255, 255, 255, std::clamp(int(std::trunc(mScale * 255.0f)), 0, 255));
    g->DrawImageTransformedF(mImage, transform, BrickCelRect(mImage, mCel), 0, 0);
    g->PopState();
}

// --- GfxBrickFlyaway

GfxBrickFlyaway::GfxBrickFlyaway(int x, int y, int brickId) : mX(float(x)), mY(float(y)), mImage(BrickImageOf(brickId))
{
}

bool GfxBrickFlyaway::Start()
{
    float magnitude = RandomFloat(0.03f, 0.05f);
    mSpin = float(RandomSign()) * magnitude;
    // Thrown upward at 2 to 4 pixels per frame and sideways up to 2 either way. Gravity then adds
    // 0.15 per frame.
    mVelY = RandomFloat(-4.0f, -2.0f);
    mVelX = RandomFloat(-2.0f, 2.0f);
    return true;
}

void GfxBrickFlyaway::UpdateFraction(float frames)
{
    mAngle += frames * mSpin;
    mX += frames * mVelX;
    mY += frames * mVelY;
    mVelY += frames * 0.15f;
}

int GfxBrickFlyaway::Update()
{
    ++mTicks;
    if (mTicks % 8 == 0)
        mCel = (mCel + 1) % EffectCelCount(mImage);
    // Finishes once the brick is outside 0..800 across or below 600. Leaving over the top doesn't
    // end it, since gravity brings it back.
    return mY > 600.0f || mX < 0 || mX > 800.0f ? kFinished : 0;
}

void GfxBrickFlyaway::Draw(Graphics* g)
{
    if (mImage == nullptr)
        return;
    Transform2D transform;
    transform.Scale(mScale, mScale);
    transform.RotateRad(mAngle);
    transform.Translate(mX, mY);
    g->DrawImageTransformedF(mImage, transform, BrickCelRect(mImage, mCel), 0, 0);
}

// --- GfxFlyChain

GfxFlyChain::GfxFlyChain(float targetX, float targetY, bool doubleChain, baseCallback* callback)
    : mTargetX(targetX), mTargetY(targetY), mX(targetX), mY(targetY), mDoubleChain(doubleChain), mCallback(callback)
{
}

GfxFlyChain::~GfxFlyChain() { delete mCallback; }

bool GfxFlyChain::Start()
{
    mProgress = 0;
    float r = RandomFloat(300.0f, 350.0f);
    float a = RandomFloat(2.57f, 3.71f);
    // The start lies 300 to 350 pixels from (400, 300) at an angle of 2.57 to 3.71 radians. With
    // sine for x and cosine for y, that places it above that point and at most about 190 pixels to
    // either side.
    mStartX = mX = 400.0f + r * FastSin(a);
    mStartY = mY = 300.0f + r * FastCos(a);
    return true;
}

void GfxFlyChain::UpdateFraction(float frames)
{
    // Reaches 1 after 50 frames, with the movement eased through CosineBlend.
    mProgress = std::min(mProgress + frames * 0.02f, 1.0f);
    float e = CosineBlend(0.0f, 1.0f, mProgress);
    mX = mStartX + e * (mTargetX - mStartX);
    mY = mStartY + e * (mTargetY - mStartY);
}

int GfxFlyChain::Update()
{
    if (mProgress < 1.0f)
        return 0;
    // The callback runs before the burst and before the effect finishes.
    RunBrickCallback(mCallback);
    AddChild(CreatePyroBurst("cell_clouds_explode", int(mX), int(mY)));
    return kFinished;
}

void GfxFlyChain::Draw(Graphics* g)
{
    // Drawn three times too large at the start, shrinking to normal size on arrival.
    float scale = 1.0f + 2.0f * (1.0f - mProgress);
    Transform2D transform;
    transform.Scale(scale, scale);
    transform.Translate(mX, mY);
    // Same stacking as BrickModifierImages: frame, then the second chain if double, then the first
    // chain on top.
    Image* images[3] = {mMods.mFrame.Get(), mDoubleChain ? mMods.mChain2.Get() : nullptr, mMods.mChain1.Get()};
    for (Image* image : images)
        if (image != nullptr)
            g->DrawImageTransformedF(image, transform, image->GetCelRect(0), 0, 0);
}

// --- GfxBricksExchange

GfxBricksExchange::GfxBricksExchange(float x1, float y1, Image* image1, float x2, float y2, Image* image2,
                                     baseCallback* callback)
    : mX1(x1), mY1(y1), mX2(x2), mY2(y2), mCallback(callback)
{
    const Grid* grid = GetGrid();
    float half = float(grid->GetCellSize()) / 2.0f;
    // Both curves bend through the centre of cell (4, 4) moved half a cell right and down.
    float cx = grid->GetCellCenterX(4, 4) + half;
    float cy = grid->GetCellCenterY(4, 4) + half;
    Brick& first = mBricks[0];
    Brick& second = mBricks[1];
    first.mImage = image1;
    second.mImage = image2;
    first.mDirection = RandomInt(0, 1) == 1;
    second.mDirection = RandomInt(0, 1) == 1;
    // Brick 0 shows image1 yet starts at the second position and ends at the first; brick 1 does
    // the reverse.
    first.mStartX = first.mX = x2;
    first.mStartY = first.mY = y2;
    second.mStartX = second.mX = x1;
    second.mStartY = second.mY = y1;
    first.mCurve = std::make_unique<BezierCurve2>(x2, y2, cx, cy, x1, y1);
    second.mCurve = std::make_unique<BezierCurve2>(x1, y1, cx, cy, x2, y2);
}

GfxBricksExchange::~GfxBricksExchange() { delete mCallback; }

bool GfxBricksExchange::Start()
{
    // A negative start is a wait. At 0.008 per frame, 0.3 to 0.45 below zero gives about 37 to 56
    // frames before the bricks leave, followed by 125 frames of flight.
    mProgress = RandomFloat(-0.45f, -0.3f);
    mTicks = 0;
    return true;
}

void GfxBricksExchange::UpdateFraction(float frames)
{
    mProgress = std::min(mProgress + frames * 0.008f, 1.0f);
    if (mProgress <= 0)
        return;
    // Both bricks use the cel steps of the first image. Example: 8 cels give 7 steps, so progress
    // 0.5 gives cel 3 in either direction, and progress 1 gives 7 % 7 = 0.
    int steps = BrickCelSteps(mBricks[0].mImage);
    float t = CosineBlend(0.0f, 1.0f, mProgress);
    for (Brick& brick : mBricks) {
        brick.mCel = int(std::trunc(float(steps) * (brick.mDirection ? mProgress : 1.0f - mProgress))) % steps;
        Vector2 point = brick.mCurve->GetPoint(t);
        brick.mX = point.x;
        brick.mY = point.y;
    }
}

int GfxBricksExchange::Update()
{
    ++mTicks;
    // During the wait, every second tick, each brick jitters to a random spot up to 3 * (progress
    // + 1) pixels right of and below its start. Example: progress -0.4 allows 1.8 pixels.
    if (mProgress <= 0 && mTicks % 2 == 0)
        for (Brick& brick : mBricks) {
            float u = RandomFloat(0.0f, 1.0f);
            float v = RandomFloat(0.0f, 1.0f);
            float k = 3.0f * (mProgress + 1.0f);
            brick.mX = brick.mStartX + v * k;
            brick.mY = brick.mStartY + u * k;
        }
    // The first pair of highlight bursts fires once, when progress reaches -0.2; a second pair
    // fires at the end.
    if (mProgress >= -0.2f && !mHighlightShown) {
        mHighlightShown = true;
        AddChild(CreatePyroBurst("brick_exchange_hilight", int(mX2), int(mY2)));
        AddChild(CreatePyroBurst("brick_exchange_hilight", int(mX1), int(mY1)));
    }
    if (mProgress < 1.0f)
        return 0;
    AddChild(CreatePyroBurst("brick_exchange_hilight", int(mX2), int(mY2)));
    AddChild(CreatePyroBurst("brick_exchange_hilight", int(mX1), int(mY1)));
    RunBrickCallback(mCallback);
    return kFinished;
}

void GfxBricksExchange::Draw(Graphics* g)
{
    // Rotation and the shrink only start once progress turns positive.
    float a = std::max(mProgress, 0.0f);
    float angle = CosineBlend(0.0f, kBrickTwoPi, a);
    for (int k = 0; k < 2; ++k) {
        const Brick& brick = mBricks[k];
        if (brick.mImage == nullptr)
            continue;
        Transform2D transform;
        if (k == 1) {
            // The second brick shrinks to 0.8 at mid-flight and back, and also turns the opposite
            // way.
            float scale = 1.0f - 0.2f * FastSin(kBrickPi * a);
            transform.Scale(scale, scale);
        }
        transform.RotateRad(k == 0 ? angle : -angle);
        // Positions are floored to whole pixels.
        transform.Translate(std::floor(brick.mX), std::floor(brick.mY));
        g->DrawImageTransformedF(brick.mImage, transform, BrickCelRect(brick.mImage, brick.mCel), 0, 0);
    }
}

// --- GfxEnergizerFly

GfxEnergizerFly::GfxEnergizerFly(float x, float y, GamePlayMovement* play) : mPlay(play), mX(x), mY(y)
{
    // The starting heading is the unit vector (0.707, -0.707).
    float unit = FastInvSqrt(2.0f);
    mHeadingX = unit;
    mHeadingY = -unit;
}

GfxEnergizerFly::~GfxEnergizerFly() = default;

bool GfxEnergizerFly::IsAcceptable(int column, int row) const
{
    if (mPlay == nullptr || !mPlay->IsInside(column, row))
        return false;
    return mPlay->IsPlayableBrick(column, row) && mPlay->CanBrickMove(column, row) &&
           !mPlay->GetBrick(column, row)->HasFlags(kBrickEnergized);
}

bool GfxEnergizerFly::ChooseTarget()
{
    if (mPlay == nullptr)
        return false;
    int width = mPlay->GetCellsPerSide();
    // Makes random draws, half as many as the grid has cells. The search can give up even when an
    // acceptable brick exists.
    int tries = mPlay->GetCellCount() / 2;
    for (int i = 0; i < tries; ++i) {
        int column = RandomBelow(width);
        int row = RandomBelow(width);
        if (IsAcceptable(column, row)) {
            mTargetColumn = column;
            mTargetRow = row;
            return true;
        }
    }
    return false;
}

bool GfxEnergizerFly::Start()
{
    mExtraTurn = 0;
    mState = kFlying;
    mTicks = 0;
    if (!ChooseTarget())
        return false;
    mTargetX = GetGrid()->GetCellCenterX(mTargetColumn, mTargetRow);
    mTargetY = GetGrid()->GetCellCenterY(mTargetColumn, mTargetRow);
    // A retarget keeps the existing emitter and only moves it.
    if (!mEmitter)
        mEmitter.reset(CreatePyroEmitter("energized_fly", mX, mY));
    else
        mEmitter->MoveTo(mX, mY);
    return true;
}

void GfxEnergizerFly::StopEmitter()
{
    if (mEmitter)
        mEmitter->Stop();
    mState = kEnding;
}

void GfxEnergizerFly::UpdateFraction(float frames)
{
    if (mEmitter) {
        mEmitter->UpdateFraction(frames);
        mEmitter->MoveTo(mX, mY);
    }
    if (mState != kFlying)
        return;
    // The turn limit starts at 0.012 radians and grows by 0.0002 per frame, so the circle a spark
    // flies around its target keeps tightening.
    float limit = mExtraTurn + 0.012f;
    mExtraTurn += frames * 0.0002f;
    float a = Atan2F(mHeadingY, mHeadingX);
    float b = Atan2F(mTargetY - mY, mTargetX - mX);
    // Shifts the target angle by a full turn when the two angles lie more than half a turn apart,
    // so the spark turns the short way. Example: heading 3.0 and target -3.0 give b = 3.283, a
    // turn of +0.283.
    if (a < 0 && std::fabs(b - a) > 3.1415f)
        b -= 6.283f;
    if (a > 0 && std::fabs(a - b) > 3.1415f)
        b += 6.283f;
    // Turns by at most limit times frames, and snaps onto the target angle when it is closer than
    // the limit.
    if (std::fabs(b - a) > limit)
        a += (b > a ? limit : -limit) * frames;
    else
        a = b;
    if (a > kBrickTwoPi)
        a -= kBrickTwoPi;
    if (a < -kBrickTwoPi)
        a += kBrickTwoPi;
    mHeadingX = std::cos(a);
    mHeadingY = std::sin(a);
    mX += mHeadingX * mSpeed * frames;
    mY += mHeadingY * mSpeed * frames;
    float dx = mTargetX - mX, dy = mTargetY - mY;
    // Arrival means within about 3.2 pixels, a squared distance below 10.
    if (dx * dx + dy * dy < 10.0f)
        mState = kArrived;
}

int GfxEnergizerFly::Update()
{
    ++mTicks;
    switch (mState) {
    case kArrived:
        // On arrival the brick is energized only if it is still acceptable and no rotation is
        // pending. Otherwise a new target is chosen, and when none is found the spark dies out.
        if (IsAcceptable(mTargetColumn, mTargetRow) && !mPlay->IsRotationPending()) {
            mPlay->GetBrick(mTargetColumn, mTargetRow)->SetFlags(kBrickEnergized);
            AddChild(CreatePyroBurst("energized_end", int(mTargetX), int(mTargetY)));
            AddChild(CreatePyroBurst("energized_end2", int(mTargetX), int(mTargetY)));
            PlayEffectSound("SOUND_ENERGIZER_FLY_DONE");
            StopEmitter();
        } else if (!Start()) {
            StopEmitter();
        }
        return 0;
    case kEnding:
        // The effect lingers until the stopped emitter no longer reports itself alive.
        return mEmitter && mEmitter->IsAlive() ? 0 : kFinished;
    default:
        // While flying, a target that became unacceptable is dropped after 200 ticks, and any
        // target is dropped after 350 ticks.
        if ((mTicks > 200 && !IsAcceptable(mTargetColumn, mTargetRow)) || mTicks > 350)
            if (!Start())
                StopEmitter();
        return 0;
    }
}

void GfxEnergizerFly::Draw(Graphics* g)
{
    if (mEmitter)
        mEmitter->Draw(g);
}

// --- GfxBrickGameSwitching

namespace {
int gSwitchSwingCounter = 0;
Vector2 gSwitchSwing(150.0f, 150.0f);
const Vector2 kSwitchSwings[9] = {{150, 150},   {-150, 150}, {0, 150},  {150, -150}, {-150, -150},
                            {0, -150},    {-150, 0},   {150, 0},  {0, 0}};

Vector2 NextSwitchSwing()
{
    // The counter runs 0..99. At 0, 11, ..., 88 the next of the nine swings is taken, so eleven
    // calls share each swing, and calls 89 to 99 reuse the last one, (0, 0), which gives no swing.
    int step = gSwitchSwingCounter;
    gSwitchSwingCounter = (gSwitchSwingCounter + 1) % 100;
    if (step % 11 == 0 && step / 11 < 9)
        gSwitchSwing = kSwitchSwings[step / 11];
    return gSwitchSwing;
}
} // namespace

void GfxBrickGameSwitching::ResetSwingTable()
{
    gSwitchSwingCounter = 0;
    // Restarts the sequence, so the next Setup takes the first swing.
    gSwitchSwing = Vector2(150.0f, 150.0f);
}

GfxBrickGameSwitching::GfxBrickGameSwitching(baseCallback* callback) : mCallback(callback)
{
    mMods.mBoxOffsetX = -1.5f;
    mMods.mBoxOffsetY = -2.5f;
}

GfxBrickGameSwitching::~GfxBrickGameSwitching() { delete mCallback; }

void GfxBrickGameSwitching::Setup(int oldColumn, int oldRow, int oldCode, uint32_t oldFlags, int newColumn,
                                  int newRow, int newCode, uint32_t newFlags)
{
    // The swing is drawn before the image check, so bricks that are skipped still advance the
    // sequence.
    Vector2 swing = NextSwitchSwing();
    Image* oldImage = BrickImageOf(oldCode);
    Image* newImage = BrickImageOf(newCode);
    if (oldImage == nullptr && newImage == nullptr)
        return;
    const Grid* grid = GetGrid();
    Record record;
    record.mFromX = record.mX = grid->GetCellCenterX(oldColumn, oldRow);
    record.mFromY = record.mY = grid->GetCellCenterY(oldColumn, oldRow);
    record.mToX = grid->GetCellCenterX(newColumn, newRow);
    record.mToY = grid->GetCellCenterY(newColumn, newRow);
    // Each record waits 10 to 20 ticks before it starts moving.
    record.mStartCounter = RandomInt(-20, -10);
    record.mDirection = RandomInt(0, 1) == 1;
    record.mFade.mCurrent = 1.0f;
    record.mFade.mTarget = 0.0f;
    // A fade speed of 0 keeps the old picture fully visible until Update sets a speed at 0.45
    // progress.
    record.mFade.mSpeed = 0.0f;
    record.mOldImage = oldImage;
    record.mNewImage = newImage;
    record.mOldFlags = oldFlags;
    record.mNewFlags = newFlags;
    record.mSwingX = swing.x;
    record.mSwingY = swing.y;
    mRecords.push_back(record);
}

void GfxBrickGameSwitching::UpdateFraction(float frames)
{
    for (Record& r : mRecords) {
        if (r.mStartCounter < 0)
            continue;
        r.mFade.Update(frames);
        r.mProgress = std::min(r.mProgress + frames * 0.008f, 1.0f);
        int steps = BrickCelSteps(r.mOldImage != nullptr ? r.mOldImage : r.mNewImage);
        // Uses twice the steps, so the brick turns through its cels twice over the 125-frame move.
        // Example: 7 steps at progress 0.25 give cel 3.
        r.mCel = int(std::trunc(2.0f * float(steps) * (r.mDirection ? r.mProgress : 1.0f - r.mProgress))) % steps;
        r.mX = r.mFromX + r.mProgress * (r.mToX - r.mFromX);
        r.mY = r.mFromY + r.mProgress * (r.mToY - r.mFromY);
        if (r.mProgress < 1.0f) {
            // The sideways swing follows a sine over the eased progress: zero at both ends and the
            // full swing offset in the middle.
            float swing = FastSin(kBrickPi * CosineBlend(0.0f, 1.0f, r.mProgress));
            r.mX += swing * r.mSwingX;
            r.mY += swing * r.mSwingY;
        }
    }
}

int GfxBrickGameSwitching::Update()
{
    bool allDone = true;
    for (Record& r : mRecords) {
        // A waiting record keeps the effect alive. With no records, the callback runs on the first
        // Update.
        ++r.mStartCounter;
        if (r.mStartCounter < 0) {
            allDone = false;
            continue;
        }
        if (r.mProgress >= 0.45f)
            r.mFade.mSpeed = 0.1f;
        if (r.mProgress < 1.0f)
            allDone = false;
    }
    if (!allDone)
        return 0;
    RunBrickCallback(mCallback);
    return kFinished;
}

void GfxBrickGameSwitching::Draw(Graphics* g)
{
    for (const Record& r : mRecords) {
        float angle = CosineBlend(0.0f, kBrickTwoPi, r.mProgress) * (r.mDirection ? 1.0f : -1.0f);
        float x = std::floor(r.mX), y = std::floor(r.mY);
        float fade = r.mFade.mCurrent;
        // An old brick with fade still at 1 draws without colorizing. Mid-fade, both pictures are
        // drawn with opposite opacities, and at fade 0 only the new one is drawn.
        if (fade == 1.0f && r.mOldImage != nullptr) {
            mMods.DrawBrick(g, r.mOldImage, r.mCel, r.mOldFlags, x, y, angle);
        } else if (fade > 0) {
            g->PushState();
            g->SetColorizeImages(true);
            if (r.mOldImage != nullptr) {
                g->SetColor(255, 255, 255, std::clamp(int(std::trunc(fade * 255.0f)), 0, 255));
                mMods.DrawBrick(g, r.mOldImage, r.mCel, r.mOldFlags, x, y, angle);
            }
            if (r.mNewImage != nullptr) {
                g->SetColor(255, 255, 255, std::clamp(int(std::trunc((1.0f - fade) * 255.0f)), 0, 255));
                mMods.DrawBrick(g, r.mNewImage, r.mCel, r.mNewFlags, x, y, angle);
            }
            g->PopState();
        } else if (r.mNewImage != nullptr) {
            mMods.DrawBrick(g, r.mNewImage, r.mCel, r.mNewFlags, x, y, angle);
        }
    }
}
