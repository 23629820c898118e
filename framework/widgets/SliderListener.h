#pragma once

namespace Zorva {

// How sliders report their value (0 to 1), by the numeric id given to each.
class SliderListener {
public:
    virtual ~SliderListener() = default;
    virtual void OnSliderChanged(int id, double value) { (void)id; (void)value; }
};

} // namespace Zorva
