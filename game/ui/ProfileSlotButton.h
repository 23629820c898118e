#pragma once

#include "game/ui/ButtonBase.h"

// The small button beside a profile row: green to create a profile in an empty slot, red
// to delete the profile in it.
class ProfileSlotButton : public ButtonBase {
public:
    ProfileSlotButton(int id, Zorva::ButtonListener* listener);
    ~ProfileSlotButton() override;

    void SetGreen(bool green);
    bool IsGreen() const { return mGreen; }

private:
    bool mGreen = true;
};
