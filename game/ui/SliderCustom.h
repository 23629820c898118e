#pragma once

#include "framework/widgets/Slider.h"

namespace Zorva {
class WidgetContainer;
}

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

// The music and sound volume sliders of the options and pause windows, added to a window
// of the given width: centred 20 px right of its middle, music at musicY and sound
// soundGap below the music slider's height.
void AddVolumeSliders(Zorva::WidgetContainer* window, int windowWidth, Zorva::SliderListener* listener, int musicId,
                      int soundId, int musicY, int soundGap, SliderCustom*& music, SliderCustom*& sound);

// Sets the volume the slider stands for; the sample sound is heard after a click on the
// track and at the end of a drag, not during it. False for any other slider.
bool ApplyVolumeSlider(int id, double value, int musicId, int soundId, const SliderCustom* sound);
