#pragma once

#include "framework/files/Color.h"
#include "framework/widgets/ButtonWidget.h"
#include "game/effects/LiveValue.h"

namespace Zorva {
class DDImage;
class Graphics;
class Image;
} // namespace Zorva

// The game's push button: the framework button with a hover glow, an optional cross-fade
// between the up and down looks, an opacity for the whole button, a picture drawn over
// everything, an optional alpha-mask hit test, and sounds on enter and on press. Clicks go
// to the ButtonListener by id, as with every framework button.
class ButtonBase : public Zorva::ButtonWidget {
public:
    static constexpr float kHoverSpeed = 0.05f; // per update tick
    static constexpr float kPressSpeed = 0.05f;
    static constexpr int kHitMaskAlpha = 20;    // a mask pixel must be more opaque than this

    Zorva::Image* mGlowImage = nullptr; // none: no glow at all
    Zorva::Color mGlowColor = Zorva::Color(0, 0, 0, 255);
    int32_t mGlowStrength = 50; // full glow opacity in 255ths
    // 0: a veil that fades out under the mouse; 1: an additive light that comes up under
    // the mouse; anything else: no glow.
    int32_t mGlowMode = 0;
    float mOpacity = 1.0f;
    Zorva::Image* mOverlayImage = nullptr; // the over-image: a label picture drawn last
    bool mCrossFade = false;
    bool mHoldPress = true; // with cross-fade: a press runs to the full down look first
    LiveValue mHoverValue{0, kHoverSpeed};
    LiveValue mPressValue{0, kPressSpeed};
    Zorva::DDImage* mHitMask = nullptr; // none: the whole rectangle is hit

    ButtonBase(int id, Zorva::ButtonListener* listener);
    ~ButtonBase() override;

    // Resizes to one cel of the normal image, keeping the position; nothing without one.
    void SizeToImage();
    // Only a DDImage serves as a mask; anything else leaves the button without one.
    void SetHitMask(Zorva::Image* image);
    void DrawUpState(Zorva::Graphics* g, int labelX, int labelY);
    void DrawDownState(Zorva::Graphics* g, int labelX, int labelY);
    void DrawOverImage(Zorva::Graphics* g);
    // The down look shows: pressed exclusive-or inverted.
    bool ShowsDownLook();

    void UpdateFraction(float step) override;
    void Draw(Zorva::Graphics* g) override;
    void MouseEnter() override;
    using Zorva::ButtonWidget::MouseDown;
    void MouseDown(int x, int y, int clickCode) override;
    bool HitTestPoint(int x, int y) override;

    virtual void PlayEnterSound();
    virtual void PlayDownSound();

protected:
    // Sets colouring, draw mode and alpha factor for the glow as the mode asks; false when
    // the mode draws no glow.
    bool PrepareGlow(Zorva::Graphics* g);
};
