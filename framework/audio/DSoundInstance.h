#pragma once

#include "framework/audio/SoundInstance.h"

#include "platform/audio/AudioVoice.h"
#include "platform/audio/SampleBuffer.h"

#include <cstdint>
#include <memory>

namespace Zorva {

class DSoundManager;

// One playing copy of a loaded sound: a voice of the output device that shares the
// sound's sample buffer. Without a sound device it has no voice and plays nothing.
class DSoundInstance : public SoundInstance {
public:
    // The voice may be null (no device); then source is null too.
    DSoundInstance(DSoundManager* manager, std::shared_ptr<const Platform::SampleBuffer> source,
                   std::unique_ptr<Platform::AudioVoice> voice);
    ~DSoundInstance() override;

    void Release() override;
    void SetBaseVolume(double volume) override;
    void SetBasePan(int pan) override;
    // Frequency = the sound's own rate x 2^(semitones / 12), clamped to 100..100000 Hz,
    // set from the sound's rate each time (not added to the previous setting).
    void AdjustPitch(double semitones) override;
    void SetVolume(double volume) override;
    void SetPan(int pan) override;
    bool Play(bool looping, bool autoRelease) override;
    void Stop() override;
    bool IsPlaying() override;
    // A finished auto-release instance releases itself here.
    bool IsReleased() override;
    double GetVolume() override;

    // The device volume in hundredths of a decibel for a volume factor:
    // (log10(9v + 1) - 1) x 5333 truncated toward zero, and -10000 (silence) when that
    // is below -5332, as for 0 and volumes too small to tell from it.
    static int32_t VolumeToHundredthsDb(double volume);

    // Stops and rewinds like Stop, but an auto-release instance stays one, so the manager
    // reclaims it later.
    void StopKeepingAutoRelease();
    // Re-applies master x volume x base volume to the voice.
    void ApplyVolume();
    // The voice, null without a device (for inspection).
    const Platform::AudioVoice* GetVoice() const { return mVoice.get(); }

private:
    DSoundManager* mManager;
    std::shared_ptr<const Platform::SampleBuffer> mSource;
    std::unique_ptr<Platform::AudioVoice> mVoice;
    bool mAutoRelease = false;
    bool mHasPlayed = false;
    bool mReleased = false;
    int mBasePan = 0;
    int mPan = 0;
    double mBaseVolume = 1.0;
    double mVolume = 1.0;
    uint32_t mDefaultFrequency = 44100;
};

} // namespace Zorva
