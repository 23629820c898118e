/*
 * Draws the bonus ball button as the base button with a cloud emitter painted over it, and keeps a
 * lightning circle centred on the ball. Whole-tick updates reach the circle, and fractional
 * updates reach the clouds. Draw paints only the base look and the clouds.
 */
#include "game/ui/ButtonGameBonus.h"

#include "framework/graphics/Graphics.h"
#include "game/effects/FastMath.h"
#include "game/effects/PyroLibraryManager.h"

using namespace Zorva;

// Uses sine for x and cosine for y, so the outline starts at t = 0 at (centre x, centre y +
// radius). The loop runs steps 1 to 62, because 6.2 < 6.283185 but 6.3 is not, which gives 62
// strokes ending at 6.2 radians.
void LightningCircle::Draw(Graphics* g)
{
    g->FillRect(mCentreX - 1, mCentreY - 2, 2, 2);
    auto pointAt = [this](float t, int& x, int& y) {
        x = mCentreX + int(float(mRadius) * FastSinPrecise(t));
        y = mCentreY + int(float(mRadius) * FastCosPrecise(t));
    };
    int lastX = 0;
    int lastY = 0;
    pointAt(0.0f, lastX, lastY);
    for (int step = 1; float(step) * 0.1f < 6.283185f; ++step) {
        int x = 0;
        int y = 0;
        pointAt(float(step) * 0.1f, x, y);
        g->DrawLine(lastX, lastY, x, y);
        lastX = x;
        lastY = y;
    }
}

ButtonGameBonus::ButtonGameBonus(int id, ButtonListener* listener)
    : ButtonBase(id, listener), mCircle(std::make_unique<LightningCircle>(kBallCentreX, kBallCentreY, kBallRadius)),
      mClouds(std::make_unique<PyroEmitterInstance>("bonus_ball_clouds"))
{
    // Emission starts at the ball centre, in button coordinates, as soon as the button exists.
    mClouds->Start(float(kBallCentreX), float(kBallCentreY));
}

ButtonGameBonus::~ButtonGameBonus() = default;

void ButtonGameBonus::Update()
{
    // Calls the framework button's Update directly; ButtonBase is skipped here.
    ButtonWidget::Update();
    mCircle->Update();
}

void ButtonGameBonus::UpdateFraction(float frames)
{
    ButtonBase::UpdateFraction(frames);
    mClouds->Update(frames);
}

void ButtonGameBonus::Draw(Graphics* g)
{
    ButtonBase::Draw(g);
    mClouds->Draw(g);
}
