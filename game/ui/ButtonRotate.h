#pragma once

#include "game/ui/ButtonBase.h"
#include "game/ui/HudSlide.h"

// An arrow button beside the board that turns it by a quarter (ids 1 and 2). The left one
// sits on the board's left side; both retract sideways into the board.
class ButtonRotate : public ButtonBase {
public:
    static constexpr float kSlideSpeed = 1.0f / 12.0f;

    int mRestX = 0;
    PlainSlide mSlide{kSlideSpeed};
    bool mLeft;

    ButtonRotate(bool left, int id, Zorva::ButtonListener* listener);
    ~ButtonRotate() override;

    // True only while the button stands exactly at its rest x.
    bool IsAtRest() const { return mX == mRestX; }
    void SlideOut(bool animated);
    void SlideIn(bool animated);
    int HiddenX() const { return mLeft ? mRestX + mWidth : mRestX - mWidth; }

    void UpdateFraction(float step) override;
    void Draw(Zorva::Graphics* g) override;
    void Move(int x, int y) override;
    void PlayEnterSound() override;
    void PlayDownSound() override;
};
