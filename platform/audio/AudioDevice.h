#pragma once

#include "platform/audio/AudioMixer.h"

#include <memory>

namespace Platform {

// The one sound output of the process (44100 Hz, 16-bit stereo) and the mixer that fills
// it. The sound manager and the music back end share it through AcquireAudioDevice.
class AudioDevice {
public:
    explicit AudioDevice(int maxVoices = AudioMixer::kDefaultMaxVoices) : mMixer(maxVoices) {}
    virtual ~AudioDevice() = default;
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    AudioMixer& Mixer() { return mMixer; }

private:
    AudioMixer mMixer;
};

// The shared output device, opened on first use and closed when the last holder lets go;
// null when no output can be opened (the callers then play nothing).
std::shared_ptr<AudioDevice> AcquireAudioDevice();

// For tests: the device AcquireAudioDevice hands out instead of opening a real one (for
// example a FakeAudioDevice); null goes back to real devices. Returns the previous one.
std::shared_ptr<AudioDevice> SetAudioDeviceOverride(std::shared_ptr<AudioDevice> device);

} // namespace Platform
