#pragma once

#include "platform/audio/SampleBuffer.h"

#include <cstdint>
#include <memory>

namespace Platform {

class AudioDevice;

// One playing copy of a sample buffer on an output device: its own position, volume, pan
// and frequency, sharing the sample data with every other voice of the same buffer.
// Main thread only.
class AudioVoice {
public:
    // Null when the device has no free voice.
    static std::unique_ptr<AudioVoice> Create(std::shared_ptr<AudioDevice> device,
                                              std::shared_ptr<const SampleBuffer> sample);
    ~AudioVoice();
    AudioVoice(const AudioVoice&) = delete;
    AudioVoice& operator=(const AudioVoice&) = delete;

    // Plays from the current position.
    void Play(bool looping);
    // Stops where it is; the position stays.
    void Stop();
    void SetPosition(uint64_t frame);
    // False once a voice that does not loop has played to its end.
    bool IsPlaying() const;

    // Hundredths of a decibel, clamped to -10000..0.
    void SetVolume(int32_t volume);
    int32_t GetVolume() const { return mVolume; }
    // Hundredths of a decibel, clamped to -10000..10000.
    void SetPan(int32_t pan);
    int32_t GetPan() const { return mPan; }
    // Hertz, clamped to 100..100000; starts at the sample's own rate.
    void SetFrequency(uint32_t frequency);
    uint32_t GetFrequency() const { return mFrequency; }

    const std::shared_ptr<const SampleBuffer>& Sample() const { return mSample; }

    AudioVoice(std::shared_ptr<AudioDevice> device, std::shared_ptr<const SampleBuffer> sample, int slot);

private:
    void ApplyGains();

    std::shared_ptr<AudioDevice> mDevice;
    std::shared_ptr<const SampleBuffer> mSample;
    int mSlot;
    int32_t mVolume = 0;
    int32_t mPan = 0;
    uint32_t mFrequency;
};

} // namespace Platform
