/*
 * Parses the song text into tempo, steps a beat, echo, peak, instruments, patterns and a play
 * order, then renders that order into one stereo buffer. While Parse has a pattern open, each line
 * is an instrument line of that pattern until "end". Each event holds its step within its pattern.
 * Render adds the start step of the pattern in the order, turns steps into frames with
 * FramesPerStep, sends each chord note to RenderNote, and then echoes and normalizes the whole
 * mix. Render looks names up with at() and relies on Parse having accepted only known instruments
 * and patterns.
 */
#include "tools/synth/Song.h"

#include "framework/files/StringFunctions.h"

#include <cmath>
#include <sstream>

namespace Synth {

std::vector<std::string> SplitWords(const std::string& line)
{
    // "#" starts a comment only at the start of a word: "F#4" is a note.
    std::string text = line;
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == '#' && (i == 0 || text[i - 1] == ' ' || text[i - 1] == '\t')) {
            text.resize(i);
            break;
        }
    // The stream splits at any run of blanks or tabs, so "C4   # tune" gives just {"C4"}.
    std::istringstream stream(text);
    std::vector<std::string> words;
    std::string word;
    while (stream >> word)
        words.push_back(word);
    return words;
}

namespace {

// Splits a token such as "C4,E4:0.7" into its note frequencies and a velocity. The velocity is 1
// when no colon is given and otherwise must lie from 0 to 4.
bool ParseChord(const std::string& token, std::vector<double>& frequencies, double& velocity)
{
    std::string notes = token;
    velocity = 1;
    size_t colon = token.find(':');
    if (colon != std::string::npos) {
        notes = token.substr(0, colon);
        if (!Zorva::StringToDouble(token.substr(colon + 1), velocity) || velocity < 0 || velocity > 4)
            return false;
    }
    frequencies.clear();
    size_t start = 0;
    for (;;) {
        size_t comma = notes.find(',', start);
        double frequency = 0;
        // For the last note, comma is npos, so comma - start is huge and substr takes the rest of
        // the string.
        if (!NoteFrequency(notes.substr(start, comma - start), frequency))
            return false;
        frequencies.push_back(frequency);
        if (comma == std::string::npos)
            return true;
        start = comma + 1;
    }
}

} // namespace

bool Song::Parse(const std::string& text, std::string& error)
{
    std::istringstream stream(text);
    std::string line;
    int lineNumber = 0;
    Pattern* pattern = nullptr;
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
        if (pattern != nullptr) {
            if (key == "end") {
                pattern = nullptr;
                continue;
            }
            if (mInstruments.count(key) == 0)
                return fail("unknown instrument '" + key + "'");
            // A further line of an instrument continues where its line before ended.
            Line* found = nullptr;
            // Each instrument has at most one Line per pattern, because later lines of the same
            // instrument are appended to it.
            for (Line& existing : pattern->mLines)
                if (existing.mInstrument == key)
                    found = &existing;
            if (found == nullptr) {
                pattern->mLines.push_back(Line{key, {}, 0});
                // The pointer is taken after push_back, so growing the vector cannot leave it
                // dangling.
                found = &pattern->mLines.back();
            }
            Line& patternLine = *found;
            int step = patternLine.mSteps;
            for (size_t i = 1; i < words.size(); ++i) {
                const std::string& token = words[i];
                if (token == "|")
                    continue;
                if (token == "-") {
                    // "-" is valid only if the last event ends exactly at this step. In "C4 -",
                    // the event at step 0 with 1 step reaches step 1 and grows to 2 steps. In "C4
                    // . -", 0 + 1 is not 2, so it fails.
                    if (patternLine.mEvents.empty() || patternLine.mEvents.back().mStep + patternLine.mEvents.back().mSteps != step)
                        return fail("'-' holds no note");
                    ++patternLine.mEvents.back().mSteps;
                } else if (token != ".") {
                    Event event;
                    if (!ParseChord(token, event.mFrequencies, event.mVelocity))
                        return fail("not a note: '" + token + "'");
                    event.mStep = step;
                    patternLine.mEvents.push_back(event);
                }
                // Every token other than "|" uses one step: a note, "-" and "." alike.
                ++step;
            }
            patternLine.mSteps = step;
            // A pattern is as long as its longest instrument line; shorter lines are silent for
            // the rest of it.
            pattern->mSteps = std::max(pattern->mSteps, step);
            continue;
        }
        double number = 0;
        if (key == "tempo" || key == "peak") {
            if (words.size() != 2 || !Zorva::StringToDouble(words[1], number) || number <= 0 || number > 1000)
                return fail(key + " needs one positive number");
            (key == "tempo" ? mTempo : mPeak) = number;
        } else if (key == "steps_per_beat") {
            int steps = 0;
            if (words.size() != 2 || !Zorva::StringToInt(words[1], steps) || steps < 1 || steps > 32)
                return fail("steps_per_beat needs a number from 1 to 32");
            mStepsPerBeat = steps;
        } else if (key == "echo") {
            if (words.size() != 3 || !Zorva::StringToDouble(words[1], mEchoDelay) ||
                !Zorva::StringToDouble(words[2], mEchoFeedback) || mEchoDelay < 0 || mEchoDelay > 5 ||
                mEchoFeedback < 0 || mEchoFeedback >= 1)
                return fail("echo needs a delay (seconds) and a feedback below 1");
        } else if (key == "instrument") {
            if (words.size() < 2)
                return fail("instrument needs a name");
            Instrument instrument;
            for (size_t i = 2; i < words.size(); ++i) {
                size_t equals = words[i].find('=');
                std::string message;
                if (equals == std::string::npos)
                    return fail("expected name=value: '" + words[i] + "'");
                if (!instrument.SetParameter(words[i].substr(0, equals), words[i].substr(equals + 1), message))
                    return fail(message);
            }
            // A second definition with the same name replaces the first for every pattern.
            mInstruments[words[1]] = instrument;
        } else if (key == "pattern") {
            if (words.size() != 2)
                return fail("pattern needs a name");
            // Reopening a pattern name empties it. Earlier song lines store only the name, so they
            // play the new contents.
            pattern = &mPatterns[words[1]];
            *pattern = Pattern();
        } else if (key == "song") {
            for (size_t i = 1; i < words.size(); ++i) {
                std::string name = words[i];
                int times = 1;
                size_t star = name.find('*');
                if (star != std::string::npos) {
                    if (!Zorva::StringToInt(name.substr(star + 1), times) || times < 1 || times > 1000)
                        return fail("bad repeat in '" + name + "'");
                    name = name.substr(0, star);
                }
                if (mPatterns.count(name) == 0)
                    return fail("unknown pattern '" + name + "'");
                // "verse*3" puts the name in the order three times.
                for (int n = 0; n < times; ++n)
                    mOrder.push_back(name);
            }
        } else {
            return fail("unknown keyword '" + key + "'");
        }
    }
    if (pattern != nullptr)
        return fail("pattern without 'end'");
    // This fails, for example, when there is no song line or every pattern played is empty.
    if (TotalSteps() == 0) {
        error = "the song plays no steps";
        return false;
    }
    return true;
}

int64_t Song::FramesPerStep() const
{
    // Rounded to whole frames so every step has the same length. At tempo 96 with 4 steps a beat:
    // 60/96/4 = 0.15625 s × 44100 = 6890.625, which rounds to 6891.
    return std::llround(60.0 / mTempo / mStepsPerBeat * kSampleRate);
}

int64_t Song::TotalSteps() const
{
    int64_t steps = 0;
    for (const std::string& name : mOrder)
        steps += mPatterns.at(name).mSteps;
    return steps;
}

void Song::Render(StereoBuffer& buffer, bool loop) const
{
    buffer.Resize(size_t(TotalFrames()));
    const int64_t framesPerStep = FramesPerStep();
    // Held times come from the rounded frame count, so a note held n steps lasts exactly n step
    // lengths of the buffer.
    const double stepSeconds = double(framesPerStep) / kSampleRate;
    int64_t patternStart = 0;
    for (const std::string& name : mOrder) {
        const Pattern& pattern = mPatterns.at(name);
        for (const Line& line : pattern.mLines) {
            const Instrument& instrument = mInstruments.at(line.mInstrument);
            for (const Event& event : line.mEvents)
                for (double frequency : event.mFrequencies)
                    RenderNote(instrument, frequency, event.mSteps * stepSeconds, event.mVelocity,
                               (patternStart + event.mStep) * framesPerStep, buffer, loop);
        }
        // The next pattern starts after this pattern's longest line.
        patternStart += pattern.mSteps;
    }
    // Echo comes after all notes, and Normalize comes last, so the peak also counts the echo.
    ApplyEcho(buffer, mEchoDelay, mEchoFeedback, loop);
    Normalize(buffer, mPeak);
}

} // namespace Synth
