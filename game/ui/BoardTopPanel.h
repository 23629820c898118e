#pragma once

#include "framework/widgets/Widget.h"
#include "game/ui/HudSlide.h"

#include <string>

namespace Zorva {
class Graphics;
class Image;
} // namespace Zorva

// A plate above the board showing a label and a number (the score or the level). It sinks
// into the board's top edge below it when the board's controls retract.
class BoardTopPanel : public Zorva::Widget {
public:
    static constexpr float kSlideSpeed = 1.0f / 12.0f;
    static constexpr int kTextX = 30;
    static constexpr int kTextY = 34;
    static constexpr int kNumberRight = 160; // the number ends here, whatever its digits

    float mAlpha = 1.0f; // the board's alpha while it fades
    std::string mLabel;
    int mNumber = 0;
    int mRestY = 0;
    PlainSlide mSlide{kSlideSpeed};
    Zorva::Image* mImage = nullptr;

    BoardTopPanel();
    ~BoardTopPanel() override;

    void SlideOut(bool animated);
    void SlideIn(bool animated);

    void UpdateFraction(float step) override;
    void Draw(Zorva::Graphics* g) override;
    void Move(int x, int y) override;
};
