#pragma once

#include "framework/files/Color.h"
#include "game/effects/GfxManager.h"

#include <string>
#include <vector>

namespace Zorva {
class Font;
class Graphics;
class Image;
} // namespace Zorva
class baseCallback;

// The screens' small effects: the particle library's emitters and bursts by name, and
// flares, leaves, dust, fluid streams, banner texts and image bursts. The particle library
// is reached only through ScreenEmitterList and AddPyroBurst, so it is wired in one place;
// until then they show a soft light where the emitter stands.

// Named emitters started at points and advanced and drawn together.
class ScreenEmitterList {
public:
    struct Emitter {
        std::string mName;
        float mX = 0, mY = 0;
        float mAge = 0;   // seconds
        float mFade = 1;  // 1 running, falls to 0 once stopped
        bool mStopping = false;
    };
    std::vector<Emitter> mEmitters;

    void Spawn(const std::string& name, float x, float y);
    // Immediately: gone at once; otherwise they fade out.
    void StopAll(bool immediately);
    void Update(float frames);
    void Draw(Zorva::Graphics* g);
    int Count() const { return int(mEmitters.size()); }
};

// A one-shot burst of the particle library at a point, as an effect or added to a list.
gfxBase* MakePyroBurst(const std::string& name, float x, float y);
void AddPyroBurst(GfxManager* list, const std::string& name, float x, float y);

// A flare that flashes up and dies away (0.6 seconds).
class ScreenFlareFlash : public gfxBase {
public:
    float mX, mY, mScale, mTime = 0;
    Zorva::Color mColor;
    ScreenFlareFlash(float x, float y, float scale, const Zorva::Color& color);
    int Update() override;
    void Draw(Zorva::Graphics* g) override;
};

// A leaf that falls and sways for its life (seconds), fading at the end.
class ScreenFallingLeaf : public gfxBase {
public:
    float mX, mY, mLife, mAge = 0, mPhase, mSpin;
    Zorva::Image* mImage;
    ScreenFallingLeaf(float x, float y, float life);
    int Update() override;
    void Draw(Zorva::Graphics* g) override;
};

// A glowing ball that flies in an arc from one point to another; the callback (owned)
// runs on arrival. Speed 1 takes 1.5 seconds.
class ScreenFluidStream : public gfxBase {
public:
    float mX0, mY0, mX1, mY1, mSpeed, mT = 0;
    baseCallback* mCallback;
    ScreenFluidStream(float x0, float y0, float x1, float y1, float speed, baseCallback* callback);
    ~ScreenFluidStream() override;
    int Update() override;
    void Draw(Zorva::Graphics* g) override;
    void PointAt(float t, float& x, float& y) const;
};

// A line of big text centred on a point that grows in, holds (ticks) and fades.
class ScreenBannerText : public gfxBase {
public:
    std::string mText;
    Zorva::Font* mFont;
    int mX, mY, mHold, mTick = 0;
    Zorva::Color mColor;
    ScreenBannerText(const std::string& text, Zorva::Font* font, int x, int y, const Zorva::Color& color, int hold);
    int Update() override;
    void Draw(Zorva::Graphics* g) override;
};

// An image that swells from one scale to another about its centre and fades out.
class ScreenImageExpand : public gfxBase {
public:
    Zorva::Image* mImage;
    float mX, mY, mStart, mEnd, mSpeed, mT = 0;
    ScreenImageExpand(Zorva::Image* image, float centreX, float centreY, float start, float end, float speed);
    int Update() override;
    void Draw(Zorva::Graphics* g) override;
};

// A few motes of an image drifting and twinkling inside a rectangle.
class ScreenDustCloud {
public:
    struct Mote {
        float mX, mY, mVX, mVY, mPhase;
    };
    int mX, mY, mWidth, mHeight;
    Zorva::Image* mImage;
    std::vector<Mote> mMotes;
    ScreenDustCloud(int x, int y, int width, int height, int count, const std::string& imageId);
    void Update(float frames);
    void Draw(Zorva::Graphics* g) { DrawAt(g, mX, mY); }
    void DrawAt(Zorva::Graphics* g, int x, int y);
};
