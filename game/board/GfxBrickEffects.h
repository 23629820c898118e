#pragma once

#include "game/board/GfxBoardEffects.h"
#include "game/effects/BezierCurve2.h"
#include "game/effects/GfxManager.h"
#include "game/effects/LiveValue.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Zorva {
class Image;
}
class baseCallback;
class GamePlayMovement;
class PyroEmitterEffect;

// The picture of a brick id; null for none.
Zorva::Image* BrickImageOf(int brickId);

// A removed brick swells, then shrinks and fades; it never turns.
class GfxBrickBlowup : public gfxBase {
public:
    float mX = 0, mY = 0;
    Zorva::Image* mImage = nullptr; // not owned
    int mCel = 0;
    float mPhase = 0;
    float mScale = 1.0f;
    int mAlpha = 255;

    GfxBrickBlowup(int x, int y, int brickId);
    int Update() override;
    void UpdateFraction(float frames) override;
    void Draw(Zorva::Graphics* g) override;
};

// A removed brick spins and shrinks away in 40 ticks, turning through its cels.
class GfxBrickExplode : public gfxBase {
public:
    float mX = 0, mY = 0;
    Zorva::Image* mImage = nullptr; // not owned
    int mCel = 0;
    float mAngle = 0;
    float mSpin = 0; // radians per tick
    float mScale = 1.0f;
    int mTicks = 0;

    GfxBrickExplode(int x, int y, int brickId);
    bool Start() override;
    int Update() override;
    void Draw(Zorva::Graphics* g) override;
};

// A removed brick is thrown up and falls off the screen, spinning.
class GfxBrickFlyaway : public gfxBase {
public:
    float mX = 0, mY = 0;
    float mVelX = 0, mVelY = 0; // pixels per frame unit
    Zorva::Image* mImage = nullptr; // not owned
    int mCel = 0;
    float mAngle = 0;
    float mSpin = 0; // radians per frame unit
    float mScale = 1.0f;
    int mTicks = 0;

    GfxBrickFlyaway(int x, int y, int brickId);
    bool Start() override;
    int Update() override;
    void UpdateFraction(float frames) override;
    void Draw(Zorva::Graphics* g) override;
};

// A chain (and its frame) flies from above the play area down onto a cell, shrinking from
// three times its size; the callback runs on arrival, before the cloud burst.
class GfxFlyChain : public gfxBase {
public:
    float mTargetX = 0, mTargetY = 0;
    float mStartX = 0, mStartY = 0;
    float mX = 0, mY = 0;
    float mProgress = 0;
    bool mDoubleChain = false;
    baseCallback* mCallback = nullptr; // owned
    BrickModifierImages mMods;

    GfxFlyChain(float targetX, float targetY, bool doubleChain, baseCallback* callback);
    ~GfxFlyChain() override;
    bool Start() override;
    int Update() override;
    void UpdateFraction(float frames) override;
    void Draw(Zorva::Graphics* g) override;
};

// Two swapped bricks jitter in place, then trade places along curves through the board's
// centre, turning through their cels.
class GfxBricksExchange : public gfxBase {
public:
    struct Brick {
        Zorva::Image* mImage = nullptr; // not owned
        int mCel = 0;
        bool mDirection = false;
        float mX = 0, mY = 0;
        float mStartX = 0, mStartY = 0;
        std::unique_ptr<BezierCurve2> mCurve;
    };
    float mX1 = 0, mY1 = 0, mX2 = 0, mY2 = 0;
    float mProgress = 0; // starts below 0: the bricks wait
    int mTicks = 0;
    bool mHighlightShown = false;
    baseCallback* mCallback = nullptr; // owned
    Brick mBricks[2];

    // image1 ends at point 1 (it flies from point 2), image2 at point 2.
    GfxBricksExchange(float x1, float y1, Zorva::Image* image1, float x2, float y2, Zorva::Image* image2,
                      baseCallback* callback);
    ~GfxBricksExchange() override;
    bool Start() override;
    int Update() override;
    void UpdateFraction(float frames) override;
    void Draw(Zorva::Graphics* g) override;
};

// A homing spark that flies to a random movable brick and energizes it. Without such a
// brick it ends unrun; a target that became unfit is replaced.
class GfxEnergizerFly : public gfxBase {
public:
    enum State { kFlying = 0, kArrived = 1, kEnding = 2 };
    GamePlayMovement* mPlay = nullptr; // not owned
    int mTargetColumn = -1, mTargetRow = -1;
    float mTargetX = 0, mTargetY = 0;
    float mX = 0, mY = 0;
    float mSpeed = 4.0f;
    float mHeadingX = 0, mHeadingY = 0;
    float mExtraTurn = 0;
    int mState = kFlying;
    int mTicks = 0;
    std::unique_ptr<PyroEmitterEffect> mEmitter; // "energized_fly"; may be null

    GfxEnergizerFly(float x, float y, GamePlayMovement* play);
    ~GfxEnergizerFly() override;
    bool Start() override;
    int Update() override;
    void UpdateFraction(float frames) override;
    void Draw(Zorva::Graphics* g) override;
    // Whether the cell may receive the energy: a movable brick other than the key, not
    // boxed, chained, busy or energized already.
    bool IsAcceptable(int column, int row) const;

private:
    bool ChooseTarget();
    void StopEmitter();
};

// When the play mode changes every brick travels to its place in the new layout along a
// swing while it turns and cross-fades into its new picture.
class GfxBrickGameSwitching : public gfxBase {
public:
    struct Record {
        float mFromX = 0, mFromY = 0, mToX = 0, mToY = 0, mX = 0, mY = 0;
        float mProgress = 0;
        int mStartCounter = 0; // negative while waiting
        int mCel = 0;
        bool mDirection = false;
        LiveValue mFade;
        Zorva::Image* mOldImage = nullptr;
        Zorva::Image* mNewImage = nullptr;
        float mSwingX = 0, mSwingY = 0;
        uint32_t mOldFlags = 0, mNewFlags = 0;
    };
    baseCallback* mCallback = nullptr; // owned
    std::vector<Record> mRecords;
    BrickModifierImages mMods;

    explicit GfxBrickGameSwitching(baseCallback* callback);
    ~GfxBrickGameSwitching() override;
    // One brick: where it is and what it is in the old layout, and in the new one.
    void Setup(int oldColumn, int oldRow, int oldCode, uint32_t oldFlags, int newColumn, int newRow, int newCode,
               uint32_t newFlags);
    int Update() override;
    void UpdateFraction(float frames) override;
    void Draw(Zorva::Graphics* g) override;
    // The program-wide swing step, for tests.
    static void ResetSwingTable();
};
