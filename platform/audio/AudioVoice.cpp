/*
 * Wraps one mixer voice slot. Create reserves a slot for the sample, and the object keeps the
 * device alive so its destructor can free the slot. Volume and pan are kept here and combined into
 * the two gains the mixer applies. Frequency becomes a resampling step.
 */
#include "platform/audio/AudioVoice.h"

#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioLevels.h"

#include <algorithm>

namespace Platform {

std::unique_ptr<AudioVoice> AudioVoice::Create(std::shared_ptr<AudioDevice> device,
                                               std::shared_ptr<const SampleBuffer> sample)
{
    if (!device || !sample)
        return nullptr;
    int slot = device->Mixer().AcquireVoice(sample);
    if (slot < 0)
        return nullptr;
    return std::make_unique<AudioVoice>(std::move(device), std::move(sample), slot);
}

AudioVoice::AudioVoice(std::shared_ptr<AudioDevice> device, std::shared_ptr<const SampleBuffer> sample,
                       int slot)
    : mDevice(std::move(device)), mSample(std::move(sample)), mSlot(slot),
      mFrequency(mSample->Format().sampleRate)
{
}

AudioVoice::~AudioVoice()
{
    // The device is still held through mDevice, so its mixer exists here.
    mDevice->Mixer().ReleaseVoice(mSlot);
}

void AudioVoice::Play(bool looping) { mDevice->Mixer().StartVoice(mSlot, looping); }

void AudioVoice::Stop() { mDevice->Mixer().StopVoice(mSlot); }

void AudioVoice::SetPosition(uint64_t frame) { mDevice->Mixer().SetVoicePosition(mSlot, frame); }

bool AudioVoice::IsPlaying() const { return mDevice->Mixer().IsVoicePlaying(mSlot); }

void AudioVoice::SetVolume(int32_t volume)
{
    // The clamped value is what GetVolume later returns.
    mVolume = std::clamp(volume, kVolumeSilent, kVolumeFull);
    ApplyGains();
}

void AudioVoice::SetPan(int32_t pan)
{
    mPan = std::clamp(pan, kPanLeft, kPanRight);
    ApplyGains();
}

void AudioVoice::SetFrequency(uint32_t frequency)
{
    mFrequency = std::clamp(frequency, kMinFrequency, kMaxFrequency);
    // 44100 Hz gives exactly 2^32, one source frame per output frame.
    mDevice->Mixer().SetVoiceStep(mSlot, ResampleStep(mFrequency));
}

void AudioVoice::ApplyGains()
{
    // Volume -600 with pan 2000 gives gain about 0.5, left 0.1 and right 1, so the mixer gets left
    // 0.05 and right 0.5.
    float gain = GainFromHundredthsDb(mVolume);
    float left = 0.0f;
    float right = 0.0f;
    PanGains(mPan, left, right);
    mDevice->Mixer().SetVoiceGains(mSlot, gain * left, gain * right);
}

} // namespace Platform
