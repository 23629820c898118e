/*
 * Decodes an Ogg Vorbis stream held in memory through Tremor's vorbisfile API. It hands that API
 * four callbacks that read, seek and tell within the shared byte vector. State holds the bytes,
 * the callbacks' read position and the decoder handle, and is passed to every callback as its
 * source. Open builds State and marks it open only once the handle is opened, so any later failure
 * frees the handle through ~State. Read, Seek and TotalFrames all work on that one handle.
 */
#include "platform/audio/OggVorbisDecoder.h"

#include "platform/audio/SampleBuffer.h"

#include <tremor/ivorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace Platform {

struct OggVorbisDecoder::State {
    std::shared_ptr<const std::vector<uint8_t>> bytes;
    uint64_t position = 0;
    OggVorbis_File file{};
    // Set only after ov_open_callbacks succeeds, so ~State calls ov_clear only on a handle that
    // was really opened.
    bool open = false;

    ~State()
    {
        if (open)
            ov_clear(&file);
    }
};

namespace {

size_t ReadCallback(void* buffer, size_t size, size_t count, void* source)
{
    auto* state = static_cast<OggVorbisDecoder::State*>(source);
    if (size == 0)
        return 0;
    // SeekCallback keeps position within 0..size, so this subtraction never wraps.
    uint64_t left = state->bytes->size() - state->position;
    // Only whole items are copied: with size 4 and 10 bytes left, 2 items (8 bytes) go out and
    // position advances by 8.
    uint64_t items = std::min<uint64_t>(count, left / size);
    if (items == 0)
        return 0;
    std::memcpy(buffer, state->bytes->data() + state->position, size_t(items * size));
    state->position += items * size;
    return size_t(items);
}

int SeekCallback(void* source, ogg_int64_t offset, int whence)
{
    auto* state = static_cast<OggVorbisDecoder::State*>(source);
    int64_t size = int64_t(state->bytes->size());
    int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? int64_t(state->position) : size;
    if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END)
        return -1;
    // The target must land within 0..size: from SEEK_CUR at 100 in a 300-byte vector, offsets -100
    // to 200 are accepted.
    if (offset < -base || offset > size - base)
        return -1;
    state->position = uint64_t(base + offset);
    return 0;
}

// The bytes belong to the shared vector, so closing has nothing to release.
int CloseCallback(void*) { return 0; }

long TellCallback(void* source)
{
    return long(static_cast<OggVorbisDecoder::State*>(source)->position);
}

} // namespace

std::unique_ptr<OggVorbisDecoder> OggVorbisDecoder::Open(std::shared_ptr<const std::vector<uint8_t>> bytes)
{
    if (!bytes)
        return nullptr;
    auto state = std::make_unique<State>();
    state->bytes = std::move(bytes);
    ov_callbacks callbacks{ReadCallback, SeekCallback, CloseCallback, TellCallback};
    // On failure open is still false, so the State destructor leaves the handle alone.
    if (ov_open_callbacks(state.get(), &state->file, nullptr, 0, callbacks) < 0)
        return nullptr;
    // From here on, every early return clears the handle when the unique_ptr destroys State.
    state->open = true;
    vorbis_info* info = ov_info(&state->file, -1);
    if (info == nullptr || info->channels <= 0 || info->rate <= 0)
        return nullptr;
    PcmFormat format;
    // The clamps keep the casts in range; IsPlayableFormat then rejects anything but 1 or 2
    // channels and an out-of-range rate.
    format.channels = uint16_t(std::min(info->channels, 65535));
    format.sampleRate = uint32_t(std::min<long>(info->rate, 0x7FFFFFFF));
    format.bitsPerSample = 16;
    if (!IsPlayableFormat(format))
        return nullptr;
    auto decoder = std::make_unique<OggVorbisDecoder>(std::move(state));
    decoder->mChannels = format.channels;
    decoder->mSampleRate = format.sampleRate;
    return decoder;
}

OggVorbisDecoder::OggVorbisDecoder(std::unique_ptr<State> state) : mState(std::move(state)) {}

OggVorbisDecoder::~OggVorbisDecoder() = default;

int64_t OggVorbisDecoder::TotalFrames()
{
    ogg_int64_t total = ov_pcm_total(&mState->file, -1);
    return total < 0 ? -1 : int64_t(total);
}

size_t OggVorbisDecoder::Read(int16_t* frames, size_t maxFrames)
{
    // Output is interleaved 16-bit samples, so a stereo frame is 4 bytes.
    const size_t frameBytes = size_t(mChannels) * 2;
    size_t wanted = maxFrames * frameBytes;
    size_t done = 0;
    // The loop runs only while a whole frame still fits, and each request is capped at 1 MiB so it
    // fits in an int.
    while (done + frameBytes <= wanted) {
        int link = 0;
        int ask = int(std::min<size_t>(wanted - done, 1 << 20));
        long got = ov_read(&mState->file, reinterpret_cast<char*>(frames) + done, ask, &link);
        if (got <= 0)
            break;
        vorbis_info* info = ov_info(&mState->file, link);
        // The logical stream that produced these bytes must match the format fixed at Open; on a
        // mismatch these bytes are not counted.
        if (info == nullptr || info->channels != mChannels || info->rate != long(mSampleRate))
            break;
        done += size_t(got);
    }
    // Whole frames only: 10 bytes of stereo output count as 2 frames.
    return done / frameBytes;
}

bool OggVorbisDecoder::Seek(uint64_t frame)
{
    // ov_pcm_seek returns 0 on success and a negative code otherwise.
    return ov_pcm_seek(&mState->file, ogg_int64_t(frame)) == 0;
}

} // namespace Platform

