#pragma once

#include "game/effects/LiveValue.h"
#include "game/effects/SpringPoint.h"

namespace Zorva {
class Graphics;
class Image;
} // namespace Zorva

// The arrow under the play-mode button being played: it glides between the buttons on a
// spring, bobs a light over itself and drops out of sight while the board is busy.
class ModeArrow {
public:
    static constexpr float kDropDistance = 30.0f;

    float mPhase = 0.0f;
    SpringPoint mMover;
    Zorva::Image* mImage = nullptr;
    LiveValue mDrop{0.0f, 1.0f};

    ModeArrow();

    void MoveTo(int x, int y, bool animated);
    void SlideOut(bool animated);
    void SlideIn(bool animated);
    void UpdateFraction(float step);
    void Draw(Zorva::Graphics* g);

private:
    void DropTo(float target, bool animated);
};
