#pragma once

#include "game/effects/BezierCurve.h"
#include "game/effects/DistortionMesh.h"
#include "game/effects/GfxManager.h"
#include "game/effects/LiveValue.h"
#include "game/effects/ModuleTweens.h"
#include "game/effects/ParticleSystem.h"
#include "game/effects/PyroEmitterEffect.h"
#include "game/effects/PyroLibraryManager.h"

#include "framework/files/Vector2.h"

#include <memory>
#include <string>
#include <vector>

namespace Zorva {
class Graphics;
class Image;
} // namespace Zorva
class baseCallback;

// An image found by effect id, looked up again whenever the effect lookup changes.
class EffectImageRef {
public:
    explicit EffectImageRef(std::string id) : mId(std::move(id)) {}
    Zorva::Image* Get();
    void Set(std::string id)
    {
        mId = std::move(id);
        mGeneration = -1;
    }

private:
    std::string mId;
    Zorva::Image* mImage = nullptr;
    int mGeneration = -1;
};

// One emitter of the particle library in an effect list; ends when it is no longer alive
// (no particles for 0.2 s of emitter time). A name no file knows draws nothing and ends soon.
class GfxPyroSystem : public PyroEmitterEffect {
public:
    GfxPyroSystem(const std::string& emitterName, float x, float y);
    // Takes the instance (not null) and starts it at (x, y).
    GfxPyroSystem(std::unique_ptr<PyroEmitterInstance> instance, float x, float y);
    ~GfxPyroSystem() override;
    void UpdateFraction(float frames) override;
    void Draw(Zorva::Graphics* g) override;
    void MoveTo(float x, float y) override { mInstance->SetPosition(x, y); }
    void Stop() override { mInstance->Stop(false); }
    bool IsAlive() const override { return mInstance->IsAlive(); }
    PyroEmitterInstance* GetInstance() const { return mInstance.get(); }

private:
    std::unique_ptr<PyroEmitterInstance> mInstance;
};

// The emitter maker the game installs with SetPyroEmitterMaker: an emitter of the loaded
// particle files, or null for a name none of them has.
PyroEmitterEffect* MakeLibraryPyroEmitter(const std::string& name, float x, float y);

// One of the game's own particle systems in an effect list; ends when the system has
// finished, or at once when its id is not registered.
class GfxParticleSystem : public gfxBase {
public:
    GfxParticleSystem(const std::string& systemName, float x, float y);
    int Update() override;
    void UpdateFraction(float frames) override;
    void Draw(Zorva::Graphics* g) override;
    ParticleSystem* GetSystem() const { return mSystem.get(); }

private:
    std::unique_ptr<ParticleSystem> mSystem;
};

// A leaf that sways down, turning, and fades out in its last 0.2 seconds.
class GfxFallingLeaf : public gfxBase {
public:
    GfxFallingLeaf(float x, float y, float life);
    bool Start() override;
    int Update() override;
    void UpdateFraction(float frames) override;
    void Draw(Zorva::Graphics* g) override;

    float mX, mY;
    float mLife; // seconds left
    float mScale = 1;
    float mAngle = 0, mTargetAngle = 0, mAngularVelocity = 0;
    float mSwayX, mHomeX;
    float mFallAcceleration = 0;
    float mVelocityX = 0, mVelocityY = 0;
    LiveValue mAlpha;
    EffectImageRef mImage{"IMAGE_GFX_LEAF3"};
};

// A point that wanders inside a rectangle, turning slowly toward targets drawn at random.
class DustCurve {
public:
    DustCurve(float x, float y, float width, float height);
    virtual ~DustCurve() = default;
    // True when the target was reached (and a new one drawn).
    bool Step(float frames);

    Zorva::Vector2 mPosition;
    float mSpeed = 0.01f; // pixels per frame unit
    Zorva::Vector2 mTarget;
    Zorva::Vector2 mHeading;
    float mLeft, mTop, mWidth, mHeight;

protected:
    void NewTarget();
};

// A mote of dust: a small additive image that pulses as it wanders.
class DustParticle : public DustCurve {
public:
    // image null: "IMAGE_GFX_DUST_PARTICLE".
    DustParticle(float x, float y, float width, float height, Zorva::Image* image);
    void Update(float frames);
    void Draw(Zorva::Graphics* g);

    float mScale;
    Zorva::Image* mGivenImage;
    EffectImageRef mImage{"IMAGE_GFX_DUST_PARTICLE"};
    float mPhase;
    float mPulseSpeed;
};

// Motes wandering in a rectangle behind the menu and the town map.
class DustCloud {
public:
    static constexpr int kMaxMotes = 10000;
    DustCloud(float x, float y, float width, float height, int count, Zorva::Image* image);
    void Update(float frames);
    void Draw(Zorva::Graphics* g);
    // Draws the cloud moved so that its origin lies at (x, y).
    void DrawAt(Zorva::Graphics* g, float x, float y);
    int Count() const { return int(mMotes.size()); }
    const DustParticle& Mote(int i) const { return *mMotes[size_t(i)]; }

private:
    std::vector<std::unique_ptr<DustParticle>> mMotes;
    float mOriginX, mOriginY;
};

// A stream of liquid shooting along a bent path from one point to another: the head runs
// to the end, then the tail follows; the callback runs when the head arrives.
class GfxFluids : public gfxBase, public baseObject {
public:
    static constexpr int kColumns = 8;
    static constexpr int kRows = 3;

    GfxFluids(float x1, float y1, float x2, float y2, baseCallback* callback);
    ~GfxFluids() override;
    // Before the effect starts: waits that long (game-clock seconds) first.
    void AddWait(float seconds);
    bool Start() override;
    int Update() override;
    void UpdateFraction(float frames) override;
    void Draw(Zorva::Graphics* g) override;

    float mSpeedFactor = 1.0f;
    float Head() const { return mHead; }
    float Tail() const { return mTail; }
    const BezierCurve& Curve() const { return mCurve; }
    DistortionMesh& Mesh() { return mMesh; }

private:
    void Layout();

    BezierCurve mCurve;
    DistortionMesh mMesh{kColumns, kRows};
    float mTail = 0, mHead = 0;
    baseCallback* mCallback;
    EffectImageRef mFluid1{"IMAGE_GFX_FLUID1"};
    EffectImageRef mFluid2{"IMAGE_GFX_FLUID2"};
    EffectImageRef mDot{"IMAGE_GFX_FLUID_DOT"};
};
