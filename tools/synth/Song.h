#pragma once

// A piece of music written as note patterns in a text file, and its rendering.
//
//   # a comment runs to the end of the line ("#" at the start of a word)
//   tempo 96                  beats a minute
//   steps_per_beat 4          pattern steps in one beat
//   echo 0.31 0.25            delay in seconds and feedback of an echo on the whole mix
//   peak 0.8                  loudest sample of the result (full scale 1)
//   instrument bell wave=bell attack=0.005 decay=0.6 sustain=0.3 release=0.8 volume=0.3
//   pattern verse
//     bell  C5 - E5 - G5 . E5 -  |  C5,E5,G5 - - - . . . .
//     bass  C3 - - - - - - -     |  G2:0.8 - - - - - - -
//   end
//   song verse verse*2 chorus
//
// A pattern line is an instrument name and one token a step: a note ("C4", "F#3", "Bb2"),
// a chord of notes joined by commas, "-" holding the note before, "." silence; ":0.7"
// after a note or chord sets its loudness. "|" only helps the eye. A second line of the
// same instrument in a pattern continues where the first ended (so a long pattern can be
// written bar by bar, and "-" may hold a note across the break). The instruments' lines
// may differ in length; the longest sets the pattern's length. The song line plays
// patterns in order; "name*3" plays one three times.

#include "tools/synth/Instrument.h"

#include <map>
#include <string>
#include <vector>

namespace Synth {

class Song {
public:
    // Reads the song text; false with a message naming the line on any error.
    bool Parse(const std::string& text, std::string& error);

    // Frames of one step and of the whole song: every step has the same whole number of
    // frames, so the length is exactly steps x frames a step.
    int64_t FramesPerStep() const;
    int64_t TotalSteps() const;
    int64_t TotalFrames() const { return FramesPerStep() * TotalSteps(); }

    // Renders the song. With `loop`, sound that rings past the end (releases, echo) comes
    // round to the beginning, so the file repeats without a seam.
    void Render(StereoBuffer& buffer, bool loop) const;

private:
    struct Event {
        std::vector<double> mFrequencies;
        int mSteps = 1;     // held steps
        double mVelocity = 1;
        int mStep = 0;      // start within the pattern
    };
    struct Line {
        std::string mInstrument;
        std::vector<Event> mEvents;
        int mSteps = 0; // steps written so far
    };
    struct Pattern {
        int mSteps = 0;
        std::vector<Line> mLines;
    };

    double mTempo = 100;
    int mStepsPerBeat = 4;
    double mEchoDelay = 0;
    double mEchoFeedback = 0;
    double mPeak = 0.8;
    std::map<std::string, Instrument> mInstruments;
    std::map<std::string, Pattern> mPatterns;
    std::vector<std::string> mOrder;
};

// Splits a line at blanks after cutting off a comment (a word that begins with "#").
std::vector<std::string> SplitWords(const std::string& line);

} // namespace Synth
