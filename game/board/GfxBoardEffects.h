#pragma once

#include "game/effects/EffectImages.h"
#include "game/effects/GfxManager.h"
#include "game/effects/LiveValue.h"

#include <cstdint>
#include <vector>

namespace Zorva {
class Image;
}
class baseCallback;
class LevelLayout;

// Draws a brick picture with its chain, frame or box on top, centred on the transform's
// origin. Boxed bricks show only the box. The offsets differ between the effects.
struct BrickModifierImages {
    CachedEffectImage mChain1{"BRICK_MOD_CHAIN1"};
    CachedEffectImage mChain2{"BRICK_MOD_CHAIN2"};
    CachedEffectImage mFrame{"BRICK_MOD_FRAME"};
    CachedEffectImage mBox{"BRICK_MOD_BOX"};
    float mBoxOffsetX = 0, mBoxOffsetY = 0;
    float mModOffsetX = 0, mModOffsetY = 0;

    // angle turns the brick and its modifiers about their own centres (radians).
    void DrawBrick(Zorva::Graphics* g, Zorva::Image* brick, int cel, uint32_t flags, float x, float y,
                   float angle = 0);
};

// One flying brick of the appear and disappear effects.
struct FlyingBrick {
    Zorva::Image* mImage = nullptr; // not owned
    int mCel = 0;
    uint32_t mFlags = 0;
    float mX = 0, mY = 0;
    float mStartX = 0, mStartY = 0;
    float mTargetX = 0, mTargetY = 0;
    float mProgress = 0;
    float mSpeed = 0; // progress per frame unit
    bool mArrived = false;
    float mDelay = 0; // seconds before it starts to move
};

// Base for the three board effects that end with an owned completion callback.
class GfxBoardCallbackEffect : public gfxBase {
public:
    explicit GfxBoardCallbackEffect(baseCallback* callback) : mCallback(callback) {}
    ~GfxBoardCallbackEffect() override;

protected:
    // Runs the callback once and deletes it.
    void Complete();
    baseCallback* mCallback = nullptr; // owned
};

// The board background spins and grows from off the top left into its place in one second.
class GfxBoardAppear : public GfxBoardCallbackEffect {
public:
    static constexpr float kSpeed = 0.01f;
    float mBaseAngle = 0;
    LiveValue mValue;
    CachedEffectImage mImage{"IMAGE_BOARD_BACKGROUND"};
    float mAngle = 0, mScale = 0.1f, mOffsetX = -400, mOffsetY = -300;

    GfxBoardAppear(float baseAngle, baseCallback* callback);
    bool Start() override;
    int Update() override;
    void UpdateFraction(float frames) override;
    void Draw(Zorva::Graphics* g) override;
};

// Every brick of a layout flies in from outside the board to its cell.
class GfxBricksAppear : public GfxBoardCallbackEffect {
public:
    std::vector<FlyingBrick> mBricks;
    bool mAllArrived = false;
    BrickModifierImages mMods;

    GfxBricksAppear(const LevelLayout& layout, baseCallback* callback);
    bool Start() override;
    int Update() override;
    void UpdateFraction(float frames) override;
    void Draw(Zorva::Graphics* g) override;
};

// At the end of a level every brick but the key waits 1.6 to 1.8 seconds, then flies into
// the target cell while it fades and turns through its cels.
class GfxBricksDisappear : public GfxBoardCallbackEffect {
public:
    std::vector<FlyingBrick> mBricks;
    float mTargetX = 0, mTargetY = 0;
    bool mAllArrived = false;
    int mTicks = 0;
    BrickModifierImages mMods;

    GfxBricksDisappear(const LevelLayout& layout, int targetColumn, int targetRow, baseCallback* callback);
    bool Start() override;
    int Update() override;
    void UpdateFraction(float frames) override;
    void Draw(Zorva::Graphics* g) override;
};
