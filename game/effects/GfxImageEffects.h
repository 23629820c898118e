#pragma once

#include "framework/files/Color.h"
#include "framework/files/Vector2.h"
#include "game/effects/Animator.h"
#include "game/effects/EffectImages.h"
#include "game/effects/GfxManager.h"
#include "game/effects/ImageMesh.h"
#include "game/effects/LiveValue.h"

#include <memory>
#include <vector>

namespace Zorva {
class Image;
}
class baseCallback;
class PyroEmitterEffect;

// Number of cels of an image, at least 1 (so it can always be taken modulo), 1 for none.
int EffectCelCount(const Zorva::Image* image);

// A spinning, pulsing flare drawn additively, 40 frame units long.
class GfxFlareFlash : public gfxBase {
public:
    float mX = 0, mY = 0;
    float mScale = 1.0f;
    Zorva::Color mColor;
    CachedEffectImage mImage{"IMAGE_GFX_FLARE"};
    LiveValue mPulse;
    LiveValue mTurn;

    GfxFlareFlash(float x, float y, float scale, const Zorva::Color& color);
    bool Start() override;
    int Update() override;
    void UpdateFraction(float frames) override;
    void Draw(Zorva::Graphics* g) override;
};

// A small comet with a dotted tail that flies along a wave from one point to another,
// calls its callback one tick after arrival and ends on the tick after that.
class GfxFastFlare : public gfxBase {
public:
    Zorva::Vector2 mStart, mEnd, mCurrent;
    Zorva::Vector2 mSide; // unit vector across the flight
    float mProgress = 0;
    float mSpeed = 0; // progress per frame unit
    float mAmplitude = 0;
    bool mDone = false;
    std::vector<Zorva::Vector2> mTrail; // at most 3 points, oldest first
    CachedEffectImage mDot{"IMAGE_GFX_SMALL_SHART_DOT"};
    baseCallback* mCallback = nullptr; // owned

    GfxFastFlare(float x1, float y1, float x2, float y2, baseCallback* callback);
    ~GfxFastFlare() override;
    bool Start() override;
    int Update() override;
    void UpdateFraction(float frames) override;
    void Draw(Zorva::Graphics* g) override;

protected:
    // Side, speed and amplitude from the start and end points.
    void Aim();
    void FireCallback();
};

// Where the lamps of the play screen's left panel are; the panel installs itself.
class LampPanel {
public:
    virtual ~LampPanel() = default;
    // 0..4, or -1 when no lamp is lit.
    virtual int GetLastLitLamp() const = 0;
    virtual Zorva::Vector2 GetLampCentre(int lamp) const = 0;
};
void SetLampPanel(LampPanel* panel);
LampPanel* GetLampPanel();

// A fast flare that flies to the lamp the left panel lights next and bursts there. Without
// a lamp panel it bursts where it starts.
class GfxFastFlareBonus : public GfxFastFlare {
public:
    static constexpr int kLampCount = 5;
    int mLamp = -1;
    std::unique_ptr<PyroEmitterEffect> mEmitter; // "fast_flare_explode"; may be null
    bool mEmitterStarted = false;

    GfxFastFlareBonus(float x, float y, baseCallback* callback);
    ~GfxFastFlareBonus() override;
    bool Start() override;
    int Update() override;
    void UpdateFraction(float frames) override;
    void Draw(Zorva::Graphics* g) override;
};

// An image that grows from the start scale to the end scale while it flashes up and fades.
class GfxImageExpand : public gfxBase {
public:
    float mX = 0, mY = 0;
    Zorva::Image* mImage = nullptr; // not owned
    float mScale = 1.0f;
    float mStartScale = 1.2f;
    float mEndScale = 2.0f;
    float mSpeed = 1.0f;

    GfxImageExpand(float x, float y, Zorva::Image* image);
    bool Start() override;
    int Update() override;
    void Draw(Zorva::Graphics* g) override;
    int CurrentAlpha() const;
};

// A cel animation played once, centred on a point, optionally fading over its second half.
class GfxAnimatedImage : public gfxBase {
public:
    Zorva::Animator mAnimator;
    float mX = 0, mY = 0;
    bool mFadeOut = false;

    GfxAnimatedImage(Zorva::Image* image, float x, float y, bool fadeOut);
    int Update() override;
    void Draw(Zorva::Graphics* g) override;
    int CurrentAlpha() const;
};

// An image that spins away while it shrinks from 1.2 to nothing and fades (150 ticks).
class GfxRotateFade : public gfxBase {
public:
    float mX = 0, mY = 0;
    Zorva::Image* mImage = nullptr; // not owned
    float mScale = 1.2f;
    float mSpeedFactor = 1.0f;
    float mSpin = 0;

    GfxRotateFade(float x, float y, Zorva::Image* image);
    bool Start() override;
    int Update() override;
    void Draw(Zorva::Graphics* g) override;
};

// A brick cut into shards that fly out from its centre while they shrink and fade.
class GfxExplodeBrickMesh : public gfxBase, public ImageMesh {
public:
    struct Piece {
        bool mDead = false;
        float mInitialLife = 0, mLife = 0; // seconds
        float mDirX = 0, mDirY = 0;
        float mOffsetX = 0, mOffsetY = 0;
    };
    float mX = 0, mY = 0; // top-left
    float mSpeedFactor = 1.0f;
    bool mAllGone = false;
    std::vector<Piece> mPieces;

    GfxExplodeBrickMesh(Zorva::Image* image, int cellSize);
    bool Start() override;
    int Update() override;
    void UpdateFraction(float frames) override;
    void Draw(Zorva::Graphics* g) override;
    void GetPieceTransform(int column, int row, float* offsetX, float* offsetY, float* scale, float* angle,
                           float* alpha) override;

protected:
    Piece* PieceAt(int column, int row);
};

// An image cut into shards thrown up and away from a burst centre; each shard fires up in
// particles when its life ends and the effect ends once every shard has left the screen.
class GfxExplodeImage : public gfxBase, public ImageMesh {
public:
    static constexpr const char* kFireUp = "flower_item_fireup";
    struct Piece {
        float mCenterX = 0, mCenterY = 0; // in the image
        float mOffsetX = 0, mOffsetY = 0;
        float mVelX = 0, mVelY = 0;
        float mLife = 0; // seconds
        bool mDead = false;
        float mAngle = 0, mSpin = 0;
    };
    float mX = 0, mY = 0;             // top-left
    float mBurstX = 0, mBurstY = 0;   // relative to the top-left
    bool mAllGone = false;
    std::vector<Piece> mPieces;

    GfxExplodeImage(Zorva::Image* image, int cellSize);
    bool Start() override;
    int Update() override;
    void UpdateFraction(float frames) override;
    void Draw(Zorva::Graphics* g) override;
    void GetPieceTransform(int column, int row, float* offsetX, float* offsetY, float* scale, float* angle,
                           float* alpha) override;
};
