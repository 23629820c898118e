#include "platform/audio/MusicStream.h"

#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioLevels.h"
#include "platform/audio/PcmDecoder.h"

#include <algorithm>
#include <array>

namespace Platform {

namespace {
// Decoded frames kept ahead of playback: about 370 ms at 44100 Hz (the output device's
// feeder tops the ring up every 50 ms, and at once after a start or a jump).
constexpr size_t kRingFrames = 16384;
// Frames decoded per step, and decoded at once when playback starts or jumps.
constexpr size_t kDecodeFrames = 2048;
constexpr size_t kPrefillFrames = 4096;
} // namespace

// The stream's state shared with the mixer. The decoder is used under mDecoderMutex (main
// thread and feeder); everything the audio thread reads is guarded by the mixer lock.
//
// The feeder always decodes on past the end of the file into its beginning and marks
// where that happened; whether the stream loops is decided when playback reaches the
// mark, so looping can be switched at any time, whatever has been decoded ahead.
class MusicStream::Source : public MixerSource {
public:
    Source(AudioMixer& mixer, std::unique_ptr<PcmDecoder> decoder)
        : mMixer(mixer), mDecoder(std::move(decoder)), mChannels(mDecoder->Channels()),
          mStep(ResampleStep(mDecoder->SampleRate())),
          mScratch(kDecodeFrames * size_t(mChannels)), mRing(kRingFrames * 2)
    {
    }

    void MixInto(float* acc, size_t frames) override
    {
        if (!mPlaying || mPaused)
            return;
        for (size_t i = 0; i < frames; ++i) {
            while (mWrapCount > 0 && mWraps[mWrapHead] <= mPopped) {
                mWrapHead = (mWrapHead + 1) % kMaxWraps;
                --mWrapCount;
                if (!mLooping) {
                    Finish();
                    return;
                }
            }
            if (mCount < 2) {
                if (mDecoderEnded)
                    Finish();
                return; // otherwise an underrun: silence until the feeder catches up
            }
            size_t a = mHead * 2;
            size_t b = ((mHead + 1) % kRingFrames) * 2;
            acc[i * 2] += InterpolateSample(mRing[a], mRing[b], mFraction) * mVolume;
            acc[i * 2 + 1] += InterpolateSample(mRing[a + 1], mRing[b + 1], mFraction) * mVolume;
            uint64_t position = uint64_t(mFraction) + mStep;
            mFraction = uint32_t(position);
            size_t advance = std::min<size_t>(size_t(position >> 32), mCount);
            mHead = (mHead + advance) % kRingFrames;
            mCount -= advance;
            mPopped += advance;
        }
    }

    void Feed() override
    {
        std::lock_guard<std::mutex> lock(mDecoderMutex);
        FeedLocked(kRingFrames);
    }

    // Decodes up to limit frames into the ring; the decoder mutex is held.
    void FeedLocked(size_t limit)
    {
        bool rewound = false;
        size_t fed = 0;
        while (fed < limit) {
            size_t space = 0;
            bool wrapRoom = false;
            {
                std::lock_guard<std::mutex> lock(mMixer.Lock());
                if (mDecoderEnded || mFinished)
                    return;
                space = kRingFrames - mCount;
                wrapRoom = mWrapCount < kMaxWraps;
            }
            size_t want = std::min({space, kDecodeFrames, limit - fed});
            if (want == 0)
                return;
            size_t got = mDecoder->Read(mScratch.data(), want);
            if (got == 0) {
                if (!wrapRoom)
                    return; // go on when playback has passed the earlier marks
                // At the end: go on from the beginning and mark the place (once per
                // step, so a stream that yields nothing cannot spin).
                bool sought = !rewound && mDecoder->Seek(0);
                std::lock_guard<std::mutex> lock(mMixer.Lock());
                if (!sought) {
                    mDecoderEnded = true;
                    return;
                }
                mWraps[(mWrapHead + mWrapCount) % kMaxWraps] = mPushed;
                ++mWrapCount;
                rewound = true;
                continue;
            }
            rewound = false;
            std::lock_guard<std::mutex> lock(mMixer.Lock());
            size_t write = (mHead + mCount) % kRingFrames;
            for (size_t i = 0; i < got; ++i) {
                const int16_t* frame = mScratch.data() + i * size_t(mChannels);
                mRing[write * 2] = frame[0];
                mRing[write * 2 + 1] = frame[mChannels > 1 ? 1 : 0];
                write = (write + 1) % kRingFrames;
            }
            mCount += got;
            mPushed += got;
            fed += got;
        }
    }

    // Empties the ring (mixer lock held).
    void ResetRing()
    {
        mHead = 0;
        mCount = 0;
        mFraction = 0;
        mPushed = 0;
        mPopped = 0;
        mWrapHead = 0;
        mWrapCount = 0;
    }

    // Playback reached the end (mixer lock held): the next Play starts over.
    void Finish()
    {
        mPlaying = false;
        mFinished = true;
        ResetRing();
    }

    static constexpr size_t kMaxWraps = 64;

    AudioMixer& mMixer;
    std::mutex mDecoderMutex;
    std::unique_ptr<PcmDecoder> mDecoder;
    const int mChannels;
    const uint64_t mStep;
    std::vector<int16_t> mScratch;

    // Guarded by the mixer lock.
    std::vector<int16_t> mRing; // stereo frames at the source rate
    size_t mHead = 0;
    size_t mCount = 0;
    uint32_t mFraction = 0;
    uint64_t mPushed = 0; // frames put into the ring since it was last emptied
    uint64_t mPopped = 0; // frames played since then
    std::array<uint64_t, kMaxWraps> mWraps{}; // values of mPushed where the file starts again
    size_t mWrapHead = 0;
    size_t mWrapCount = 0;
    bool mPlaying = false;
    bool mPaused = false;
    bool mDecoderEnded = false; // the decoder cannot deliver more
    bool mFinished = false;     // playback reached the end; the next Play starts over
    bool mLooping = false;
    float mVolume = 1.0f;
};

std::unique_ptr<MusicStream> MusicStream::Create(std::shared_ptr<AudioDevice> device,
                                                 std::shared_ptr<const std::vector<uint8_t>> bytes)
{
    if (!device)
        return nullptr;
    std::unique_ptr<PcmDecoder> decoder = OpenPcmDecoder(std::move(bytes));
    if (!decoder)
        return nullptr;
    auto source = std::make_unique<Source>(device->Mixer(), std::move(decoder));
    return std::make_unique<MusicStream>(std::move(device), std::move(source));
}

MusicStream::MusicStream(std::shared_ptr<AudioDevice> device, std::unique_ptr<Source> source)
    : mDevice(std::move(device)), mSource(std::move(source))
{
    mDevice->Mixer().AddSource(mSource.get());
}

MusicStream::~MusicStream()
{
    mDevice->Mixer().RemoveSource(mSource.get());
}

void MusicStream::Play(bool restart)
{
    Source& s = *mSource;
    {
        std::lock_guard<std::mutex> decoderLock(s.mDecoderMutex);
        bool rewind = false;
        {
            std::lock_guard<std::mutex> lock(s.mMixer.Lock());
            rewind = restart || s.mFinished;
        }
        if (rewind) {
            bool sought = s.mDecoder->Seek(0);
            std::lock_guard<std::mutex> lock(s.mMixer.Lock());
            s.ResetRing();
            s.mDecoderEnded = !sought;
            s.mFinished = false;
        }
        {
            std::lock_guard<std::mutex> lock(s.mMixer.Lock());
            s.mPlaying = true;
            s.mPaused = false;
        }
        s.FeedLocked(kPrefillFrames);
    }
    // The prefill is short: the feeder tops the ring up now (it takes the decoder lock).
    s.mMixer.WantFeed();
}

void MusicStream::Pause()
{
    std::lock_guard<std::mutex> lock(mSource->mMixer.Lock());
    if (mSource->mPlaying)
        mSource->mPaused = true;
}

void MusicStream::Stop()
{
    std::lock_guard<std::mutex> lock(mSource->mMixer.Lock());
    mSource->mPlaying = false;
    mSource->mPaused = false;
}

MusicStream::State MusicStream::GetState() const
{
    std::lock_guard<std::mutex> lock(mSource->mMixer.Lock());
    if (!mSource->mPlaying)
        return State::Stopped;
    return mSource->mPaused ? State::Paused : State::Playing;
}

void MusicStream::SetLooping(bool looping)
{
    std::lock_guard<std::mutex> lock(mSource->mMixer.Lock());
    mSource->mLooping = looping;
}

bool MusicStream::IsLooping() const
{
    std::lock_guard<std::mutex> lock(mSource->mMixer.Lock());
    return mSource->mLooping;
}

void MusicStream::SetVolume(float volume)
{
    std::lock_guard<std::mutex> lock(mSource->mMixer.Lock());
    mSource->mVolume = std::max(volume, 0.0f);
}

float MusicStream::GetVolume() const
{
    std::lock_guard<std::mutex> lock(mSource->mMixer.Lock());
    return mSource->mVolume;
}

bool MusicStream::SetPosition(uint64_t bytePosition)
{
    Source& s = *mSource;
    {
        std::lock_guard<std::mutex> decoderLock(s.mDecoderMutex);
        if (!s.mDecoder->Seek(bytePosition / (uint64_t(s.mChannels) * 2)))
            return false;
        bool playing = false;
        {
            std::lock_guard<std::mutex> lock(s.mMixer.Lock());
            s.ResetRing();
            s.mDecoderEnded = false;
            s.mFinished = false;
            playing = s.mPlaying;
        }
        if (!playing)
            return true;
        s.FeedLocked(kPrefillFrames);
    }
    s.mMixer.WantFeed();
    return true;
}

int MusicStream::Channels() const { return mSource->mChannels; }

uint32_t MusicStream::SampleRate() const { return mSource->mDecoder->SampleRate(); }

} // namespace Platform
