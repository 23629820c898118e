#pragma once

#include "game/screens/BaseScreen.h"

// The main menu, for now only its still landscape: the screen the game enters after the
// title screen. Its buttons, decorations and windows come with the menu issue.
class MenuScreen : public BaseScreen {
public:
    MenuScreen() = default;
    void Draw(Zorva::Graphics* g) override;
};
