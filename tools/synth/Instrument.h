#pragma once

// The sound of one voice of the synthesiser: a waveform, an envelope, a gentle low-pass
// filter and a place in the stereo field. Notes of an instrument are rendered one by one
// and mixed into a stereo buffer; every voice ends at silence, so nothing clicks.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Synth {

constexpr int kSampleRate = 44100;

enum class Wave {
    Sine,
    Triangle,
    Square,   // band-limited at its edges, so it does not alias into a buzz
    Saw,      // band-limited the same way
    Noise,    // white noise from a fixed seed, so builds are repeatable
    Bell,     // sine partials at inharmonic ratios that die away faster the higher they are
    Organ,    // sine, octave and twelfth
    Pluck,    // bright saw whose upper partials fade quickly, like a plucked string
};

// Attack, decay and release in seconds; sustain a level from 0 to 1.
struct Envelope {
    double mAttack = 0.005;
    double mDecay = 0.1;
    double mSustain = 0.7;
    double mRelease = 0.1;

    // The level at time t (seconds) after the note began, for a note held for `held` seconds.
    double Level(double t, double held) const;
    // How long the note sounds in all: held time plus release.
    double Length(double held) const { return held + mRelease; }
};

struct Instrument {
    Wave mWave = Wave::Sine;
    Envelope mEnvelope;
    double mVolume = 0.5;        // peak amplitude, full scale 1
    double mPan = 0;             // -1 left .. 1 right
    double mDetune = 0;          // cents; a second voice this far apart thickens the sound
    double mVibratoRate = 0;     // Hz
    double mVibratoDepth = 0;    // cents
    double mLowpass = 0;         // cut-off in Hz; 0 leaves the sound as it is
    double mPitchEnd = 0;        // frequency factor reached at the end of the note (0: none)
    uint32_t mSeed = 1;          // noise seed

    // Reads "name=value" pairs (wave, attack, decay, sustain, release, volume, pan,
    // detune, vibrato_rate, vibrato_depth, lowpass, pitch_end, seed). False with a
    // message for an unknown name or a value that is not a number.
    bool SetParameter(const std::string& name, const std::string& value, std::string& error);
};

// Stereo float samples, full scale 1.
struct StereoBuffer {
    std::vector<float> mLeft;
    std::vector<float> mRight;

    void Resize(size_t frames)
    {
        mLeft.assign(frames, 0.0f);
        mRight.assign(frames, 0.0f);
    }
    size_t Frames() const { return mLeft.size(); }
};

// Mixes one note into the buffer from frame `start`. With `wrap` the samples that run past
// the end of the buffer continue at its beginning (for loops); without it they are dropped.
void RenderNote(const Instrument& instrument, double frequency, double held, double velocity, int64_t start,
                StereoBuffer& buffer, bool wrap);

// Circular echo of a looping buffer: delayed copies that fade by `feedback` each time, as
// they would sound when the loop repeats for ever. Without `wrap` the echo runs into the
// buffer's end and stops there.
void ApplyEcho(StereoBuffer& buffer, double delaySeconds, double feedback, bool wrap);

// Scales the buffer so that its loudest sample reaches `peak` (nothing for silence).
void Normalize(StereoBuffer& buffer, double peak);

// The frequency of a note name: "A4" is 440 Hz; sharps "#", flats "b"; octaves 0 to 8.
// False for anything else.
bool NoteFrequency(const std::string& name, double& frequency);

} // namespace Synth
