#pragma once

#include <cstdint>

namespace Platform {

// The one output format of the program: 44100 Hz, 16-bit, stereo.
constexpr uint32_t kOutputSampleRate = 44100;
constexpr int kOutputChannels = 2;

// Voice volumes and pans are hundredths of a decibel, as the sound manager computes them.
constexpr int32_t kVolumeSilent = -10000; // silence
constexpr int32_t kVolumeFull = 0;
constexpr int32_t kPanLeft = -10000;      // right side silent
constexpr int32_t kPanRight = 10000;      // left side silent

// Frequencies a voice can be set to, in hertz; also the sample rates the mixer accepts.
constexpr uint32_t kMinFrequency = 100;
constexpr uint32_t kMaxFrequency = 100000;

// Linear gain of a volume in hundredths of a decibel: 10^(value / 2000). The value is
// clamped to -10000..0, and -10000 gives exactly 0.
float GainFromHundredthsDb(int32_t value);

// Gains of the two sides for a pan: the side away from the pan is attenuated by the pan's
// size in hundredths of a decibel, the other side stays at 1. The value is clamped to
// -10000..10000; at either end the far side is silent.
void PanGains(int32_t pan, float& left, float& right);

// Resampling step of a voice or stream as a 32.32 fixed-point count of source frames per
// output frame.
uint64_t ResampleStep(uint32_t sourceRate);

// The program's output master volume (the old wave-out volume): a gain 0 to 1 applied to
// everything the process plays, never the system mixer. Kept in 16-bit units as the
// system mixer would: reading gives value / 65535, setting stores volume x 65535 truncated.
double GetOutputVolume();
void SetOutputVolume(double volume);

} // namespace Platform
