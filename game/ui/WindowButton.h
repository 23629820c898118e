#pragma once

#include "game/ui/ButtonBase.h"

// The standard button of the game's windows: its own images, font, white label, an
// additive yellowish glow and its pair of sounds.
class WindowButton : public ButtonBase {
public:
    WindowButton(int id, Zorva::ButtonListener* listener);
    ~WindowButton() override;

    void PlayEnterSound() override;
    void PlayDownSound() override;
};
