#pragma once

#include "platform/audio/SampleBuffer.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace Platform {

// Something the mixer plays besides voices: a music stream.
class MixerSource {
public:
    virtual ~MixerSource() = default;
    // Adds frames of 44100 Hz stereo output to acc (interleaved left/right). Runs on the
    // audio thread with the mixer lock held: must neither block nor allocate.
    virtual void MixInto(float* acc, size_t frames) = 0;
    // Tops up decoded data ahead of playback. Runs off the audio thread, without the mixer
    // lock; takes it only to hand data over.
    virtual void Feed() = 0;
};

// The mixing engine behind an output device: a fixed table of voices (each plays one
// sample buffer with its own gains and resampling step) and a list of sources, mixed into
// 44100 Hz stereo 16-bit output with saturation and the output master volume.
//
// Threads: Render runs on the audio thread and holds the mixer lock for one buffer; the
// main thread changes voices and sources under the same lock, briefly. Nothing is
// allocated or freed under the lock on the audio thread.
class AudioMixer {
public:
    static constexpr int kDefaultMaxVoices = 128;

    explicit AudioMixer(int maxVoices = kDefaultMaxVoices);
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    // Mixes frames of output into out (2 x frames values).
    void Render(int16_t* out, size_t frames);
    // Tops up every source's decoded data; called by the device's feeder (never the
    // audio callback). False when there is no source to feed.
    bool FeedSources();
    // Called (outside the mixer's locks) each time a source is added or asks to be fed
    // soon (WantFeed): a feeder resting, with nothing to feed or between its rounds, wakes.
    void SetFeedWantedHook(std::function<void()> hook);
    // A source holds little decoded data (playback started or jumped): the feeder should
    // top it up now rather than at its next round. Never called with a source's own lock
    // held that Feed takes.
    void WantFeed();

    // Voices, addressed by slot. AcquireVoice answers -1 when every slot is taken. A new
    // voice is stopped at frame 0, gains 1, step of the sample's own rate.
    int AcquireVoice(std::shared_ptr<const SampleBuffer> sample);
    void ReleaseVoice(int voice);
    void SetVoiceGains(int voice, float left, float right);
    void SetVoiceStep(int voice, uint64_t step);
    void StartVoice(int voice, bool looping);
    void StopVoice(int voice);
    void SetVoicePosition(int voice, uint64_t frame);
    bool IsVoicePlaying(int voice);
    int ActiveVoiceCount();

    void AddSource(MixerSource* source);
    void RemoveSource(MixerSource* source);
    // The lock that guards what MixInto reads.
    std::mutex& Lock() { return mLock; }

private:
    struct Voice {
        std::shared_ptr<const SampleBuffer> sample; // null: the slot is free
        uint64_t position = 0;                      // 32.32 fixed-point frame
        uint64_t step = 0;                          // 32.32 frames per output frame
        float gainLeft = 1.0f;
        float gainRight = 1.0f;
        bool playing = false;
        bool looping = false;
    };

    void MixVoice(Voice& voice, float* acc, size_t frames);

    static constexpr size_t kChunkFrames = 1024;

    std::mutex mLock;
    std::vector<Voice> mVoices;
    std::vector<MixerSource*> mSources;
    std::vector<float> mAccumulator; // kChunkFrames stereo frames

    // Held by FeedSources for its whole round and by RemoveSource, so a source is never
    // removed while it is being fed. Taken before mLock, never after it.
    std::mutex mSourcesLock;
    std::function<void()> mFeedWanted; // guarded by mSourcesLock
};

// Linear interpolation between two samples at a 32-bit fraction.
inline float InterpolateSample(int32_t a, int32_t b, uint32_t fraction)
{
    return float(a) + float(b - a) * (float(fraction) * (1.0f / 4294967296.0f));
}

} // namespace Platform
