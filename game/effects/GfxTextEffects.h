#pragma once

#include "framework/files/Color.h"
#include "game/effects/GfxManager.h"
#include "game/effects/ImageText.h"
#include "game/effects/LiveValue.h"
#include "game/effects/ParticleSystemList.h"

#include <string>
#include <vector>

namespace Zorva {
class Font;
}

// A score or message that rises 40 pixels, pulses and fades over 200 frame units.
class GfxFlyText : public gfxBase {
public:
    static constexpr float kSpeed = 0.005f;
    static constexpr float kRise = 40.0f;

    std::string mText;
    Zorva::Font* mFont = nullptr; // not owned
    float mX = 0, mY = 0;
    LiveValue mValue;
    float mSpeed = kSpeed;
    float mRise = kRise;
    float mScale = 1.0f;

    GfxFlyText(const std::string& text, float x, float y, Zorva::Font* font);
    bool Start() override;
    int Update() override;
    void UpdateFraction(float frames) override;
    void Draw(Zorva::Graphics* g) override;
    // Alpha factor at the current value: full from 1/6 to 5/6 of the way.
    float GetAlpha() const;
    // Vertical position at the current value.
    float GetDrawY() const;
};

// Letters that swirl in from scattered points, hold, and swirl out again, all on one value
// from 0 to 1 (the hold happens at 0.5). The caller sets colour, hold time and shadow.
class GfxSwirlText : public ImageText, public gfxBase {
public:
    struct Letter {
        float mStartX = 0, mStartY = 0;
        float mTargetX = 0, mTargetY = 0;
        float mSpin = 0; // radians
    };

    Zorva::Color mColor = Zorva::Color(255, 255, 255, 255);
    float mHoldTime = 150.0f; // frame units
    bool mShadow = false;
    float mScale = 1.0f;
    std::vector<Letter> mLetters;
    LiveValue mValue;

    GfxSwirlText(const std::string& text, Zorva::Font* font, int x, int y);
    bool Start() override;
    int Update() override;
    void UpdateFraction(float frames) override;
    void Draw(Zorva::Graphics* g) override;
};

// Letters that appear left to right, each with a small particle burst, hold, then all burst
// into particles and fade. Ends once its last particle system has died.
class GfxParticledText : public gfxBase, public ImageText {
public:
    static constexpr float kHoldNotStarted = -100.0f;
    static constexpr const char* kLetterBurst = "letter_explode";
    static constexpr const char* kExplosion = "letter_explode_small";

    struct Letter {
        int mCenterX = 0, mCenterY = 0;
        float mAlphaOffset = 0;
    };

    Zorva::Color mColor = Zorva::Color(255, 255, 255, 255);
    float mHoldTime = 100.0f; // frame units
    float mHoldTimer = kHoldNotStarted;
    float mParticleOffsetY = 0;
    float mFadeInSpeed = 0.005f;
    float mFadeOutSpeed = 0.02f;
    std::vector<Letter> mLetters;
    LiveValue mValue;
    int mLastBurst = -1;
    bool mExploded = false;
    ParticleSystemList mParticles;

    GfxParticledText(const std::string& text, Zorva::Font* font, int x, int y);
    bool Start() override;
    int Update() override;
    void UpdateFraction(float frames) override;
    void Draw(Zorva::Graphics* g) override;
    // Alpha (0..255) of letter k at the current value.
    int LetterAlpha(int k) const;

private:
    void Burst(const char* id, const Letter& letter);
};
