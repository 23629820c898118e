#pragma once

#include "game/effects/LiveValue.h"
#include "game/ui/WidgetEffectBase.h"

class WindowBase;

// What the three window effects share: the window they draw (hidden meanwhile), its place
// when the effect was made, and an opacity and a scale parameter that move to their
// targets; done when both rest. The window is drawn faded and scaled about the centre of
// the screen.
class EffectWindowBase : public WidgetEffectBase {
public:
    WindowBase* mWindow; // not owned; cleared when the window goes first
    int32_t mWindowX;
    int32_t mWindowY;
    LiveValue mAlphaValue;
    LiveValue mScaleValue;

    EffectWindowBase(WindowBase* window, float alphaFrom, float alphaTo, float scaleFrom, float scaleTo, float speed);
    ~EffectWindowBase() override;

    void Disarm() override;
    void UpdateFraction(float step) override;
    void Draw(Zorva::Graphics* g) override;

protected:
    virtual float ScaleX() = 0;
    virtual float ScaleY() = 0;
    void OnFinished() override;
};

// Fades in and grows from 0.7 to full size in 20 ticks.
class EffectWindowAppear : public EffectWindowBase {
public:
    explicit EffectWindowAppear(WindowBase* window);
    ~EffectWindowAppear() override;

protected:
    float ScaleX() override;
    float ScaleY() override;
};

// Fades out and shrinks from full size to 0.7 in 20 ticks.
class EffectWindowDisappear : public EffectWindowBase {
public:
    explicit EffectWindowDisappear(WindowBase* window);
    ~EffectWindowDisappear() override;

protected:
    float ScaleX() override;
    float ScaleY() override;
};

// An elastic opening over 50 ticks: from nothing past full size (1.05 across, 1.1 down)
// and back to exactly full size.
class EffectWindowAppearRubber : public EffectWindowBase {
public:
    explicit EffectWindowAppearRubber(WindowBase* window);
    ~EffectWindowAppearRubber() override;

protected:
    float ScaleX() override;
    float ScaleY() override;
};

// 1 appear, 2 disappear, 3 elastic appear; any other type gives none. The caller owns the
// effect until it adds it to the widget manager.
WidgetEffectBase* CreateWindowEffect(WindowBase* window, int type);
