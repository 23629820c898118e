/*
 * Parses a sound-effect text into a length, peak, echo and layers, then mixes the layers into one
 * buffer as long as that length. Each layer carries its own instrument plus a start time, hold
 * time, frequency and velocity. Render draws every layer with RenderNote without wrapping, so
 * sound past the length is dropped. It then applies the echo, normalizes, and fades the last 4 ms
 * linearly down to zero.
 */
#include "tools/synth/SoundEffect.h"

#include "framework/files/StringFunctions.h"
#include "tools/synth/Song.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace Synth {

bool SoundEffect::Parse(const std::string& text, std::string& error)
{
    std::istringstream stream(text);
    std::string line;
    int lineNumber = 0;
    auto fail = [&](const std::string& message) {
        error = "line " + std::to_string(lineNumber) + ": " + message;
        return false;
    };
    while (std::getline(stream, line)) {
        ++lineNumber;
        std::vector<std::string> words = SplitWords(line);
        if (words.empty())
            continue;
        const std::string& key = words[0];
        if (key == "length" || key == "peak") {
            double number = 0;
            // Both length and peak must be above 0 and at most 60.
            if (words.size() != 2 || !Zorva::StringToDouble(words[1], number) || number <= 0 || number > 60)
                return fail(key + " needs one positive number");
            (key == "length" ? mLength : mPeak) = number;
        } else if (key == "echo") {
            if (words.size() != 3 || !Zorva::StringToDouble(words[1], mEchoDelay) ||
                !Zorva::StringToDouble(words[2], mEchoFeedback) || mEchoDelay < 0 || mEchoFeedback < 0 ||
                mEchoFeedback >= 1)
                return fail("echo needs a delay (seconds) and a feedback below 1");
        } else if (key == "layer") {
            Layer layer;
            for (size_t i = 1; i < words.size(); ++i) {
                size_t equals = words[i].find('=');
                if (equals == std::string::npos)
                    return fail("expected name=value: '" + words[i] + "'");
                std::string name = words[i].substr(0, equals);
                std::string value = words[i].substr(equals + 1);
                std::string message;
                // "note" and "freq" both set mFrequency, so whichever comes later on the line
                // wins.
                if (name == "note") {
                    if (!NoteFrequency(value, layer.mFrequency))
                        return fail("not a note: '" + value + "'");
                } else if (name == "at" || name == "hold" || name == "freq" || name == "velocity") {
                    // Picks the field to fill, so one range check of 0 to 100000 covers all four
                    // names.
                    double* target = name == "at" ? &layer.mAt
                                   : name == "hold" ? &layer.mHold
                                   : name == "freq" ? &layer.mFrequency
                                                    : &layer.mVelocity;
                    if (!Zorva::StringToDouble(value, *target) || *target < 0 || *target > 100000)
                        return fail(name + " needs a number from 0: '" + value + "'");
                } else if (!layer.mInstrument.SetParameter(name, value, message)) {
                    return fail(message);
                }
            }
            mLayers.push_back(layer);
        } else {
            return fail("unknown keyword '" + key + "'");
        }
    }
    // mLength starts at 0, so a file without a "length" line is rejected here.
    if (mLength <= 0) {
        error = "the sound needs a length";
        return false;
    }
    if (mLayers.empty()) {
        error = "the sound has no layer";
        return false;
    }
    return true;
}

int64_t SoundEffect::TotalFrames() const
{
    // For example, 0.45 s × 44100 = 19845 frames.
    return std::llround(mLength * kSampleRate);
}

void SoundEffect::Render(StereoBuffer& buffer) const
{
    buffer.Resize(size_t(TotalFrames()));
    for (const Layer& layer : mLayers)
        RenderNote(layer.mInstrument, layer.mFrequency, layer.mHold, layer.mVelocity,
                   std::llround(layer.mAt * kSampleRate), buffer, false);
    ApplyEcho(buffer, mEchoDelay, mEchoFeedback, false);
    Normalize(buffer, mPeak);
    // A short fade to silence: a sound cut off by its length would click.
    const size_t frames = buffer.Frames();
    // 44100 × 0.004 = 176.4, which truncates to 176 frames. A sound shorter than that fades over
    // its whole length.
    const size_t fade = std::min<size_t>(frames, size_t(kSampleRate * 0.004));
    for (size_t i = 0; i < fade; ++i) {
        // i counts back from the last frame. Frame frames-1 gets gain 0, and with 176 fade frames
        // the earliest faded frame gets 175/176.
        float gain = float(i) / float(fade);
        buffer.mLeft[frames - 1 - i] *= gain;
        buffer.mRight[frames - 1 - i] *= gain;
    }
}

} // namespace Synth
