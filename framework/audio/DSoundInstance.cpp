/*
 * Plays one copy of a sound on its own voice and combines three volume factors (the manager's
 * master volume, the instance volume and the sound's base volume) and two pans before passing them
 * to the voice. Play records the auto-release wish, and IsReleased later turns a finished
 * auto-release instance into a released one, which the manager reclaims. An instance without a
 * voice keeps its settings and plays nothing.
 */
#include "framework/audio/DSoundInstance.h"

#include "framework/audio/DSoundManager.h"

#include "platform/audio/AudioLevels.h"

#include <algorithm>
#include <cmath>

namespace Zorva {

DSoundInstance::DSoundInstance(DSoundManager* manager, std::shared_ptr<const Platform::SampleBuffer> source,
                               std::unique_ptr<Platform::AudioVoice> voice)
    : mManager(manager), mSource(std::move(source)), mVoice(std::move(voice))
{
    if (mVoice) {
        // The voice's initial frequency is the reference AdjustPitch scales from.
        mDefaultFrequency = mVoice->GetFrequency();
        ApplyVolume();
    }
}

DSoundInstance::~DSoundInstance() = default;

int32_t DSoundInstance::VolumeToHundredthsDb(double volume)
{
    if (!(volume > 0.0))
        return Platform::kVolumeSilent;
    // Example: volume 1 gives (log10 10 - 1) x 5333 = 0, full volume; 0.5 gives (0.740 - 1) x 5333
    // = -1384.
    double value = (std::log10(9.0 * volume + 1.0) - 1.0) * 5333.0;
    // Above 1 the value is positive, and the device clamps it to full volume.
    int32_t result = int32_t(std::min(value, 1e6));
    return result < -5332 ? Platform::kVolumeSilent : result;
}

void DSoundInstance::ApplyVolume()
{
    if (!mVoice)
        return;
    mVoice->SetVolume(VolumeToHundredthsDb(mManager->GetMasterVolume() * mVolume * mBaseVolume));
}

void DSoundInstance::Release()
{
    Stop();
    mReleased = true;
}

void DSoundInstance::SetBaseVolume(double volume)
{
    mBaseVolume = volume;
    ApplyVolume();
}

void DSoundInstance::SetBasePan(int pan)
{
    mBasePan = pan;
    // The voice gets the sum of instance and base pan, clamped to the device's pan range.
    if (mVoice)
        mVoice->SetPan(int32_t(std::clamp<int64_t>(int64_t(mPan) + mBasePan, Platform::kPanLeft, Platform::kPanRight)));
}

void DSoundInstance::SetVolume(double volume)
{
    mVolume = volume;
    ApplyVolume();
}

void DSoundInstance::SetPan(int pan)
{
    mPan = pan;
    // Reapplies the sum with the new instance pan, through the same clamping path.
    SetBasePan(mBasePan);
}

void DSoundInstance::AdjustPitch(double semitones)
{
    if (!mVoice)
        return;
    // Each semitone multiplies the rate by the twelfth root of 2, e.g. 22050 Hz raised by 12
    // semitones becomes 44100 Hz.
    double frequency = double(mDefaultFrequency) * std::pow(1.0594630943592953, semitones);
    // Written as a negated comparison so a NaN result also falls to the minimum.
    if (!(frequency >= Platform::kMinFrequency))
        frequency = Platform::kMinFrequency;
    if (frequency > Platform::kMaxFrequency)
        frequency = Platform::kMaxFrequency;
    mVoice->SetFrequency(uint32_t(frequency));
}

bool DSoundInstance::Play(bool looping, bool autoRelease)
{
    Stop();
    // Marked as played even without a voice, so a voiceless auto-release instance is seen as
    // finished and released.
    mHasPlayed = true;
    mAutoRelease = autoRelease;
    if (!mVoice)
        return false;
    mVoice->Play(looping);
    return true;
}

void DSoundInstance::Stop()
{
    if (!mVoice)
        return;
    StopKeepingAutoRelease();
    mAutoRelease = false;
}

void DSoundInstance::StopKeepingAutoRelease()
{
    if (!mVoice)
        return;
    mVoice->Stop();
    mVoice->SetPosition(0);
}

bool DSoundInstance::IsPlaying()
{
    if (!mHasPlayed)
        return false;
    return mVoice && mVoice->IsPlaying();
}

bool DSoundInstance::IsReleased()
{
    // Release stops the voice and clears auto-release, so this runs at most once.
    if (!mReleased && mAutoRelease && mHasPlayed && !IsPlaying())
        Release();
    return mReleased;
}

double DSoundInstance::GetVolume() { return mVolume; }

} // namespace Zorva
