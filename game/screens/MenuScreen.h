#pragma once

#include "framework/widgets/ButtonListener.h"
#include "game/effects/GfxManager.h"
#include "game/screens/BaseScreen.h"
#include "game/screens/MenuDecorations.h"
#include "game/effects/GfxParticleEffects.h"

#include <memory>

class DistortionMesh;
namespace Zorva {
class ButtonWidget;
}

// The main menu: a living landscape with a river, clouds, fog, swaying grass, falling
// leaves, fireflies, a lamp and the title, three boards on nails (start, options, exit)
// and the welcome panel that changes the player.
class MenuScreen : public BaseScreen, public Zorva::ButtonListener {
public:
    static constexpr int kStartId = 0;
    static constexpr int kOptionsId = 1;
    static constexpr int kPanelId = 2;
    static constexpr int kExitId = 3;

    std::unique_ptr<DistortionMesh> mRiver;
    // The buttons and the panel come from the installed controls; null without them.
    Zorva::ButtonWidget* mStartButton;
    Zorva::ButtonWidget* mOptionsButton;
    Zorva::ButtonWidget* mExitButton;
    std::unique_ptr<ScrollingImageLayer> mClouds;
    std::unique_ptr<FlyingBugSwarm> mFireflies;
    std::unique_ptr<MenuTitle> mTitle;
    std::unique_ptr<MenuLamp> mLamp;
    PyroEmitterInstance mFog{"title_fog"};
    PyroEmitterInstance mFarFog{"title_fog_far"};
    std::unique_ptr<DustCloud> mDust;
    GfxManager mEffects;
    Zorva::ButtonWidget* mWelcomePanel;

    MenuScreen();
    ~MenuScreen() override;

    void OnEnter() override;
    void Update() override;
    void UpdateFraction(float frames) override;
    void Draw(Zorva::Graphics* g) override;
    void KeyDown(int key) override;
    using BaseScreen::MouseDown;
    void MouseDown(int x, int y, int button, int clickCount) override;
    void OnButtonRelease(int id) override;

    void Play();
    void GoToStoryOrTown();
    void RefreshProgress();
    // The welcome panel into view, or out of view with its greeting rebuilt.
    void SlidePanel(bool in, bool animate);
};
