/*
 * Short-lived visual effects driven by the effect manager's protocol. Start runs once before the
 * first tick, and Update runs each tick and returns kFinished to end the effect. UpdateFraction
 * advances motion by a number of frame units between ticks, and Draw brackets its state changes in
 * PushState and PopState. The flares fly along a sine wave and fire a callback on arrival; the
 * bonus flare aims at the lamp panel held in a file-level pointer and then waits on a particle
 * emitter. The two mesh explosions keep one piece per mesh cell and hand each piece's offset,
 * scale, angle and alpha to ImageMesh through GetPieceTransform.
 */
#include "game/effects/GfxImageEffects.h"

#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "game/common/Callbacks.h"
#include "game/effects/FastMath.h"
#include "game/effects/PyroEmitterEffect.h"
#include "game/effects/RandomFunctions.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using Zorva::Color;
using Zorva::Graphics;
using Zorva::Image;
using Zorva::Transform2D;
using Zorva::Vector2;

namespace {
constexpr float kImagePi = std::numbers::pi_v<float>;
// Not owned; set by SetLampPanel and read only when a bonus flare starts.
LampPanel* gInstalledLampPanel = nullptr;

float VectorLength(const Vector2& v) { return std::sqrt(v.x * v.x + v.y * v.y); }
} // namespace

// Clamping to 1 lets callers divide by the count or take it modulo without a zero check.
int EffectCelCount(const Image* image)
{
    if (image == nullptr)
        return 1;
    return std::max(image->mCelCount, 1);
}

// --- GfxFlareFlash

GfxFlareFlash::GfxFlareFlash(float x, float y, float scale, const Color& color)
    : mX(x), mY(y), mScale(scale), mColor(color)
{
}

bool GfxFlareFlash::Start()
{
    // The pulse heads to pi, where its sine, used as the scale in Draw, is back at zero; the turn
    // spins half a circle in a random direction, with its speed taken from the target's magnitude
    // so it matches the pulse's speed.
    mTurn.mTarget = float(RandomSign()) * kImagePi;
    mTurn.mSpeed = std::fabs(mTurn.mTarget) * 0.025f;
    mPulse.mTarget = kImagePi;
    mPulse.mSpeed = kImagePi * 0.025f;
    return true;
}

// Ends on the first tick that finds either value has stopped moving.
int GfxFlareFlash::Update() { return mPulse.IsMoving() && mTurn.IsMoving() ? 0 : kFinished; }

void GfxFlareFlash::UpdateFraction(float frames)
{
    mPulse.Update(frames);
    mTurn.Update(frames);
}

void GfxFlareFlash::Draw(Graphics* g)
{
    float s = FastSin(mPulse.mCurrent) * mScale;
    Transform2D transform;
    transform.Scale(s, s);
    transform.RotateRad(mTurn.mCurrent);
    transform.Translate(mX, mY);
    g->PushState();
    g->SetDrawMode(1);
    g->SetColorizeImages(true);
    g->SetColor(mColor);
    g->DrawImageTransformed(mImage.Get(), transform, 0, 0);
    g->PopState();
}

// --- GfxFastFlare

GfxFastFlare::GfxFastFlare(float x1, float y1, float x2, float y2, baseCallback* callback)
    : mStart(x1, y1), mEnd(x2, y2), mCurrent(x1, y1), mCallback(callback)
{
    // Aim needs start and end set; the bonus flare calls it again once its real target is known.
    Aim();
}

GfxFastFlare::~GfxFastFlare() { delete mCallback; }

void GfxFastFlare::Aim()
{
    Vector2 d = mStart - mEnd;
    float squared = d.x * d.x + d.y * d.y;
    Vector2 side = d;
    // The side is perpendicular to the flight and normalised by the inverse square root of its
    // squared length.
    Vector2Perpendicular(side);
    // A flight of no length has no side and arrives at once.
    mSide = squared > 0 ? side * FastInvSqrt(squared) : Vector2();
    float distance = VectorLength(d);
    // Example: a flight of 200 units gives speed 0.1, so it arrives after 10 frame units, and an
    // amplitude of about 13.3 units, a fifteenth of the distance.
    mSpeed = distance > 0 ? 20.0f / distance : 1.0f;
    mAmplitude = distance * 0.0666667f;
}

bool GfxFastFlare::Start()
{
    mProgress = 0;
    mDone = false;
    return true;
}

void GfxFastFlare::UpdateFraction(float frames)
{
    // Progress is clamped at 1 so Update can test for exact arrival. The wave term is
    // sin(2*pi*progress), one full period that is zero at both ends, so the flare leaves from
    // mStart and lands exactly on mEnd.
    mProgress = std::min(mProgress + frames * mSpeed, 1.0f);
    mCurrent = mStart + (mEnd - mStart) * mProgress + mSide * (mAmplitude * FastSinPrecise(2.0f * kImagePi * mProgress));
    // Keeps the three most recent positions, oldest first, as the control points of the tail.
    mTrail.push_back(mCurrent);
    if (mTrail.size() > 3)
        mTrail.erase(mTrail.begin());
}

void GfxFastFlare::FireCallback()
{
    // The member is cleared before Invoke, so a callback that reaches this flare again, or the
    // destructor, cannot invoke or delete it a second time.
    baseCallback* callback = mCallback;
    mCallback = nullptr;
    if (callback != nullptr) {
        callback->Invoke();
        delete callback;
    }
}

int GfxFastFlare::Update()
{
    // Three stages: flying returns 0; the first tick at full progress fires the callback and still
    // returns 0; the tick after that finishes.
    if (mProgress < 1.0f)
        return 0;
    if (!mDone) {
        FireCallback();
        mDone = true;
        return 0;
    }
    return kFinished;
}

void GfxFastFlare::Draw(Graphics* g)
{
    // After arrival the tail is hidden even while the effect lives on.
    if (mTrail.empty() || mDone)
        return;
    const Vector2& last = mTrail.back();
    // With three trail points they are used oldest first; with two, p0 is the older and p1 and p2
    // are the newest; with one, all three are that point and the dots stack up.
    Vector2 p0 = mTrail.size() >= 3 ? mTrail[0] : last;
    Vector2 p1 = mTrail.size() >= 3 ? mTrail[1] : (mTrail.size() == 2 ? mTrail[0] : last);
    Vector2 p2 = last;
    if (mTrail.size() == 2) {
        p0 = mTrail[0];
        p1 = last;
    }
    Image* dot = mDot.Get();
    g->PushState();
    g->SetColorizeImages(true);
    for (int i = 0; i < 20; ++i) {
        // t steps from 0 to 0.95 by 0.05; blue rises by 5 per dot and alpha by 200/19, from 50 at
        // the first dot to 250 at the twentieth.
        float t = float(i) * 0.05f;
        g->SetColor(255, 255, 5 * i, 50 + int(10.526316f * float(i)));
        g->DrawImageF(dot, QuadraticBlend(p0.x, p1.x, p2.x, t), QuadraticBlend(p0.y, p1.y, p2.y, t));
    }
    g->PopState();
}

// --- Lamp panel

void SetLampPanel(LampPanel* panel) { gInstalledLampPanel = panel; }
LampPanel* GetLampPanel() { return gInstalledLampPanel; }

// --- GfxFastFlareBonus

GfxFastFlareBonus::GfxFastFlareBonus(float x, float y, baseCallback* callback)
    : GfxFastFlare(x, y, x, y, callback)
{
}

GfxFastFlareBonus::~GfxFastFlareBonus() = default;

bool GfxFastFlareBonus::Start()
{
    if (gInstalledLampPanel != nullptr) {
        // The lamp after the last lit one, wrapping 4 to 0; when none is lit, -1 becomes 0. The
        // check below keeps the index in 0..4 if the panel reports a value under -1, since % can
        // give a negative result.
        mLamp = (gInstalledLampPanel->GetLastLitLamp() + 1) % kLampCount;
        if (mLamp < 0)
            mLamp += kLampCount;
        mEnd = gInstalledLampPanel->GetLampCentre(mLamp);
    } else {
        // Without a panel the flight has no length: Aim sets speed 1 and a zero side, so it
        // arrives after one frame unit.
        mEnd = mCurrent;
    }
    // The flight restarts from wherever the flare is now, and Aim recomputes side, speed and
    // amplitude for the new end.
    mStart = mCurrent;
    Aim();
    mProgress = 0;
    mDone = false;
    return true;
}

void GfxFastFlareBonus::UpdateFraction(float frames)
{
    GfxFastFlare::UpdateFraction(frames);
    // Once arrived, the flare stays at full progress and only the emitter keeps moving.
    if (mDone && mEmitter)
        mEmitter->UpdateFraction(frames);
}

int GfxFastFlareBonus::Update()
{
    if (mProgress < 1.0f)
        return 0;
    // Arrival fires the callback and creates the burst at the lamp; the effect then stays alive
    // until the emitter dies, and ends at once if none could be created.
    if (!mDone) {
        FireCallback();
        mEmitter.reset(CreatePyroEmitter("fast_flare_explode", mEnd.x, mEnd.y));
        mEmitterStarted = true;
        mDone = true;
        return 0;
    }
    return mEmitter && mEmitter->IsAlive() ? 0 : kFinished;
}

void GfxFastFlareBonus::Draw(Graphics* g)
{
    // The base Draw draws nothing once mDone is set, so after arrival only the burst is seen.
    GfxFastFlare::Draw(g);
    if (mEmitterStarted && mEmitter)
        mEmitter->Draw(g);
}

// --- GfxImageExpand

GfxImageExpand::GfxImageExpand(float x, float y, Image* image) : mX(x), mY(y), mImage(image) {}

bool GfxImageExpand::Start()
{
    mScale = mStartScale;
    return true;
}

int GfxImageExpand::Update()
{
    // Each tick adds a fiftieth of mSpeed: from 1.2 to 2.0 at speed 1 takes 40 ticks.
    mScale += mSpeed * 0.02f;
    return mScale >= mEndScale ? kFinished : 0;
}

int GfxImageExpand::CurrentAlpha() const
{
    // Alpha is sin(pi * fraction of the way) * 100: 0 at the start scale, 100 halfway (1.6 with
    // the defaults) and back toward 0 at the end. An empty range returns 0 instead of dividing by
    // zero.
    float range = mEndScale - mStartScale;
    if (range == 0)
        return 0;
    return int(std::trunc(FastSinPrecise(kImagePi * (mScale - mStartScale) / range) * 100.0f));
}

void GfxImageExpand::Draw(Graphics* g)
{
    if (mImage == nullptr)
        return;
    Transform2D transform;
    transform.Scale(mScale, mScale);
    transform.Translate(mX, mY);
    g->PushState();
    g->SetColorizeImages(true);
    // Clamping keeps a negative sine, from a scale past either end, at 0.
    g->SetColor(255, 255, 255, std::clamp(CurrentAlpha(), 0, 255));
    g->DrawImageTransformed(mImage, transform, mImage->GetCelRect(0), 0, 0);
    g->PopState();
}

// --- GfxAnimatedImage

GfxAnimatedImage::GfxAnimatedImage(Image* image, float x, float y, bool fadeOut) : mX(x), mY(y), mFadeOut(fadeOut)
{
    mAnimator.SetImage(image);
    if (image != nullptr) {
        // Negative half the cel size puts the cel's centre at mX, mY.
        mAnimator.mOffsetX = -float(image->GetCelWidth() / 2);
        mAnimator.mOffsetY = -float(image->GetCelHeight() / 2);
    }
}

int GfxAnimatedImage::Update()
{
    int count = EffectCelCount(mAnimator.mImage);
    // The checks run before the animator steps, so the effect ends on the tick that finds the last
    // cel current and never steps past it.
    if (mAnimator.mImage == nullptr || mAnimator.GetCurrentCel() + 1 >= count ||
        mAnimator.mFrame + 1 >= mAnimator.mFrameCount || mAnimator.mFinished)
        return kFinished;
    mAnimator.Update();
    return 0;
}

int GfxAnimatedImage::CurrentAlpha() const
{
    int n = EffectCelCount(mAnimator.mImage);
    int k = mAnimator.GetCurrentCel();
    // Full alpha through the first half of the cels, then a straight fall: with 10 cels, cel 5
    // gives 255, cel 6 gives 204 and cel 9 gives 51. The divisor n - n/2 is at least 1 because n
    // is.
    if (k <= n / 2)
        return 255;
    return std::clamp(int(std::trunc(float(n - k) / float(n - n / 2) * 255.0f)), 0, 255);
}

void GfxAnimatedImage::Draw(Graphics* g)
{
    // State is pushed only when fading, so the colour set here does not outlive this draw.
    if (mFadeOut) {
        g->PushState();
        g->SetColorizeImages(true);
        g->SetColor(255, 255, 255, CurrentAlpha());
    }
    mAnimator.DrawF(g, mX, mY, true);
    if (mFadeOut)
        g->PopState();
}

// --- GfxRotateFade

GfxRotateFade::GfxRotateFade(float x, float y, Image* image) : mX(x), mY(y), mImage(image) {}

bool GfxRotateFade::Start()
{
    // Total turn over the effect: 6 to 7 radians, either way.
    float magnitude = RandomFloat(6.0f, 7.0f);
    mSpin = float(RandomSign()) * magnitude;
    return true;
}

int GfxRotateFade::Update()
{
    // 0.008 per tick at factor 1 takes the default 1.2 down to 0 in 150 ticks.
    mScale -= mSpeedFactor * 0.008f;
    return mScale <= 0 ? kFinished : 0;
}

void GfxRotateFade::Draw(Graphics* g)
{
    if (mImage == nullptr || mScale <= 0)
        return;
    Transform2D transform;
    transform.Scale(mScale, mScale);
    // The angle is (1 - scale) * spin: -0.2 * spin at the start scale of 1.2 and the full spin as
    // the scale reaches 0.
    transform.RotateRad((1.0f - mScale) * mSpin);
    transform.Translate(mX, mY);
    g->PushState();
    g->SetColorizeImages(true);
    // Alpha is scale * 255 capped at 255, so the image stays opaque until the scale falls below 1
    // and then fades with it.
    g->SetColor(255, 255, 255, std::min(255, int(std::trunc(mScale * 255.0f))));
    g->DrawImageTransformed(mImage, transform, mImage->GetCelRect(0), 0, 0);
    g->PopState();
}

// --- GfxExplodeBrickMesh

namespace {
constexpr float kMeshShardJitter = 0.8f;
}

GfxExplodeBrickMesh::GfxExplodeBrickMesh(Image* image, int cellSize) : ImageMesh(image, cellSize, kMeshShardJitter) {}

bool GfxExplodeBrickMesh::Start()
{
    mAllGone = false;
    mPieces.clear();
    // One piece per cell, (mColumns - 1) * (mRows - 1) of them, stored row by row; PieceAt and
    // GetPieceTransform rely on that order.
    int across = mColumns - 1, down = mRows - 1;
    float halfW = mImage != nullptr ? float(mImage->GetCelWidth()) / 2.0f : 0;
    float halfH = mImage != nullptr ? float(mImage->GetCelHeight()) / 2.0f : 0;
    for (int i = 0; i < across * down; ++i) {
        int column = i % across, row = i / across;
        Piece piece;
        float cx = float(mCellSize * column + mCellSize / 2);
        float cy = float(mCellSize * row + mCellSize / 2);
        // The direction is the cell centre's offset from the image centre, unnormalised, so outer
        // shards fly faster; with 10-unit cells in a 40-wide image, column 0 has its centre at 5
        // and moves with dx -15.
        piece.mDirX = cx - halfW;
        piece.mDirY = cy - halfH;
        // Life counts down 0.01 per frame unit, so a life of 0.3 lasts 30 frame units.
        piece.mLife = piece.mInitialLife = RandomFloat(0.2f, 0.4f);
        mPieces.push_back(piece);
    }
    return true;
}

void GfxExplodeBrickMesh::UpdateFraction(float frames)
{
    bool anyAlive = false;
    for (Piece& piece : mPieces) {
        piece.mOffsetX += piece.mDirX * frames * 0.04f * mSpeedFactor;
        piece.mOffsetY += piece.mDirY * frames * 0.04f * mSpeedFactor;
        piece.mLife -= frames * 0.01f;
        // Dead shards keep moving; the effect ends when all of them are dead.
        if (piece.mLife < 0)
            piece.mDead = true;
        anyAlive = anyAlive || !piece.mDead;
    }
    mAllGone = !anyAlive;
}

int GfxExplodeBrickMesh::Update() { return mAllGone ? kFinished : 0; }

GfxExplodeBrickMesh::Piece* GfxExplodeBrickMesh::PieceAt(int column, int row)
{
    int across = mColumns - 1;
    // A row past the last is caught by the size check below.
    if (column < 0 || row < 0 || column >= across)
        return nullptr;
    size_t index = size_t(row) * size_t(across) + size_t(column);
    return index < mPieces.size() ? &mPieces[index] : nullptr;
}

void GfxExplodeBrickMesh::GetPieceTransform(int column, int row, float* offsetX, float* offsetY, float* scale,
                                            float*, float* alpha)
{
    const Piece* piece = PieceAt(column, row);
    // A missing piece only gets alpha 0; the other outputs are left as the caller set them.
    if (piece == nullptr) {
        if (alpha != nullptr)
            *alpha = 0;
        return;
    }
    // t falls from 1 toward 0 as life runs out and is both the scale and the alpha; the offset
    // adds (1 - t) of half a cell, so with 20-unit cells at t = 0.5 a shard is moved 5 units
    // besides its own drift.
    float t = piece->mInitialLife > 0 ? piece->mLife / piece->mInitialLife : 0;
    float half = float(mCellSize) / 2.0f;
    if (offsetX != nullptr)
        *offsetX = (1.0f - t) * half + piece->mOffsetX;
    if (offsetY != nullptr)
        *offsetY = (1.0f - t) * half + piece->mOffsetY;
    if (scale != nullptr)
        *scale = t;
    if (alpha != nullptr)
        *alpha = piece->mDead ? 0 : t;
}

void GfxExplodeBrickMesh::Draw(Graphics* g)
{
    g->PushState();
    // Piece offsets are relative to the image's top-left, so the mesh is drawn with the origin
    // moved there.
    g->TranslateF(mX, mY);
    DrawPieces(g);
    g->PopState();
}

// --- GfxExplodeImage

GfxExplodeImage::GfxExplodeImage(Image* image, int cellSize) : ImageMesh(image, cellSize, kMeshShardJitter) {}

bool GfxExplodeImage::Start()
{
    mAllGone = false;
    mPieces.clear();
    int across = mColumns - 1, down = mRows - 1;
    for (int i = 0; i < across * down; ++i) {
        int column = i % across, row = i / across;
        Piece piece;
        piece.mCenterX = float(mCellSize * column + mCellSize / 2);
        piece.mCenterY = float(mCellSize * row + mCellSize / 2);
        // Each shard's direction leads from the burst centre to its cell centre; it is normalised
        // only when longer than 1, so a shard at the burst centre keeps a short vector instead of
        // dividing by nearly zero.
        Vector2 d(piece.mCenterX - mBurstX, piece.mCenterY - mBurstY);
        float length = VectorLength(d);
        if (length > 1.0f)
            d = d / length;
        float u = RandomFloat(4.0f, 6.0f);
        float vertical = RandomFloat(0.0f, 4.0f);
        float horizontal = RandomFloat(-0.5f, 0.5f);
        // Horizontal speed is halved and jittered; vertical speed always has 9 to 13 taken off, so
        // with u at most 6 and a unit direction every shard starts with mVelY between -19 and -3.
        piece.mVelX = u * d.x / 2.0f + horizontal;
        piece.mVelY = u * d.y - 9.0f - vertical;
        // Life is -mVelY / 13.5, so faster-rising shards live longer: mVelY -12 gives about 0.89,
        // which lasts 89 frame units.
        piece.mLife = piece.mVelY * -0.074074075f;
        piece.mSpin = RandomFloat(-0.02f, 0.02f);
        mPieces.push_back(piece);
    }
    return true;
}

void GfxExplodeImage::UpdateFraction(float frames)
{
    bool anyOnScreen = false;
    for (Piece& piece : mPieces) {
        // Gravity adds 0.32 per frame unit to the vertical speed; positions move by 0.4 of the
        // velocity.
        piece.mVelY += frames * 0.32f;
        piece.mOffsetX += piece.mVelX * frames * 0.4f;
        piece.mOffsetY += piece.mVelY * frames * 0.4f;
        piece.mAngle += frames * piece.mSpin;
        piece.mLife -= frames * 0.01f;
        // mDead makes each shard add one burst only, placed at its current screen position; the
        // manager collects these children after this effect's next Update.
        if (piece.mLife < 0 && !piece.mDead) {
            piece.mDead = true;
            AddChild(CreatePyroBurst(kFireUp, int(mX + piece.mCenterX + piece.mOffsetX),
                                     int(mY + piece.mCenterY + piece.mOffsetY)));
        }
        // The test is against each shard's offset from its own cell, not the screen edges: the
        // effect ends once every shard, dead or not, has moved at least 800 units across or 600 up
        // or down.
        if (std::fabs(piece.mOffsetX) < 800.0f && std::fabs(piece.mOffsetY) < 600.0f)
            anyOnScreen = true;
    }
    mAllGone = !anyOnScreen;
}

int GfxExplodeImage::Update() { return mAllGone ? kFinished : 0; }

void GfxExplodeImage::GetPieceTransform(int column, int row, float* offsetX, float* offsetY, float*, float* angle,
                                        float* alpha)
{
    int across = mColumns - 1;
    // Clamping across at 0 keeps the product from going negative before the bounds test rejects
    // the call; a missing piece only gets alpha 0.
    size_t index = size_t(row) * size_t(std::max(across, 0)) + size_t(column);
    if (column < 0 || row < 0 || column >= across || index >= mPieces.size()) {
        if (alpha != nullptr)
            *alpha = 0;
        return;
    }
    const Piece& piece = mPieces[index];
    if (offsetX != nullptr)
        *offsetX = piece.mOffsetX;
    if (offsetY != nullptr)
        *offsetY = piece.mOffsetY;
    if (angle != nullptr)
        *angle = piece.mAngle;
    if (alpha != nullptr)
        *alpha = piece.mDead ? 0 : 1.0f;
}

void GfxExplodeImage::Draw(Graphics* g)
{
    g->PushState();
    g->TranslateF(mX, mY);
    DrawPieces(g);
    g->PopState();
}
