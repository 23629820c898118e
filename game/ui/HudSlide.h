#pragma once

#include "game/effects/LiveValue.h"

// The slide of the HUD's retractable pieces. The slide value runs from 0 (at rest) to 1
// (hidden); the owner turns it into a position each frame from what Step reports.
enum class SlideStep {
    Idle,    // nothing to do
    Moving,  // place the piece at rest + offset of the current value
    AtRest,  // just arrived at 0
    Hidden,  // just arrived at 1
};

// The plain slide of the board's controls and the menu button: one value, no delay; the
// offset is the value times the piece's full size in its direction.
class PlainSlide {
public:
    LiveValue mValue;

    explicit PlainSlide(float speed) : mValue(0.0f, speed) {}

    // Sets the target; without animation the value jumps there (no arrival is reported)
    // and the caller puts the piece at its end position at once.
    void Start(float target, bool animated);
    SlideStep Step(float step);
    // trunc(value times size).
    int Offset(int size) const { return int(mValue.mCurrent * float(size)); }
};

// The eased slide of the screen-edge panels: a delay (seconds, one unit per 100 ticks),
// then a value that eases out over half a second.
class EasedSlide {
public:
    LiveValue mDelay{0.0f, 0.01f};
    LiveValue mValue{0.0f, 0.02f};

    void Start(float target, float delay, bool animated);
    // The delay is stepped first; the value only in frames the delay no longer holds it.
    SlideStep Step(float step);
    // trunc((1 - cos(value times pi / 2)) times travel): starts slowly, then speeds up.
    int Offset(float travel) const;
};
