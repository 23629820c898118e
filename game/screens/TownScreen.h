#pragma once

#include "framework/widgets/ButtonListener.h"
#include "game/effects/GfxManager.h"
#include "game/effects/LiveValue.h"
#include "game/screens/BaseScreen.h"
#include "game/screens/TownRoad.h"

namespace Zorva {
class ButtonWidget;
}

// The town map screen: the map with its road, and buttons to play the next level, visit
// the trophy room below and go back to the menu. After a won level it advances the road.
class TownScreen : public BaseScreen, public Zorva::ButtonListener, public TownRoadListener {
public:
    static constexpr int kPlayId = 0;
    static constexpr int kRoomId = 1;
    static constexpr int kMenuId = 2;

    // From the installed controls; null without them.
    Zorva::ButtonWidget* mPlayButton;
    Zorva::ButtonWidget* mRoomButton;
    Zorva::ButtonWidget* mMenuButton;
    GfxManager mEffects;
    LiveValue mLeftEnd{0, 0.02f};
    LiveValue mRightEnd{0, 0.02f};
    bool mLeaving = false;

    TownScreen();
    ~TownScreen() override;

    void OnEnter() override;
    void OnLeave() override;
    void FadeIn() override;
    void FadeOut(baseCallback* callback) override;
    void Update() override;
    void UpdateFraction(float frames) override;
    void Draw(Zorva::Graphics* g) override;
    void KeyDown(int key) override;
    using BaseScreen::MouseDown;
    void MouseDown(int x, int y, int button, int clickCount) override;
    void OnButtonRelease(int id) override;

    void OnRoadGroupCompleted() override;
    void OnRoadLevelAdvanced() override;
    void OnTownItemAppeared() override;

    void AdvanceRoad();
    void OnGameCompleted();
    void Play();
    void GoToTrophyRoom();
    void GoToMenu();
    void GoToGameScreen();
    void GoToTrophyScreen();
    // The number of levels on the road (the road is read once per process).
    static int LevelCount();
};
