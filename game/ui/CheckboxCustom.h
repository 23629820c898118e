#pragma once

#include "framework/widgets/Checkbox.h"

// The framework check box in the game's look: its two images, sized to one cel of the
// checked image, not clipped, and no hand cursor.
class CheckboxCustom : public Zorva::Checkbox {
public:
    CheckboxCustom(int id, Zorva::CheckboxListener* listener);
    ~CheckboxCustom() override;
};
