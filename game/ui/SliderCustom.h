#pragma once

#include "framework/widgets/Slider.h"

// The framework slider in the game's look: a track picture and a thumb drawn plainly. A
// press on the track moves the value at once; the listener hears the value when the mouse
// button is released (and while the thumb is dragged).
class SliderCustom : public Zorva::Slider {
public:
    SliderCustom(int id, Zorva::SliderListener* listener);
    ~SliderCustom() override;

    void Draw(Zorva::Graphics* g) override;
    void MouseLeave() override;
    void MouseMove(int x, int y) override;
    using Zorva::Slider::MouseDown;
    using Zorva::Slider::MouseUp;
    void MouseDown(int x, int y, int clickCode) override;
    void MouseUp(int x, int y) override;
};
