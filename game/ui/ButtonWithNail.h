#pragma once

#include "game/ui/ButtonBase.h"

// A wooden board hanging on a nail (the main menu's buttons): while pressed, the board,
// its glow and its label picture swing by the angle about the pivot; the nail stays put.
class ButtonWithNail : public ButtonBase {
public:
    Zorva::Image* mNailImage;
    int32_t mNailX;
    int32_t mNailY;
    int32_t mPivotX;
    int32_t mPivotY;
    float mAngle; // radians

    ButtonWithNail(int id, Zorva::ButtonListener* listener, int pivotX, int pivotY, float angle, int nailX, int nailY,
                   Zorva::Image* nailImage);
    ~ButtonWithNail() override;

    void UpdateFraction(float step) override;
    void Draw(Zorva::Graphics* g) override;
    void PlayEnterSound() override;
    void PlayDownSound() override;

private:
    void DrawBoardPart(Zorva::Graphics* g, Zorva::Image* image, bool down);
};
