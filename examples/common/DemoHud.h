#pragma once

// The play screen's HUD as the examples put it up: both bonus panels, the time bottle and
// the menu button, added to a scene and entered in the HUD pointer record.

#include "game/ui/ButtonSun.h"
#include "game/ui/GamePanelLeft.h"
#include "game/ui/GamePanelRight.h"
#include "game/ui/GamePanelsPtr.h"
#include "game/ui/TimerPanel.h"

namespace ExampleSupport {

struct DemoHud {
    GamePanelLeft* mLeft = nullptr;
    GamePanelRight* mRight = nullptr;
    TimerPanel* mTimer = nullptr;
    ButtonSun* mMenu = nullptr;
};

inline DemoHud AddDemoHud(Zorva::Widget* scene, Zorva::ButtonListener* listener, int menuId)
{
    DemoHud hud;
    hud.mLeft = new GamePanelLeft(listener);
    hud.mRight = new GamePanelRight(listener);
    hud.mTimer = new TimerPanel();
    scene->AddWidget(hud.mLeft);
    scene->AddWidget(hud.mRight);
    scene->AddWidget(hud.mTimer);
    hud.mMenu = new ButtonSun(menuId, listener);
    hud.mMenu->Move(800 - hud.mMenu->mWidth, 0);
    scene->AddWidget(hud.mMenu);
    GamePanelsPtr* panels = GamePanelsPtr::GetInstance();
    panels->mLeftPanel = hud.mLeft;
    panels->mRightPanel = hud.mRight;
    panels->mTimerPanel = hud.mTimer;
    return hud;
}

} // namespace ExampleSupport
