#pragma once

#include "game/ui/ButtonBase.h"

#include <memory>

namespace Zorva {
class Graphics;
}
class PyroEmitterInstance;

// A circle of straight strokes around a centre, kept by the bonus buttons.
class LightningCircle {
public:
    int mCentreX;
    int mCentreY;
    int mRadius;

    LightningCircle(int centreX, int centreY, int radius) : mCentreX(centreX), mCentreY(centreY), mRadius(radius) {}
    virtual ~LightningCircle() = default;

    virtual void Update() {}
    // A 2 by 2 dot at the centre, then the outline in steps of 0.1 radians, left open by
    // the last fraction of a step.
    virtual void Draw(Zorva::Graphics* g);
};

// The ball-shaped button of a bonus panel (ids 3 mega bonus, 4 shuffle). It makes no
// sound of its own; the panel that creates it gives it its images.
class ButtonGameBonus : public ButtonBase {
public:
    static constexpr int kBallCentreX = 38;
    static constexpr int kBallCentreY = 39;
    static constexpr int kBallRadius = 36;

    std::unique_ptr<LightningCircle> mCircle;
    // Clouds around the ball, emitting from construction on.
    std::unique_ptr<PyroEmitterInstance> mClouds;

    ButtonGameBonus(int id, Zorva::ButtonListener* listener);
    ~ButtonGameBonus() override;

    void Update() override;
    void UpdateFraction(float frames) override;
    void Draw(Zorva::Graphics* g) override;
    void PlayEnterSound() override {}
    void PlayDownSound() override {}
};
