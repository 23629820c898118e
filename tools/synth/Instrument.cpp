/*
 * Turns instrument settings into sound. SetParameter fills an Instrument from name and value text.
 * RenderNote synthesizes one note with an Oscillator per voice, adds a one-pole low-pass,
 * envelope, pitch glide, vibrato and pan, and mixes the note into a StereoBuffer, optionally
 * wrapping past either end for loops. ApplyEcho and Normalize then work on the whole buffer, and
 * NoteFrequency turns note names into hertz. Sine lookups share one table, built on first use.
 */
#include "tools/synth/Instrument.h"

#include "framework/files/StringFunctions.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace Synth {

namespace {

constexpr double kPi = 3.14159265358979323846;

// One cycle of a sine in a table, read with linear interpolation: additive waves call it
// a dozen times a sample.
class SineTable {
public:
    // The table holds kSize + 1 entries, the last repeating the start of the cycle, so
    // interpolating at index kSize - 1 can read index + 1 without wrapping.
    SineTable()
    {
        for (size_t i = 0; i < mValues.size(); ++i)
            mValues[i] = std::sin(2 * kPi * double(i) / double(kSize));
    }
    // phase in cycles, any value
    double operator()(double phase) const
    {
        // Only the fractional part of phase is used, so negative or large phases work: phase 2.25
        // reads the same entry as 0.25, at position kSize / 4.
        double position = (phase - std::floor(phase)) * kSize;
        size_t index = size_t(position);
        double fraction = position - double(index);
        return mValues[index] + (mValues[index + 1] - mValues[index]) * fraction;
    }

private:
    static constexpr size_t kSize = 4096;
    std::array<double, kSize + 1> mValues{};
};

const SineTable& Sine()
{
    static const SineTable table;
    return table;
}

// Smooths the jump of a saw or square wave over the samples next to it (polynomial
// band-limited step), so the waves do not alias into a harsh buzz.
double PolyBlep(double p, double dt)
{
    // p is the phase in cycles and dt the phase step per sample. Just after the jump (p < dt) the
    // correction rises from -1 to 0; just before it (p > 1 - dt) it rises from 0 to 1. Subtracting
    // it from the naive saw rounds the step off within one sample on each side.
    if (dt <= 0)
        return 0;
    if (p < dt) {
        p /= dt;
        return p + p - p * p - 1;
    }
    if (p > 1 - dt) {
        p = (p - 1) / dt;
        return p * p + p + p + 1;
    }
    return 0;
}

// The waveform at a phase (cycles), one sample after another: partials that die away keep
// their level from sample to sample instead of computing an exponential each time.
class Oscillator {
public:
    // A seed of 0 is replaced by 1. Each partial's level is multiplied by mFade every sample, so
    // after one second it is exp(-fade): about 0.30 for the first bell partial, and exp(-2.5(k+1))
    // for pluck partial k. Bell partials past the fifth are never read.
    Oscillator(Wave wave, uint32_t seed) : mWave(wave), mNoise(seed == 0 ? 1 : seed)
    {
        static const double bellFades[] = {1.2, 2.0, 3.5, 6.0, 9.0};
        for (size_t k = 0; k < kPartials; ++k) {
            mLevel[k] = 1.0;
            double fade = wave == Wave::Bell ? (k < 5 ? bellFades[k] : 0.0) : 2.5 * double(k + 1);
            mFade[k] = std::exp(-fade / kSampleRate);
        }
    }

    double Next(double phase, double frequency)
    {
        const SineTable& sine = Sine();
        // Partials above this number would pass the Nyquist frequency.
        int limit = std::max(1, int(kSampleRate / 2.0 / std::max(frequency, 1.0)));
        double sum = 0;
        switch (mWave) {
        case Wave::Sine:
            return sine(phase);
        case Wave::Triangle: {
            double p = phase - std::floor(phase);
            return p < 0.5 ? 4 * p - 1 : 3 - 4 * p;
        }
        case Wave::Square: {
            double p = phase - std::floor(phase);
            double dt = frequency / kSampleRate;
            // half is the phase moved by half a cycle, so the second PolyBlep smooths the falling
            // edge at p = 0.5 the way the first smooths the rising edge at 0.
            double half = p + 0.5 - std::floor(p + 0.5);
            return ((p < 0.5 ? 1.0 : -1.0) + PolyBlep(p, dt) - PolyBlep(half, dt)) * 0.6;
        }
        case Wave::Saw: {
            double p = phase - std::floor(phase);
            return (2 * p - 1 - PolyBlep(p, frequency / kSampleRate)) * 0.6;
        }
        case Wave::Noise:
            // A 32-bit linear congruential step. The top 24 bits, divided by 2^23 and shifted down
            // by 1, give a value in [-1, 1).
            mNoise = mNoise * 1664525u + 1013904223u;
            return double(mNoise >> 8) / double(1u << 23) - 1.0;
        case Wave::Bell: {
            static const double ratios[] = {1.0, 2.0, 2.76, 5.4, 8.93};
            static const double levels[] = {1.0, 0.35, 0.45, 0.2, 0.1};
            for (size_t k = 0; k < 5; ++k) {
                // Partials at or above the Nyquist limit are skipped but still fade, so their
                // levels stay in step with time.
                if (ratios[k] < limit)
                    sum += sine(phase * ratios[k]) * levels[k] * mLevel[k];
                mLevel[k] *= mFade[k];
            }
            return sum * 0.6;
        }
        case Wave::Organ:
            return (sine(phase) + 0.5 * sine(phase * 2) + 0.25 * sine(phase * 3)) * 0.57;
        case Wave::Pluck:
            // Harmonic k sounds at level 1/k, as in a saw, each with its own fade so higher
            // harmonics die sooner. There are at most 12, and fewer when limit is lower.
            for (int k = 1; k <= std::min(limit, 12); ++k) {
                sum += sine(phase * k) / k * mLevel[k - 1];
                mLevel[k - 1] *= mFade[k - 1];
            }
            return sum * 0.6;
        }
        return 0;
    }

private:
    static constexpr size_t kPartials = 12;
    Wave mWave;
    uint32_t mNoise;
    std::array<double, kPartials> mLevel{};
    std::array<double, kPartials> mFade{};
};

bool ParseWave(const std::string& text, Wave& wave)
{
    static const std::pair<const char*, Wave> names[] = {
        {"sine", Wave::Sine},   {"triangle", Wave::Triangle}, {"square", Wave::Square}, {"saw", Wave::Saw},
        {"noise", Wave::Noise}, {"bell", Wave::Bell},         {"organ", Wave::Organ},   {"pluck", Wave::Pluck},
    };
    for (const auto& [name, value] : names)
        if (text == name) {
            wave = value;
            return true;
        }
    return false;
}

} // namespace

// Level at t seconds for a note held for held seconds. Before release there is a linear attack to
// 1 (a zero attack starts at 1), then a linear decay to sustain. After release, the level reached
// at held is scaled by the square of a linear ramp: with release 0.4 s, 0.2 s after release gives
// a quarter of that level. A zero release cuts the sound at once.
double Envelope::Level(double t, double held) const
{
    auto before = [this](double time) {
        if (time < mAttack)
            return mAttack > 0 ? time / mAttack : 1.0;
        time -= mAttack;
        if (time < mDecay)
            return 1.0 - (1.0 - mSustain) * time / mDecay;
        return mSustain;
    };
    if (t < 0)
        return 0;
    if (t < held)
        return before(t);
    if (mRelease <= 0)
        return 0;
    double fade = 1.0 - (t - held) / mRelease;
    return fade <= 0 ? 0 : before(held) * fade * fade;
}

// wave must name a known waveform. seed is read as an int and stored as uint32_t, so -1 becomes
// 4294967295. The other names take finite doubles, and of these only pan and detune may be
// negative. An unknown name fails with a message.
bool Instrument::SetParameter(const std::string& name, const std::string& value, std::string& error)
{
    if (name == "wave") {
        if (!ParseWave(value, mWave)) {
            error = "unknown wave '" + value + "'";
            return false;
        }
        return true;
    }
    if (name == "seed") {
        int seed = 0;
        if (!Zorva::StringToInt(value, seed)) {
            error = "seed is not a number: '" + value + "'";
            return false;
        }
        mSeed = uint32_t(seed);
        return true;
    }
    std::pair<const char*, double*> numbers[] = {
        {"attack", &mEnvelope.mAttack},  {"decay", &mEnvelope.mDecay},   {"sustain", &mEnvelope.mSustain},
        {"release", &mEnvelope.mRelease}, {"volume", &mVolume},           {"pan", &mPan},
        {"detune", &mDetune},             {"vibrato_rate", &mVibratoRate}, {"vibrato_depth", &mVibratoDepth},
        {"lowpass", &mLowpass},           {"pitch_end", &mPitchEnd},
    };
    for (auto& [key, target] : numbers) {
        if (name != key)
            continue;
        if (!Zorva::StringToDouble(value, *target) || !std::isfinite(*target)) {
            error = name + " is not a number: '" + value + "'";
            return false;
        }
        if (*target < 0 && name != "pan" && name != "detune") {
            error = name + " may not be negative";
            return false;
        }
        return true;
    }
    error = "unknown parameter '" + name + "'";
    return false;
}

// Adds total = ceil(length * kSampleRate) samples into buffer from frame start on. With wrap, each
// position is taken modulo frames, so frame -3 of a 100-frame buffer lands at 97; without wrap,
// samples outside the buffer are dropped. An empty buffer or a held of 0 or less renders nothing.
void RenderNote(const Instrument& instrument, double frequency, double held, double velocity, int64_t start,
                StereoBuffer& buffer, bool wrap)
{
    const int64_t frames = int64_t(buffer.Frames());
    if (frames == 0 || held <= 0)
        return;
    const double length = instrument.mEnvelope.Length(held);
    const int64_t total = int64_t(std::ceil(length * kSampleRate));
    // Equal-power pan: pan -1 to 1 maps to an angle from 0 to π/2. At pan 0 both gains are
    // cos(π/4)·√2 = 1; at pan -1 the left gain is √2 and the right 0. Values beyond ±1 are
    // clamped.
    double angle = (std::clamp(instrument.mPan, -1.0, 1.0) + 1) * kPi / 4;
    const double gainLeft = std::cos(angle) * std::sqrt(2.0) * instrument.mVolume * velocity;
    const double gainRight = std::sin(angle) * std::sqrt(2.0) * instrument.mVolume * velocity;
    // Coefficient of a one-pole low-pass at mLowpass hertz. A cutoff of 0 gives 1, which passes
    // the signal unchanged.
    const double filter = instrument.mLowpass > 0 ? 1 - std::exp(-2 * kPi * instrument.mLowpass / kSampleRate) : 1;
    const bool doubled = instrument.mDetune != 0;
    // Detune is in cents: 1200 doubles the second voice's frequency, and 0 turns the second voice
    // off.
    const double detune = std::pow(2.0, instrument.mDetune / 1200);

    Oscillator first(instrument.mWave, instrument.mSeed);
    Oscillator second(instrument.mWave, instrument.mSeed * 7919u + 13u);
    double phase = 0;
    double phase2 = 0.25; // the second voice starts elsewhere in its cycle, so the two do not cancel
    double filtered = 0;
    double sweep = frequency;
    // A per-sample ratio whose total-th power is mPitchEnd, so the pitch glides geometrically from
    // frequency to frequency · mPitchEnd over the note. 0 means no glide.
    const double sweepStep = instrument.mPitchEnd > 0 ? std::pow(instrument.mPitchEnd, 1.0 / double(total)) : 1.0;
    for (int64_t i = 0; i < total; ++i) {
        double t = double(i) / kSampleRate;
        double f = sweep;
        sweep *= sweepStep;
        if (instrument.mVibratoDepth > 0)
            f *= std::pow(2.0, instrument.mVibratoDepth * Sine()(instrument.mVibratoRate * t) / 1200);
        double value = first.Next(phase, f);
        if (doubled)
            value = (value + second.Next(phase2, f * detune)) * 0.5;
        phase += f / kSampleRate;
        phase2 += f * detune / kSampleRate;
        filtered += (value - filtered) * filter;
        double level = instrument.mEnvelope.Level(t, held) * filtered;
        int64_t at = start + i;
        if (wrap)
            at = ((at % frames) + frames) % frames;
        else if (at < 0 || at >= frames)
            continue;
        buffer.mLeft[size_t(at)] += float(level * gainLeft);
        buffer.mRight[size_t(at)] += float(level * gainRight);
    }
}

// Each sample gets feedback times the already-echoed sample delay frames earlier, so echoes repeat
// and decay. A delay that rounds to 0 frames, or feedback outside (0, 1), leaves the buffer
// unchanged. Without wrap, echoes start after the delay and are cut at the end.
void ApplyEcho(StereoBuffer& buffer, double delaySeconds, double feedback, bool wrap)
{
    const size_t frames = buffer.Frames();
    const size_t delay = size_t(std::llround(delaySeconds * kSampleRate));
    if (frames == 0 || delay == 0 || feedback <= 0 || feedback >= 1)
        return;
    for (std::vector<float>* channel : {&buffer.mLeft, &buffer.mRight}) {
        const std::vector<float> dry = *channel;
        std::vector<float>& wet = *channel;
        if (!wrap) {
            for (size_t n = delay; n < frames; ++n)
                wet[n] = dry[n] + float(feedback) * wet[n - delay];
            continue;
        }
        // Runs round the loop until the echoes from earlier rounds have died away.
        double rounds = std::ceil(std::log(1e-4) / std::log(feedback) * double(delay) / double(frames)) + 1;
        for (int round = 0; round < int(rounds) + 1; ++round)
            for (size_t n = 0; n < frames; ++n)
                wet[n] = dry[n] + float(feedback) * wet[(n + frames * (delay / frames + 1) - delay) % frames];
    }
}

// Scales both channels by one factor so that the loudest absolute sample equals peak. A silent
// buffer is left unchanged.
void Normalize(StereoBuffer& buffer, double peak)
{
    float loudest = 0;
    for (const std::vector<float>* channel : {&buffer.mLeft, &buffer.mRight})
        for (float value : *channel)
            loudest = std::max(loudest, std::fabs(value));
    if (loudest <= 0)
        return;
    float scale = float(peak / loudest);
    for (std::vector<float>* channel : {&buffer.mLeft, &buffer.mRight})
        for (float& value : *channel)
            value *= scale;
}

bool NoteFrequency(const std::string& name, double& frequency)
{
    static const int semitones[] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G from C
    if (name.size() < 2 || name.size() > 3 || name[0] < 'A' || name[0] > 'G')
        return false;
    int semitone = semitones[name[0] - 'A'];
    size_t at = 1;
    if (name[at] == '#') {
        ++semitone;
        ++at;
    } else if (name[at] == 'b') {
        --semitone;
        ++at;
    }
    if (at + 1 != name.size() || name[at] < '0' || name[at] > '8')
        return false;
    int octave = name[at] - '0';
    int fromA4 = semitone - 9 + (octave - 4) * 12;
    frequency = 440.0 * std::pow(2.0, fromA4 / 12.0);
    return true;
}

} // namespace Synth
