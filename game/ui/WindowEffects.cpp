/*
 * Provides the effect widgets that draw a hidden window faded and scaled while it opens or closes.
 * Each keeps two LiveValues that move from a start to a target at a set speed per tick, and ScaleX
 * and ScaleY turn the scale value into the drawn factor. Construction registers the effect with
 * its window; Disarm, OnFinished and the destructor unregister it and null mWindow, so neither
 * side reaches the other once it is gone.
 */
#include "game/ui/WindowEffects.h"

#include "framework/app/ZorvaAppBase.h"
#include "framework/graphics/Graphics.h"
#include "game/ui/WindowBase.h"

#include <cmath>

using namespace Zorva;

namespace {

constexpr float kFadeSpeed = 0.05f;   // per update tick: 20 ticks
constexpr float kRubberSpeed = 0.02f; // 50 ticks
constexpr float kShrink = 0.3f;
constexpr float kRubberWidth = 1.05f;
constexpr float kRubberHeight = 1.1f;

// The phases at which 1.05 sin and 1.1 sin come back down to exactly 1.
float RubberPhase(float peak)
{
    // asin gives the first angle where sin equals 1/peak; subtracting it from pi gives the second
    // one, past the peak: for 1.1 this is about 3.14 − 1.14 = 2.0.
    return 3.1415925f - std::asin(1.0f / peak);
}

} // namespace

EffectWindowBase::EffectWindowBase(WindowBase* window, float alphaFrom, float alphaTo, float scaleFrom,
                                   float scaleTo, float speed)
    : mWindow(window), mWindowX(window->mX), mWindowY(window->mY), mAlphaValue(alphaTo, speed),
      mScaleValue(scaleTo, speed)
{
    // The LiveValues are built at their targets, then set back to the start so the first draw
    // shows the starting state.
    mAlphaValue.mCurrent = alphaFrom;
    mAlphaValue.mPrevious = alphaFrom;
    mScaleValue.mCurrent = scaleFrom;
    mScaleValue.mPrevious = scaleFrom;
    window->AttachEffect(this);
}

EffectWindowBase::~EffectWindowBase()
{
    if (mWindow != nullptr)
        mWindow->ForgetEffect(this);
}

void EffectWindowBase::Disarm()
{
    if (mWindow != nullptr)
        mWindow->ForgetEffect(this);
    mWindow = nullptr;
    WidgetEffectBase::Disarm();
}

void EffectWindowBase::OnFinished()
{
    // Out of the tree now: it never draws the window again.
    if (mWindow != nullptr)
        mWindow->ForgetEffect(this);
    mWindow = nullptr;
}

void EffectWindowBase::UpdateFraction(float step)
{
    mAlphaValue.Update(step);
    mScaleValue.Update(step);
    if (!mAlphaValue.IsMoving() && !mScaleValue.IsMoving())
        mDone = true;
}

void EffectWindowBase::Draw(Graphics* g)
{
    if (mWindow == nullptr)
        return;
    g->PushState();
    g->SetColorizeImages(true);
    g->SetColor(Color(255, 255, 255, 255));
    g->SetAlphaFactor(mAlphaValue.mCurrent);
    g->Translate(mWindowX, mWindowY);
    // The centre is given in window coordinates: with an 800-wide screen and the window at x 200,
    // 200 lands on screen x 400, the screen centre.
    g->SetScale(ScaleX(), ScaleY(), float(gZorvaApp->mWidth) * 0.5f - float(mWindowX),
                float(gZorvaApp->mHeight) * 0.5f - float(mWindowY));
    mWindow->DrawThroughTransform(g);
    g->PopState();
}

EffectWindowAppear::EffectWindowAppear(WindowBase* window) : EffectWindowBase(window, 0, 1, 1, 0, kFadeSpeed) {}
EffectWindowAppear::~EffectWindowAppear() = default;
// The scale value runs from 1 to 0, so the factor goes from 0.7 to 1; the disappear's run from 0
// to −1 gives 1 to 0.7.
float EffectWindowAppear::ScaleX() { return 1.0f - kShrink * mScaleValue.mCurrent; }
float EffectWindowAppear::ScaleY() { return ScaleX(); }

EffectWindowDisappear::EffectWindowDisappear(WindowBase* window) : EffectWindowBase(window, 1, 0, 0, -1, kFadeSpeed)
{
}
EffectWindowDisappear::~EffectWindowDisappear() = default;
float EffectWindowDisappear::ScaleX() { return 1.0f + kShrink * mScaleValue.mCurrent; }
float EffectWindowDisappear::ScaleY() { return ScaleX(); }

EffectWindowAppearRubber::EffectWindowAppearRubber(WindowBase* window)
    : EffectWindowBase(window, 0, 1, 0, 1, kRubberSpeed)
{
}
EffectWindowAppearRubber::~EffectWindowAppearRubber() = default;

float EffectWindowAppearRubber::ScaleX()
{
    static const float kx = RubberPhase(kRubberWidth);
    // The value runs from 0 to 1: the factor starts at 0, passes the peak where the angle reaches
    // pi/2 and ends at 1. Once resting, exactly 1 is returned.
    return mScaleValue.IsMoving() ? kRubberWidth * std::sin(kx * mScaleValue.mCurrent) : 1.0f;
}

float EffectWindowAppearRubber::ScaleY()
{
    static const float ky = RubberPhase(kRubberHeight);
    return mScaleValue.IsMoving() ? kRubberHeight * std::sin(ky * mScaleValue.mCurrent) : 1.0f;
}

WidgetEffectBase* CreateWindowEffect(WindowBase* window, int type)
{
    switch (type) {
    case 1:
        return new EffectWindowAppear(window);
    case 2:
        return new EffectWindowDisappear(window);
    case 3:
        return new EffectWindowAppearRubber(window);
    default:
        return nullptr;
    }
}
