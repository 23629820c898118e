#pragma once

#include "framework/widgets/ButtonListener.h"
#include "game/effects/GfxManager.h"
#include "game/screens/BaseScreen.h"
#include "game/screens/Flower.h"
#include "game/effects/GfxParticleEffects.h"

namespace Zorva {
class ButtonWidget;
}

// The trophy room below the town: the cave with the great flower. After a flower level a
// stream flies from the glowing ball to the next stone petal, which bursts into glass.
class TrophyScreen : public BaseScreen, public Zorva::ButtonListener {
public:
    Zorva::ButtonWidget* mBackButton; // from the installed controls; null without them
    Flower mFlower;
    PyroEmitterList mCaveEmitters;
    PyroEmitterList mGlowEmitters;
    GfxManager mEffects;
    bool mGlow = false;
    int mGlowCountdown = 60;
    bool mExplodePending = false;

    TrophyScreen();
    ~TrophyScreen() override;

    void OnAttach(Zorva::WidgetManager* manager) override;
    void OnEnter() override;
    void OnLeave() override;
    void FadeOut(baseCallback* callback) override;
    void Update() override;
    void UpdateFraction(float frames) override;
    void Draw(Zorva::Graphics* g) override;
    void DrawDeferred(Zorva::Graphics* g) override;
    void KeyDown(int key) override;
    void OnButtonRelease(int id) override;

    void Back();
    void StartFlowerExplode();
    void OnFlowerItemExplode();
    void GoToTownScreen();
};
