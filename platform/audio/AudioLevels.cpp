/*
 * Turns hundredths-of-a-decibel volumes and pans into linear gains and computes 32.32 resampling
 * steps. It also holds the process master volume in an atomic.
 */
#include "platform/audio/AudioLevels.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace Platform {

namespace {
std::atomic<uint32_t> gOutputVolumeUnits{65535};
} // namespace

float GainFromHundredthsDb(int32_t value)
{
    value = std::clamp(value, kVolumeSilent, kVolumeFull);
    if (value == kVolumeSilent)
        return 0.0f;
    // For example, -2000 gives 10^-1 = 0.1, and -600 gives about 0.5.
    return float(std::pow(10.0, double(value) / 2000.0));
}

void PanGains(int32_t pan, float& left, float& right)
{
    pan = std::clamp(pan, kPanLeft, kPanRight);
    left = pan > 0 ? GainFromHundredthsDb(-pan) : 1.0f;
    right = pan < 0 ? GainFromHundredthsDb(pan) : 1.0f;
}

uint64_t ResampleStep(uint32_t sourceRate)
{
    // For example, 22050 Hz gives 2^31, which is half a source frame per output frame.
    return (uint64_t(sourceRate) << 32) / kOutputSampleRate;
}

double GetOutputVolume()
{
    return double(gOutputVolumeUnits.load()) / 65535.0;
}

void SetOutputVolume(double volume)
{
    volume = std::clamp(volume, 0.0, 1.0);
    // 1.0 stores 65535 and 0.5 stores 32767.
    gOutputVolumeUnits.store(uint32_t(volume * 65535.0));
}

} // namespace Platform
