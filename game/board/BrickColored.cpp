/*
 * Implements the coloured brick and the key: their motion, visual states and layered drawing.
 * Update advances the time-scaled values (movement, landing, spring, appear, fade, highlight,
 * hint), and StepFrame does the per-frame steps (cel animation, jitter, lightning cel); Draw and
 * DrawTransformed only read that state. MoveToCell sets targets that Update chases at a speed that
 * grows every tick. Once both axes stop and enough idle time has passed, the brick lands, bounces
 * against its direction of travel and tells its listener. Brick images are fetched at
 * construction, while chain and box overlays are read from the art at each draw.
 */
#include "game/board/BrickColored.h"

#include "game/board/BoardArt.h"
#include "game/board/BrickHelper.h"
#include "game/board/Grid.h"
#include "game/effects/FastMath.h"
#include "game/effects/RandomFunctions.h"

#include "framework/files/Transform2D.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/AnimInfo.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/Image.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

using Zorva::Color;
using Zorva::Graphics;
using Zorva::Image;
using Zorva::Rect;
using Zorva::Transform2D;

namespace {
// Speed at rest and after landing; moving adds kSpeedGain per frame, so after 10 frames of travel
// the speed is 1.5 + 2.5 = 4.
constexpr float kRestSpeed = 1.5f;
constexpr float kSpeedGain = 0.25f;   // per tick of moving
constexpr float kDeadZone = 0.01f;    // a move shorter than this has no direction
constexpr float kAppearSpeed = 0.02f; // 50 ticks
constexpr float kFadeSpeed = 0.04f;
constexpr float kHighlightSpeed = 0.04f;
constexpr float kHintSpeed = 0.015f;
constexpr int kLightningStrokes = 2;
constexpr int kEnergyAlpha = 160;
constexpr float kGlowScale = 1.4f;
constexpr int kAdditive = 1;

// Differences within ±0.01 count as no movement, so that axis gets no bounce.
int Sign(float difference)
{
    if (difference > kDeadZone)
        return 1;
    if (difference < -kDeadZone)
        return -1;
    return 0;
}

int CelsOf(const Image* image)
{
    // A missing image or a cel count below 1 counts as one cel, so the modulo and clamp arithmetic
    // never divides by zero or clamps to a negative bound.
    return image ? std::max(1, image->mCelCount) : 1;
}

// The cel's rectangle, the cel clamped to the sheet.
Rect CelRect(const Image* image, int cel)
{
    return image->GetCelRect(std::clamp(cel, 0, CelsOf(image) - 1));
}

// Untransformed pictures land on whole pixels, so a resting brick is drawn crisp and whole.
void DrawCel(Graphics* g, Image* image, int cel, float x, float y)
{
    if (image)
        g->DrawImage(image, int(std::floor(x)), int(std::floor(y)), CelRect(image, cel));
}

// Cel 0 of the image, its centre on (x + centreX, y + centreY) after the transform.
void DrawCentred(Graphics* g, Image* image, int cel, const Transform2D& transform, float centreX, float centreY)
{
    if (image)
        g->DrawImageTransformedF(image, transform, CelRect(image, cel), centreX, centreY);
}

Color WithAlpha(const Color& color, int alpha)
{
    return Color(color.mRed, color.mGreen, color.mBlue, alpha);
}
} // namespace

// Any picture lookup may fail and leave its pointer null; the lightning exists only when the
// colour has a mask. The random start of the frame counter keeps bricks made together from pulsing
// their glow in step.
BrickColored::BrickColored(int id, const Color& color) : BrickBase(id), mColor(color), mSpeed(kRestSpeed)
{
    GetBrickImage(id, &mImage);
    GetBrickGlowImage(id, &mGlowImage);
    Image* mask = nullptr;
    if (GetBrickMaskImage(id, &mask))
        mLightning = std::make_unique<LightningFigure>(mask, kLightningStrokes);
    mFrameCounter = RandomInt(0, 100);
    mMoveX = LiveValue(0, kRestSpeed);
    mMoveY = LiveValue(0, kRestSpeed);
    mSpring.Init(1.5f, 0.4f, 0.5f);
    mAppear = LiveValue(0, kAppearSpeed);
    mFade = LiveValue(1, kFadeSpeed);
    // Current and previous are set as well, so the brick starts at full opacity instead of fading
    // in from the constructor's value.
    mFade.mCurrent = mFade.mPrevious = 1;
    mHighlight = LiveValue(0, kHighlightSpeed);
    mHint = LiveValue(0, kHintSpeed);
}

BrickColored::~BrickColored() = default;

int BrickColored::CelCount() const
{
    return CelsOf(mImage);
}

bool BrickColored::ShowsEnergy() const
{
    return (mFlags & kBrickEnergized) && !(mFlags & kBrickBoxed);
}

// Snaps every motion and effect to rest; mLanded is set, so no bounce or listener call follows a
// placement.
void BrickColored::SetCell(int column, int row)
{
    BrickBase::SetCell(column, row);
    mMoveX.mCurrent = mMoveX.mPrevious = mMoveX.mTarget = mX;
    mMoveY.mCurrent = mMoveY.mPrevious = mMoveY.mTarget = mY;
    mCarryX = mCarryY = 0;
    mSpeed = kRestSpeed;
    mSpring.SnapToTarget();
    mSpring.mVelocityX = mSpring.mVelocityY = 0;
    mLanded = true;
    mVisible = true;
    mMoveDirectionX = mMoveDirectionY = 0;
    mFade.mCurrent = mFade.mPrevious = mFade.mTarget = 1;
    mHighlight.mCurrent = mHighlight.mPrevious = mHighlight.mTarget = 0;
    mHint.mCurrent = mHint.mPrevious = mHint.mTarget = 0;
}

void BrickColored::MoveToCell(int column, int row)
{
    // Leaving these states first resets the cel to 0 and stops the jitter before the brick
    // travels.
    if (mSelected)
        LeaveState(kBrickStateSelected);
    if (mGroupHighlighted)
        LeaveState(kBrickStateGroupHighlight);
    int targetX = 0;
    int targetY = 0;
    GetGrid()->GetBrickImagePos(column, row, GetBrickImageWidth(), GetBrickImageHeight(), &targetX, &targetY);
    // Direction is taken from the current position, before the carried overshoot is added, and is
    // later used to push the landing bounce backwards.
    mMoveDirectionX = Sign(float(targetX) - mX);
    mMoveDirectionY = Sign(float(targetY) - mY);
    // The overshoot of a move that has just arrived continues into this one; used once.
    mX += mCarryX;
    mY += mCarryY;
    mCarryX = mCarryY = 0;
    mMoveX.mCurrent = mMoveX.mPrevious = mX;
    mMoveY.mCurrent = mMoveY.mPrevious = mY;
    mMoveX.mTarget = float(targetX);
    mMoveY.mTarget = float(targetY);
    // The speed built up so far continues into a move chained onto the last one; only landing or
    // SetCell drops it back to rest.
    mMoveX.mSpeed = mMoveY.mSpeed = mSpeed;
    mLanded = false;
}

void BrickColored::Update(float frames)
{
    bool advanced = false;
    float overX = 0;
    float overY = 0;
    if (mMoveX.IsMoving() || mMoveY.IsMoving()) {
        overX = mMoveX.Update(frames);
        overY = mMoveY.Update(frames);
        advanced = true;
        mX = mMoveX.mCurrent;
        mY = mMoveY.mCurrent;
        mSpeed += kSpeedGain * frames;
        mMoveX.mSpeed = mMoveY.mSpeed = mSpeed;
    } else {
        mIdleTime += frames;
        // With frames = 1 and the idle time starting at 0, the third idle tick (3 > 2) lands the
        // brick.
        if (!mLanded && mIdleTime > 2 * frames) {
            mLanded = true;
            // The bounce strength is twice the final speed, so a brick arriving at speed 4 gets a
            // push of 8 against its direction.
            SetStateValue(kBrickStateBounce, 2 * mSpeed, 0);
            if (mListener)
                mListener->OnBrickLanded(int(mX + mOffsetX), int(mY + mOffsetY));
            mSpeed = kRestSpeed;
            mIdleTime = 0;
            mCarryX = mCarryY = 0;
        }
    }
    // Overshoot is kept only from a tick that actually moved. The next MoveToCell uses it once and
    // landing clears it, so an arrival with no follow-up move does not shift the brick.
    if (mMoveX.JustArrived() || mMoveY.JustArrived()) {
        mCarryX = advanced ? overX : 0;
        mCarryY = advanced ? overY : 0;
    }
    if (mSpring.IsMoving())
        mSpring.Update(frames);
    mAppear.Update(frames);
    mFade.Update(frames);
    mHighlight.Update(frames);
    mHint.Update(frames);
    // The arcs animate while energized even when boxed; being boxed only stops them being drawn.
    if (mVisible && (mFlags & kBrickEnergized) && mLightning)
        mLightning->Update(frames);
}

void BrickColored::AdvanceCel()
{
    if (!mImage || !mImage->mAnimInfo)
        return;
    int delay = mImage->mAnimInfo->mFrameDelay;
    // Cels advance only when the counter is a multiple of the delay; with delay 3 that is at
    // counts 3, 6, 9.
    if (delay <= 0 || mFrameCounter % delay != 0)
        return;
    // Clamping first keeps the wrap valid when mCel is outside the sheet; with 8 cels, cel 7 wraps
    // to 0.
    mCel = (std::clamp(mCel, 0, CelCount() - 1) + 1) % CelCount();
}

void BrickColored::StepFrame()
{
    ++mFrameCounter;
    if (mSelected)
        AdvanceCel();
    if (mGroupHighlighted && mFrameCounter % 4 == 0) {
        mJitterX = RandomInt(-1, 1);
        mJitterY = RandomInt(-1, 1);
        // One of the first three or the last three cels; a short sheet stays inside.
        int r = RandomInt(0, 5) - 3;
        mCel = std::clamp(r >= 0 ? r : CelCount() + r, 0, CelCount() - 1);
    }
    if (mHint.IsMoving() && mFrameCounter % 4 == 0) {
        // The shake amplitude follows the sine of the hint's progress: 0 at the start, 4 pixels at
        // 0.5 where sin(π/2) = 1, and back towards 0 at the end.
        int d = int(FastSin(mHint.mCurrent * std::numbers::pi_v<float>) * 4);
        mJitterX = RandomInt(-d, d);
        mJitterY = RandomInt(-d, d);
    }
    // The arcs follow the brick's cel; a mask with fewer cels keeps its last one, so its
    // outline is never searched outside the picture.
    if ((mFlags & kBrickEnergized) && mLightning)
        mLightning->mCel = std::clamp(mCel, 0, CelsOf(mLightning->mImage) - 1);
}

bool BrickColored::IsBusy() const
{
    // A hidden brick counts as busy, just as a moving one does.
    return mMoveX.IsMoving() || mMoveY.IsMoving() || !mVisible;
}

void BrickColored::SetStateValue(int state, float value, int /*extra*/)
{
    if (state == kBrickStateGroupHighlight) {
        LeaveState(kBrickStateReserved);
        mGroupHighlighted = true;
        mHighlight.mTarget = 1;
        mHighlightIntensity = value;
    } else if (state == kBrickStateBounce) {
        // Pushes opposite to the last move, so a brick that moved right and receives value 8 gets
        // spring velocity (-8, 0); an axis with direction 0 gets no push.
        mSpring.AddVelocity(-float(mMoveDirectionX) * value, -float(mMoveDirectionY) * value);
    }
}

void BrickColored::EnterState(int state, int /*extra*/)
{
    switch (state) {
    case kBrickStateSelected:
        LeaveState(kBrickStateReserved);
        mSelected = true;
        break;
    case kBrickStateHint:
        // Each hint restarts from 0, kicks the spring by up to 50 on each axis, and flashes the
        // highlight to full, from which it fades back to 0.
        mHint.mCurrent = mHint.mPrevious = 0;
        mHint.mTarget = 1;
        mSpring.AddVelocity(RandomFloat(-1, 1) * 50, RandomFloat(-1, 1) * 50);
        mHighlight.mCurrent = mHighlight.mPrevious = 1;
        mHighlight.mTarget = 0;
        break;
    case kBrickStateAppear:
        mAppear.mCurrent = mAppear.mPrevious = 0;
        mAppear.mTarget = 1;
        mAppear.mSpeed = kAppearSpeed;
        // The spin is ±1..5 and is scaled by (1 - a) when drawn, so the rotation unwinds to 0 as
        // the appearance completes.
        mSpin = float(RandomSign()) * RandomFloat(1, 5);
        break;
    case kBrickStateFadeIn:
        // Only a fade that has stopped away from 1 restarts from 0; one in progress continues from
        // where it is, so a fade-out at 0.4 rises again from 0.4.
        if (!mFade.IsMoving() && mFade.mCurrent != 1)
            mFade.mCurrent = 0;
        mFade.mTarget = 1;
        break;
    case kBrickStateFadeOut:
        if (!mFade.IsMoving() && mFade.mCurrent != 0)
            mFade.mCurrent = 1;
        mFade.mTarget = 0;
        break;
    case kBrickStateHidden:
        mVisible = false;
        break;
    default:
        break;
    }
}

void BrickColored::LeaveState(int state)
{
    switch (state) {
    case kBrickStateSelected:
        if (mSelected) {
            mSelected = false;
            mCel = 0;
        }
        break;
    case kBrickStateGroupHighlight:
        if (mGroupHighlighted) {
            mGroupHighlighted = false;
            mJitterX = mJitterY = 0;
            mCel = 0;
            mHighlight.mTarget = 0;
        }
        break;
    case kBrickStateHidden:
        mVisible = true;
        break;
    default:
        break;
    }
}

void BrickColored::ResetStates()
{
    LeaveState(kBrickStateSelected);
    LeaveState(kBrickStateGroupHighlight);
    LeaveState(kBrickStateHidden);
    LeaveState(kBrickStateReserved);
}

std::string BrickColored::DebugText() const
{
    char text[16];
    // "%2d" right-aligns to two characters, so id 5 gives " 5".
    std::snprintf(text, sizeof text, "%2d", GetId());
    return text;
}

void BrickColored::Draw(Graphics* g)
{
    if (!mVisible)
        return;
    float px = mX + mOffsetX + float(mJitterX);
    float py = mY + mOffsetY + float(mJitterY);
    if (mSpring.IsMoving()) {
        px += mSpring.GetX();
        py += mSpring.GetY();
    }
    g->PushState();
    // The fade is applied as an alpha factor only while it is running or fully out; a brick at
    // rest at 1 draws untinted.
    if (mFade.IsMoving() || mFade.mCurrent == 0) {
        g->SetColorizeImages(true);
        g->SetAlphaFactor(mFade.mCurrent);
        g->SetColor(255, 255, 255, 255);
    }
    if (mAppear.IsMoving()) {
        float a = mAppear.mCurrent;
        g->SetColorizeImages(true);
        g->SetColor(255, 255, 255, int(a * 255));
        // While appearing, a boxed brick shows only its box, and energy, chains and highlight glow
        // wait until the appearance ends.
        if (mFlags & kBrickBoxed) {
            DrawBox(g, nullptr);
        } else if (mImage) {
            // The cel follows the appear progress: with 10 cels, a = 0.35 gives cel 3, and values
            // reaching 10 are clamped to the last cel by CelRect.
            Rect cel = CelRect(mImage, int(float(CelCount()) * a));
            // The cel's centre is the pivot, so the brick turns in place by (1 - a) × spin.
            g->DrawImageRotatedF(mImage, px, py, double((1 - a) * mSpin), float(cel.mWidth / 2),
                                 float(cel.mHeight / 2), &cel);
        }
    } else {
        // Layer order: the brick, then energy, chains and box, with the additive highlight glow on
        // top.
        DrawCel(g, mImage, mCel, px, py);
        DrawEnergy(g, 0, 0);
        DrawChains(g, nullptr);
        DrawBox(g, nullptr);
        DrawHighlightGlow(g);
    }
    g->PopState();
}

void BrickColored::DrawTransformed(Graphics* g, float scale, float extraX, float extraY)
{
    if (!mVisible)
        return;
    Transform2D transform;
    transform.Scale(scale, scale);
    // The scale is applied before the translation, so only the brick's size changes and its corner
    // is not scaled; this path ignores jitter and spring.
    transform.Translate(mX + mOffsetX + extraX, mY + mOffsetY + extraY);
    bool appearing = mAppear.IsMoving();
    if (appearing) {
        g->PushState();
        g->SetColorizeImages(true);
        g->SetColor(255, 255, 255, int(mAppear.mCurrent * 255));
    }
    // The centre is at half the cel size, computed in integers, so a 47-pixel-wide cel scales
    // about x = 23.
    DrawCentred(g, mImage, mCel, transform, float(GetBrickImageWidth() / 2), float(GetBrickImageHeight() / 2));
    // Energy gets the extra offset but no scale, so it stays at its normal size while the brick is
    // scaled.
    DrawEnergy(g, extraX, extraY);
    DrawChains(g, &transform);
    DrawBox(g, &transform);
    if (appearing)
        g->PopState();
}

void BrickColored::DrawEnergy(Graphics* g, float extraX, float extraY)
{
    if (!ShowsEnergy())
        return;
    // Energy follows jitter and spring, so the sparks and glow stay on the drawn brick.
    float qx = float(mJitterX) + mOffsetX + mX + extraX;
    float qy = float(mJitterY) + mOffsetY + mY + extraY;
    if (mSpring.IsMoving()) {
        qx += mSpring.GetX();
        qy += mSpring.GetY();
    }
    g->PushState();
    if (mLightning) {
        g->SetColorizeImages(true);
        g->SetColor(WithAlpha(mColor, kEnergyAlpha));
        mLightning->Draw(g, qx, qy);
    }
    if (mGlowImage) {
        g->SetDrawMode(kAdditive);
        g->SetColorizeImages(true);
        // The glow's alpha pulses between 40 and 70: |sin(0.1 × counter)| × 30 + 40 gives 40 at
        // count 0 and about 70 near count 16.
        int alpha = int(std::fabs(FastSin(float(mFrameCounter) * 0.1f)) * 30 + 40);
        g->SetColor(WithAlpha(mColor, alpha));
        Transform2D transform;
        // The glow is drawn 1.4 times larger, about the brick's centre.
        transform.Scale(kGlowScale, kGlowScale);
        transform.Translate(qx, qy);
        DrawCentred(g, mGlowImage, mCel, transform, float(GetBrickImageWidth() / 2),
                    float(GetBrickImageHeight() / 2));
    }
    g->PopState();
}

void BrickColored::DrawChains(Graphics* g, const Transform2D* transform)
{
    const BoardArt& art = GetBoardArt();
    // Drawn in this order: frame, double chain, single chain. A double-chained brick without the
    // chained flag shows only the double chain.
    Image* overlays[3] = {
        (mFlags & kBrickChained) ? art.mModFrame : nullptr,
        (mFlags & kBrickDoubleChained) ? art.mModChain2 : nullptr,
        (mFlags & kBrickChained) ? art.mModChain1 : nullptr,
    };
    int bw = GetBrickImageWidth();
    int bh = GetBrickImageHeight();
    for (Image* overlay : overlays) {
        if (!overlay)
            continue;
        if (transform) {
            DrawCentred(g, overlay, 0, *transform, float(bw / 2), float(bh / 2));
        } else {
            // Untransformed overlays are centred on the brick cel without jitter or spring; a
            // 56-pixel overlay on a 48-pixel brick starts 4 pixels to the left.
            float x = mX + mOffsetX + float((bw - overlay->GetCelWidth()) / 2);
            float y = mY + mOffsetY + float((bh - overlay->GetCelHeight()) / 2);
            DrawCel(g, overlay, 0, x, y);
        }
    }
}

void BrickColored::DrawBox(Graphics* g, const Transform2D* transform)
{
    Image* box = GetBoardArt().mModBox;
    if (!(mFlags & kBrickBoxed) || !box)
        return;
    int bw = GetBrickImageWidth();
    int bh = GetBrickImageHeight();
    if (transform) {
        DrawCentred(g, box, 0, *transform, float(bw / 2 - 2), float(bh / 2 - 3));
        return;
    }
    // The box sits 2 pixels left and 3 pixels up of centred; a 52-pixel box on a 48-pixel brick
    // gives (48 - 52) / 2 - 2 = -4.
    float x = mX + mOffsetX + float((bw - box->GetCelWidth()) / 2 - 2);
    float y = mY + mOffsetY + float((bh - box->GetCelHeight()) / 2 - 3);
    // Unlike the chains, the box follows the spring, but not the jitter.
    if (mSpring.IsMoving()) {
        x += mSpring.GetX();
        y += mSpring.GetY();
    }
    DrawCel(g, box, 0, x, y);
}

void BrickColored::DrawHighlightGlow(Graphics* g)
{
    float h = mHighlight.mCurrent;
    if (h == 0 || !mImage)
        return;
    g->PushState();
    g->SetDrawMode(kAdditive);
    g->SetColorizeImages(true);
    // With the default intensity 1 at full highlight, alpha is 170; an intensity of 0 still gives
    // 50 × h.
    g->SetColor(255, 255, 255, int((mHighlightIntensity * 120 + 50) * h));
    // Redrawing the brick's own cel in additive mode brightens it in its own shape.
    DrawCel(g, mImage, mCel, mX + mOffsetX + float(mJitterX), mY + mOffsetY + float(mJitterY));
    g->PopState();
}

BrickKey::BrickKey() : BrickColored(kBrickKey, Color(255, 255, 255, 255))
{
}

void BrickKey::StepFrame()
{
    BrickColored::StepFrame();
    // The key's cels always run; a selected key has already advanced above.
    if (!mSelected)
        AdvanceCel();
}

// SetFlags does nothing for the key, so it cannot be chained, boxed or energized through this
// call.
void BrickKey::SetFlags(uint32_t /*bits*/)
{
}

void BrickKey::EnterState(int state, int extra)
{
    if (state != kBrickStateReserved)
        BrickColored::EnterState(state, extra);
}

BrickBase* CreateColoredBrick(int id)
{
    if (id < kBrickFirstColor || id > kBrickLastColor)
        return nullptr;
    // The colour is packed as ARGB and an alpha of 0 is treated as opaque, so 0x00FF8000 becomes
    // (255, 128, 0, 255).
    uint32_t packed = GetBrickColor(id);
    int alpha = int(packed >> 24);
    if (alpha == 0)
        alpha = 255;
    return new BrickColored(id, Color(int((packed >> 16) & 0xFF), int((packed >> 8) & 0xFF), int(packed & 0xFF), alpha));
}

BrickBase* CreateKeyBrick(int id)
{
    return id == kBrickKey ? new BrickKey() : nullptr;
}

BrickBase* CreateBrick(int id)
{
    if (BrickBase* brick = CreateColoredBrick(id))
        return brick;
    if (BrickBase* brick = CreateKeyBrick(id))
        return brick;
    // Any other id gets a fresh empty brick, so CreateBrick never returns null.
    return new BrickBase(kBrickEmpty);
}
