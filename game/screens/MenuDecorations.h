#pragma once

#include <memory>
#include <vector>

namespace Zorva {
class Graphics;
class Image;
} // namespace Zorva
class GfxManager;

// An image that drifts sideways and wraps around a width, drawn twice while it straddles
// an edge.
class ScrollingImageLayer {
public:
    int mWrapWidth;
    Zorva::Image* mImage;
    float mX, mY, mSpeed; // speed in pixels per update tick; negative moves left

    ScrollingImageLayer(Zorva::Image* image, float speed, float x, float y);
    void UpdateFraction(float frames);
    void Draw(Zorva::Graphics* g);
};

// A point travelling along an endless chain of random smooth cubic segments around a centre.
class FlyingBugCurve {
public:
    float mCenterX, mCenterY, mRadius;
    float mX, mY;
    float mSpeed = 0.01f; // curve parameter per update tick
    float mT = 0;
    float mStartX, mStartY, mStartControlX = 0, mStartControlY = 0;
    float mEndX, mEndY, mEndControlX = 0, mEndControlY = 0;

    FlyingBugCurve(int centerX, int centerY, int radius);
    virtual ~FlyingBugCurve() = default;
    void Step(float frames);
    void NextSegment();

protected:
    void ResetToCenter();
};

// A firefly: a curve point drawn as a small winged light that pulses.
class FlyingBug : public FlyingBugCurve {
public:
    int mTickCount = 0;
    float mScale;
    Zorva::Image* mImage;
    int mCel = 0;
    float mGlowPhase, mGlowSpeed;

    FlyingBug(int centerX, int centerY, int radius);
    void Update();
    void UpdateFraction(float frames);
    void Draw(Zorva::Graphics* g);
};

class FlyingBugSwarm {
public:
    std::vector<std::unique_ptr<FlyingBug>> mBugs;

    FlyingBugSwarm(int centerX, int centerY, int radius, int count);
    void Update();
    void UpdateFraction(float frames);
    void Draw(Zorva::Graphics* g);
};

// The menu's title: lettering with a glowing wire and stones, and sparkles that run along
// the letters every 3.5 seconds.
class MenuTitle {
public:
    int mTickCount = 0;
    Zorva::Image* mTextImage;
    Zorva::Image* mWireImage;
    Zorva::Image* mStonesImage;
    float mGlowPhase = 0;
    std::unique_ptr<GfxManager> mSparkles;

    MenuTitle();
    ~MenuTitle();
    void Update();
    void UpdateFraction(float frames);
    void Draw(Zorva::Graphics* g);
    void StartSparkles();
};

// The swinging lamp by the river with its flickering glow and a few fireflies of its own.
class MenuLamp {
public:
    int mTickCount = 0;
    Zorva::Image* mLampImage;
    Zorva::Image* mLightImage;
    Zorva::Image* mGlowImage;
    float mSwingAngle = 0, mSwingPhase = 0;
    int mGlowAlpha = 30; // until the first flicker
    FlyingBugSwarm mFront{755, 328, 40, 3};
    FlyingBugSwarm mBack{755, 328, 50, 2};

    MenuLamp();
    void Update();
    void UpdateFraction(float frames);
    void Draw(Zorva::Graphics* g);
};
