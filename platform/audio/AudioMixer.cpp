/*
 * Mixes a fixed table of sample voices and a list of streaming sources into interleaved 16-bit
 * stereo. Render works in chunks: it clears a float accumulator, adds each playing voice by linear
 * interpolation with its gains, and lets each source add its frames. It then applies the master
 * volume, rounds and saturates. Main-thread voice calls and Render share mLock. FeedSources runs
 * the sources' Feed under mSourcesLock only, and AddSource and RemoveSource take both locks in
 * that order.
 */
#include "platform/audio/AudioMixer.h"

#include "platform/audio/AudioLevels.h"

#include <algorithm>
#include <cmath>

namespace Platform {

// A negative voice count gives an empty table, so AcquireVoice always answers -1. The accumulator
// holds one chunk of stereo floats, so Render never allocates.
AudioMixer::AudioMixer(int maxVoices)
    : mVoices(size_t(std::max(maxVoices, 0))), mAccumulator(kChunkFrames * 2)
{
    // Room for several sources up front, so the first AddSource calls do not reallocate.
    mSources.reserve(16);
}

void AudioMixer::Render(int16_t* out, size_t frames)
{
    // The master volume is atomic, so it is read before taking the lock.
    const float master = float(GetOutputVolume());
    std::lock_guard<std::mutex> lock(mLock);
    while (frames > 0) {
        // A request of 2500 frames runs as chunks of 1024, 1024 and 452.
        size_t chunk = std::min(frames, kChunkFrames);
        float* acc = mAccumulator.data();
        std::fill(acc, acc + chunk * 2, 0.0f);
        for (Voice& voice : mVoices)
            if (voice.playing)
                MixVoice(voice, acc, chunk);
        for (MixerSource* source : mSources)
            source->MixInto(acc, chunk);
        for (size_t i = 0; i < chunk * 2; ++i) {
            // Saturate rather than wrap when voices add up beyond full scale.
            float value = std::floor(acc[i] * master + 0.5f);
            out[i] = int16_t(std::clamp(value, -32768.0f, 32767.0f));
        }
        out += chunk * 2;
        frames -= chunk;
    }
}

void AudioMixer::MixVoice(Voice& voice, float* acc, size_t frames)
{
    const SampleBuffer& sample = *voice.sample;
    const uint64_t count = sample.FrameCount();
    const bool stereo = sample.Format().channels == 2;
    for (size_t i = 0; i < frames; ++i) {
        // The high 32 bits of position are the source frame and the low 32 bits are the fraction
        // between it and the next frame.
        uint64_t index = voice.position >> 32;
        if (index >= count) {
            // A one-shot voice at its end stops and rewinds to frame 0, so the next StartVoice
            // plays it from the beginning.
            if (!voice.looping) {
                voice.playing = false;
                voice.position = 0;
                return;
            }
            // With 1000 frames, index 1003 becomes 3 and the fraction is kept, so a loop does not
            // jump in phase.
            index %= count;
            voice.position = (index << 32) | (voice.position & 0xFFFFFFFFu);
        }
        // The frame after the last is the first one when looping, else the last again.
        uint64_t next = index + 1 < count ? index + 1 : (voice.looping ? 0 : index);
        uint32_t fraction = uint32_t(voice.position);
        float left = InterpolateSample(sample.Sample(index, 0), sample.Sample(next, 0), fraction);
        float right = stereo ? InterpolateSample(sample.Sample(index, 1), sample.Sample(next, 1), fraction)
                             : left;
        acc[i * 2] += left * voice.gainLeft;
        acc[i * 2 + 1] += right * voice.gainRight;
        // With step 2^31, position advances half a frame per output frame, so each source frame is
        // used twice.
        voice.position += voice.step;
    }
}

bool AudioMixer::FeedSources()
{
    // Only mSourcesLock is held, so Feed can take mLock briefly to hand data over while Render
    // goes on.
    std::lock_guard<std::mutex> lock(mSourcesLock);
    for (MixerSource* source : mSources)
        source->Feed();
    return !mSources.empty();
}

void AudioMixer::SetFeedWantedHook(std::function<void()> hook)
{
    std::lock_guard<std::mutex> sourcesLock(mSourcesLock);
    mFeedWanted = std::move(hook);
}

void AudioMixer::WantFeed()
{
    // The hook is copied under the lock and called outside it, so it may take any lock, including
    // mSourcesLock.
    std::function<void()> wanted;
    {
        std::lock_guard<std::mutex> sourcesLock(mSourcesLock);
        wanted = mFeedWanted;
    }
    if (wanted)
        wanted();
}

int AudioMixer::AcquireVoice(std::shared_ptr<const SampleBuffer> sample)
{
    if (!sample)
        return -1;
    std::lock_guard<std::mutex> lock(mLock);
    for (size_t i = 0; i < mVoices.size(); ++i) {
        Voice& voice = mVoices[i];
        // A slot is free when it holds no sample, whether or not it is playing.
        if (voice.sample)
            continue;
        // Resetting clears position, gains and flags left by the slot's last user.
        voice = Voice();
        voice.step = ResampleStep(sample->Format().sampleRate);
        voice.sample = std::move(sample);
        return int(i);
    }
    return -1;
}

void AudioMixer::ReleaseVoice(int voice)
{
    std::shared_ptr<const SampleBuffer> released;
    {
        std::lock_guard<std::mutex> lock(mLock);
        if (voice < 0 || size_t(voice) >= mVoices.size())
            return;
        // Moving the buffer out means that, if this was its last reference, it is freed after
        // mLock is released.
        released = std::move(mVoices[voice].sample);
        mVoices[voice] = Voice();
    }
    // The last reference to a buffer is dropped here, outside the lock.
}

void AudioMixer::SetVoiceGains(int voice, float left, float right)
{
    std::lock_guard<std::mutex> lock(mLock);
    // The at() call throws std::out_of_range for a slot outside the table, and so does every other
    // voice setter.
    mVoices.at(voice).gainLeft = left;
    mVoices.at(voice).gainRight = right;
}

void AudioMixer::SetVoiceStep(int voice, uint64_t step)
{
    std::lock_guard<std::mutex> lock(mLock);
    mVoices.at(voice).step = step;
}

void AudioMixer::StartVoice(int voice, bool looping)
{
    std::lock_guard<std::mutex> lock(mLock);
    mVoices.at(voice).playing = true;
    mVoices.at(voice).looping = looping;
}

void AudioMixer::StopVoice(int voice)
{
    std::lock_guard<std::mutex> lock(mLock);
    mVoices.at(voice).playing = false;
}

void AudioMixer::SetVoicePosition(int voice, uint64_t frame)
{
    std::lock_guard<std::mutex> lock(mLock);
    // Moves to the start of the given frame and clears the fraction.
    mVoices.at(voice).position = frame << 32;
}

bool AudioMixer::IsVoicePlaying(int voice)
{
    std::lock_guard<std::mutex> lock(mLock);
    return mVoices.at(voice).playing;
}

int AudioMixer::ActiveVoiceCount()
{
    std::lock_guard<std::mutex> lock(mLock);
    // Counts slots that hold a sample, playing or not.
    return int(std::count_if(mVoices.begin(), mVoices.end(),
                             [](const Voice& voice) { return voice.sample != nullptr; }));
}

void AudioMixer::AddSource(MixerSource* source)
{
    {
        std::lock_guard<std::mutex> sourcesLock(mSourcesLock);
        std::lock_guard<std::mutex> lock(mLock);
        mSources.push_back(source);
    }
    // Called after both locks are released, so a resting feeder wakes at once for the new source.
    WantFeed();
}

void AudioMixer::RemoveSource(MixerSource* source)
{
    std::lock_guard<std::mutex> sourcesLock(mSourcesLock);
    std::lock_guard<std::mutex> lock(mLock);
    // Removes every entry for this source, so a source added twice is gone entirely.
    mSources.erase(std::remove(mSources.begin(), mSources.end(), source), mSources.end());
}

} // namespace Platform
