#pragma once

#include "game/ui/ButtonBase.h"

// One row of the profile list: the player's name on a slot picture with a small icon for
// the way of play.
class ProfileSmallSlot : public ButtonBase {
public:
    static constexpr int kPlayTimed = 1;
    static constexpr int kPlayRelaxed = 2;

    int32_t mPlayType = 0; // other values show no icon
    Zorva::Image* mTimedIcon;
    Zorva::Image* mRelaxedIcon;

    ProfileSmallSlot(int id, Zorva::ButtonListener* listener);
    ~ProfileSmallSlot() override;

    void Draw(Zorva::Graphics* g) override;
};
