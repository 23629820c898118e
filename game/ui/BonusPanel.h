#pragma once

#include "framework/widgets/Widget.h"
#include "game/effects/GfxManager.h"
#include "game/effects/ValuePingPong.h"
#include "game/ui/HudSlide.h"

#include <memory>

namespace Zorva {
class ButtonListener;
class Graphics;
class Image;
} // namespace Zorva
class ButtonGameBonus;
class DistortionMesh;
class ImageWidget;
class PyroEmitterInstance;
class gfxBase;

// What tells the two bonus panels apart.
struct BonusPanelLook {
    int buttonId;
    int buttonX;
    int buttonY;
    const char* panelImage;
    const char* buttonImage;
    const char* buttonDownImage;
    const char* labelImage;
    const char* progressImage;
    const char* fillImage;
    float fillUpdates; // an empty bar fills in this many updates of play
    int progressX;
    int progressY;
    int ballX; // where the light, click and sparkle effects stand
    int ballY;
    const char* readySound;
    const char* readyVoice;
    bool slidesLeft; // toward the left screen edge; else toward the right one
};

// A bonus panel in a lower corner of the play screen: a bar that fills during play, a ball
// button that can be pressed only when the bar is full, an announcement when it fills, and
// an eased slide to and from its screen edge. The two panels add their own covers (and the
// left one its lamps).
class BonusPanel : public Zorva::Widget {
public:
    static constexpr float kDrainSpeed = 0.01f; // a full bar drains in one second
    static constexpr float kClickDelay = 0.15f; // seconds before the click effect

    const BonusPanelLook& mLook;
    // The bar neither fills nor drains and nothing is announced while it is paused, and
    // also while a window is open over the play screen (a window holds the player's time).
    bool mPaused = false;
    int mRestX = 0;
    EasedSlide mSlide;
    Zorva::Image* mPanelImage = nullptr;
    ButtonGameBonus* mButton = nullptr; // a child
    ImageWidget* mLabel = nullptr;      // a child
    Zorva::Image* mProgressImage = nullptr;
    Zorva::Image* mFillImage = nullptr;
    ValuePingPong mProgress;
    GfxManager mEffects;
    // The sparkle over the ball of a full bar; emitting while the bar is full.
    std::unique_ptr<PyroEmitterInstance> mSparkle;

    BonusPanel(const BonusPanelLook& look, Zorva::ButtonListener* listener);
    ~BonusPanel() override;

    // Clamped to 0..1; the bar then fills from there.
    void SetProgress(float value);
    float GetProgress() const { return mProgress.mValue; }
    bool SparkleEmitting() const;
    // Used: the bar drains and the sparkle stops emitting. Not used (a level start): the
    // bar is empty at once and the sparkle is gone.
    void Discharge(bool used);
    void PlayClickedEffect();
    void SlideOut(float delay, bool animated);
    void SlideIn(float delay, bool animated);
    int HiddenX() const;

    void Update() override;
    void UpdateFraction(float step) override;
    void Draw(Zorva::Graphics* g) override;
    void SetDisabled(bool disabled) override;
    void DrawDeferred(Zorva::Graphics* g) override;

protected:
    virtual void WaveCovers(float amount) = 0;
    virtual void DrawCovers(Zorva::Graphics* g) = 0;
    virtual void DrawLamps(Zorva::Graphics* g) { (void)g; }
    // The left panel steps its sparkle every frame, the right one only while not paused.
    virtual bool StepsSparkleWhilePaused() const = 0;
    void StepSparkle(float step);
};

// The particle effect of an emitter at a place in the owner's coordinates (an emitter no
// loaded file has draws nothing and ends at once).
gfxBase* MakeHudParticleEffect(const char* emitter, float x, float y);

// Moves the inner vertices of a cover mesh by gradient noise: the top row and the outer
// columns stay, the sideways swing grows toward the bottom. Each wave has its own phase,
// shared by all its callers.
void WobbleMeshLeft(DistortionMesh* mesh, float amount);
void WobbleMeshRight1(DistortionMesh* mesh, float amount);
void WobbleMeshRight2(DistortionMesh* mesh, float amount);
