#pragma once

#include "game/ui/ButtonBase.h"
#include "game/ui/HudSlide.h"

// The menu button in the upper right corner of the play screen (id 0): it opens the pause
// window and slides out past the corner while a window covers the play.
class ButtonSun : public ButtonBase {
public:
    static constexpr float kSlideSpeed = 0.02f; // a full slide in 50 updates

    int mRestX = 0;
    int mRestY = 0;
    PlainSlide mSlide{kSlideSpeed};

    ButtonSun(int id, Zorva::ButtonListener* listener);
    ~ButtonSun() override;

    void SlideOut(bool animated);
    void SlideIn(bool animated);

    void UpdateFraction(float step) override;
    void Move(int x, int y) override;
};
