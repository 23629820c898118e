/*
 * Draws text effects that each run on one LiveValue advanced per drawn frame by UpdateFraction,
 * while the per-tick Update only reports whether to end. GfxFlyText rises, pulses and fades;
 * GfxSwirlText lays out letter targets in Start and moves each letter between a random start and
 * its target as the value runs 0 to 1; GfxParticledText reveals letters one by one with small
 * particle bursts, holds, then bursts them all and fades. Layout and speeds are read in Start, so
 * settings changed after construction take effect there.
 */
#include "game/effects/GfxTextEffects.h"

#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "game/effects/RandomFunctions.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using Zorva::Color;
using Zorva::Graphics;
using Zorva::Transform2D;

namespace {
constexpr float kTextPi = std::numbers::pi_v<float>;
}

// --- GfxFlyText

GfxFlyText::GfxFlyText(const std::string& text, float x, float y, Zorva::Font* font)
    : mText(text), mFont(font), mX(x), mY(y), mValue(1.0f, 0.0f)
{
}

bool GfxFlyText::Start()
{
    // Copied here so a caller may change mSpeed after construction.
    mValue.mSpeed = mSpeed;
    return true;
}

int GfxFlyText::Update() { return mValue.IsMoving() ? 0 : kFinished; }

void GfxFlyText::UpdateFraction(float frames)
{
    mValue.Update(frames);
    // The value spans 5 radians of the sine, so the scale pulses between 0.9 and 1.1 a little
    // under once.
    mScale = 1.0f + 0.1f * std::sin(5.0f * mValue.mCurrent);
}

// Example: at value 0.1 the alpha is 2 × sin(0.314) ≈ 0.62.
float GfxFlyText::GetAlpha() const { return std::min(2.0f * std::sin(kTextPi * mValue.mCurrent), 1.0f); }

// Moves from mY up to mY - mRise as the value runs to 1.
float GfxFlyText::GetDrawY() const { return mY - mRise * mValue.mCurrent; }

void GfxFlyText::Draw(Graphics* g)
{
    g->PushState();
    g->SetFont(mFont);
    g->SetAlphaFactor(std::max(GetAlpha(), 0.0f));
    float y = GetDrawY();
    if (mScale != 1.0f)
        g->SetScale(mScale, mScale, g->mTranslateX + mX, g->mTranslateY + y);
    g->TranslateF(mX, y);
    int half = g->StringWidth(mText) / 2;
    g->SetColor(0, 0, 0, 255);
    // A black copy offset by 2 pixels gives the shadow; both copies are centred on mX.
    g->DrawString(mText, 2 - half, 2);
    g->SetColor(255, 255, 255, 255);
    g->DrawString(mText, -half, 0);
    g->PopState();
}

// --- GfxSwirlText

GfxSwirlText::GfxSwirlText(const std::string& text, Zorva::Font* font, int x, int y)
    : ImageText(text, font, x, y), mValue(0.0f, 0.0f)
{
}

bool GfxSwirlText::Start()
{
    mLetters.clear();
    int length = int(mText.size());
    // Letters are spaced 4 pixels apart, so 2 per letter is half of that spacing; the sum is
    // scaled and truncated to find the left edge.
    float x0 = float(mX) - std::trunc((2.0f * float(length) + float(mTotalWidth / 2)) * mScale);
    for (const ImageTextGlyph& glyph : mGlyphs) {
        float w = float(CharWidth(char(glyph.mChar)));
        Letter letter;
        // The target is the centre of the letter.
        letter.mTargetX = x0 + w * mScale / 2.0f;
        letter.mTargetY = float(mY) - float(mHeight / 2) * mScale;
        x0 += std::trunc((w + 4.0f) * mScale);
        mLetters.push_back(letter);
    }
    mValue.mTarget = 1.0f;
    mValue.mSpeed = 0.008f;
    for (Letter& letter : mLetters) {
        // Each letter starts up to 100 pixels off its target on each axis and spins 1 to 5 radians
        // either way.
        letter.mStartX = RandomFloat(letter.mTargetX - 100.0f, letter.mTargetX + 100.0f);
        letter.mStartY = RandomFloat(letter.mTargetY - 100.0f, letter.mTargetY + 100.0f);
        float spin = RandomFloat(1.0f, 5.0f);
        letter.mSpin = spin * float(RandomSign());
    }
    return true;
}

// Ends only once the value has reached 1 and stopped.
int GfxSwirlText::Update() { return mValue.mCurrent >= 1.0f && !mValue.IsMoving() ? kFinished : 0; }

void GfxSwirlText::UpdateFraction(float frames)
{
    // Within 0.01 of 0.5 the value stops while the hold time counts down; after that it moves on.
    if (mHoldTime > 0 && std::fabs(mValue.mCurrent - 0.5f) <= 0.01f)
        mHoldTime -= frames;
    else
        mValue.Update(frames);
}

void GfxSwirlText::Draw(Graphics* g)
{
    // a rises from 0 to 1 at value 0.5 and falls back, so letters fly out along the path they came
    // in on, shrinking, fading and spinning.
    float a = std::sin(kTextPi * mValue.mCurrent);
    g->PushState();
    g->SetColorizeImages(true);
    g->SetAlphaFactor(std::max(a, 0.0f));
    g->SetColor(mColor);
    for (size_t i = 0; i < mLetters.size(); ++i) {
        const Letter& letter = mLetters[i];
        float x = letter.mStartX + a * (letter.mTargetX - letter.mStartX);
        float y = letter.mStartY + a * (letter.mTargetY - letter.mStartY);
        Transform2D transform;
        transform.Scale(a * mScale, a * mScale);
        transform.RotateRad((1.0f - a) * letter.mSpin);
        transform.Translate(x, y);
        if (mShadow) {
            Transform2D shadow = transform;
            shadow.Translate(3.0f, 3.0f);
            g->SetColor(0, 0, 0, 64);
            DrawGlyph(g, int(i), shadow);
            // The letter colour is restored after the translucent black shadow 3 pixels off.
            g->SetColor(mColor);
        }
        DrawGlyph(g, int(i), transform);
    }
    g->PopState();
}

// --- GfxParticledText

GfxParticledText::GfxParticledText(const std::string& text, Zorva::Font* font, int x, int y)
    : ImageText(text, font, x, y), mValue(0.0f, 0.0f)
{
}

bool GfxParticledText::Start()
{
    mLetters.clear();
    int length = int(mText.size());
    int bx = mX - mTotalWidth / 2 - 2 * length;
    for (const ImageTextGlyph& glyph : mGlyphs) {
        int w = CharWidth(char(glyph.mChar));
        mLetters.push_back({bx + w / 2, mY - mHeight / 2, 0.0f});
        bx += w + 4;
    }
    int n = int(mLetters.size());
    for (int k = 0; k < n; ++k)
        mLetters[size_t(k)].mAlphaOffset = -float(k) / float(n);
    mLastBurst = -1;
    mValue.mTarget = 1.0f;
    mValue.mSpeed = mFadeInSpeed;
    return true;
}

void GfxParticledText::Burst(const char* id, const Letter& letter)
{
    mParticles.Spawn(id, float(letter.mCenterX), float(letter.mCenterY) + mParticleOffsetY);
}

void GfxParticledText::UpdateFraction(float frames)
{
    // The hold timer counts down only while positive; otherwise the value moves.
    if (mHoldTimer > 0)
        mHoldTimer -= frames;
    else
        mValue.Update(frames);
    // When the fade-in stops the unset sentinel is replaced by the hold time, once.
    if (!mValue.IsMoving() && !mExploded && mHoldTimer == kHoldNotStarted)
        mHoldTimer = mHoldTime;
    // After the hold every letter bursts, and offset -1 hides each letter once the value falls to
    // 0.5.
    if (mHoldTimer <= 0 && mValue.mCurrent == 1.0f && !mExploded) {
        mValue.mTarget = 0.0f;
        mValue.mSpeed = mFadeOutSpeed;
        mExploded = true;
        for (Letter& letter : mLetters) {
            Burst(kExplosion, letter);
            letter.mAlphaOffset = -1.0f;
        }
    }
    for (int k = 0; k < int(mLetters.size()); ++k) {
        const Letter& letter = mLetters[size_t(k)];
        // Each letter bursts once, in order, when its alpha first turns positive; after the
        // explosion no index is above mLastBurst.
        if (std::trunc((2.0f * mValue.mCurrent + letter.mAlphaOffset) * 255.0f) > 0 && k > mLastBurst) {
            Burst(kLetterBurst, letter);
            mLastBurst = k;
        }
    }
    mParticles.UpdateTree(frames);
}

int GfxParticledText::Update()
{
    // Ends only after the explosion, once the value has stopped and no particles remain.
    if (mValue.IsMoving() || !mExploded || mParticles.HasAny())
        return 0;
    return kFinished;
}

int GfxParticledText::LetterAlpha(int k) const
{
    // An index out of range has alpha 0.
    if (k < 0 || k >= int(mLetters.size()))
        return 0;
    float alpha = std::trunc((2.0f * mValue.mCurrent + mLetters[size_t(k)].mAlphaOffset) * 255.0f);
    return int(std::clamp(alpha, 0.0f, 255.0f));
}

void GfxParticledText::Draw(Graphics* g)
{
    g->PushState();
    g->SetColorizeImages(true);
    for (int k = 0; k < int(mLetters.size()); ++k) {
        Transform2D transform;
        transform.Translate(float(mLetters[size_t(k)].mCenterX), float(mLetters[size_t(k)].mCenterY));
        g->SetColor(Color(mColor.mRed, mColor.mGreen, mColor.mBlue, LetterAlpha(k)));
        DrawGlyph(g, k, transform);
    }
    g->PopState();
    // Particles are drawn after the state is restored, so the letter colour does not apply to
    // them.
    mParticles.DrawTree(g);
}
