#pragma once

// A sound effect described in a text file: layers of synthesised notes mixed into one
// short sound.
//
//   # a bright two-note chime
//   length 0.45               seconds of the whole sound
//   echo 0.08 0.3             delay (seconds) and feedback of an echo
//   peak 0.7                  loudest sample (full scale 1)
//   layer at=0 hold=0.05 note=E6 wave=bell decay=0.3 sustain=0 release=0.3 volume=0.6
//   layer at=0.07 hold=0.05 freq=1568 wave=bell release=0.3 velocity=0.8
//
// A layer takes "at" (start, seconds), "hold" (seconds held before the release), "note"
// or "freq" (Hz), "velocity", and every instrument parameter (see Instrument.h). The sound
// always ends in silence: its last milliseconds fade out.

#include "tools/synth/Instrument.h"

#include <string>
#include <vector>

namespace Synth {

class SoundEffect {
public:
    bool Parse(const std::string& text, std::string& error);

    int64_t TotalFrames() const;
    // Mixes the layers; the result ends at zero.
    void Render(StereoBuffer& buffer) const;

private:
    struct Layer {
        Instrument mInstrument;
        double mAt = 0;
        double mHold = 0.1;
        double mFrequency = 440;
        double mVelocity = 1;
    };
    double mLength = 0;
    double mEchoDelay = 0;
    double mEchoFeedback = 0;
    double mPeak = 0.7;
    std::vector<Layer> mLayers;
};

} // namespace Synth
