#pragma once

#include "platform/audio/AudioDevice.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Platform {

// An output device for tests: nothing plays until Render is called, which feeds the music
// streams and mixes exactly as the real callback does, and records the output.
class FakeAudioDevice : public AudioDevice {
public:
    explicit FakeAudioDevice(int maxVoices = AudioMixer::kDefaultMaxVoices) : AudioDevice(maxVoices) {}

    // Mixes frames of output (in blocks of at most 1024 frames, as the real device asks)
    // and appends them to the recording.
    void Render(size_t frames);

    // Every rendered frame so far: interleaved left/right 16-bit samples.
    const std::vector<int16_t>& Recording() const { return mRecording; }
    void ClearRecording() { mRecording.clear(); }

private:
    std::vector<int16_t> mRecording;
};

} // namespace Platform
