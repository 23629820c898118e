/*
 * Finds the format and data chunks of a RIFF WAVE file in memory and serves its PCM as interleaved
 * 16-bit frames, read straight from the shared bytes. Open walks the chunks once and hands the
 * decoder the data offset and frame count. Read and Seek then move a frame cursor that stays
 * within that count.
 */
#include "platform/audio/WavePcmDecoder.h"

#include <algorithm>
#include <cstring>

namespace Platform {

namespace {
// Little-endian, as RIFF stores its integers.
uint32_t ReadU32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t ReadU16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
} // namespace

std::unique_ptr<WavePcmDecoder> WavePcmDecoder::Open(std::shared_ptr<const std::vector<uint8_t>> bytes)
{
    if (!bytes)
        return nullptr;
    const uint8_t* data = bytes->data();
    const uint64_t size = bytes->size();
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
        return nullptr;
    PcmFormat format;
    bool haveFormat = false;
    uint64_t position = 12;
    // Each chunk header is 8 bytes: a four-character id and a 32-bit length. A header cut off at
    // the end stops the walk, and Open returns null.
    while (position + 8 <= size) {
        const uint8_t* chunk = data + position;
        uint64_t length = ReadU32(chunk + 4);
        uint64_t body = position + 8;
        uint64_t available = size - body;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            // Both the declared length and the bytes really present must cover the 16 fields; tag
            // 1 is plain PCM.
            if (length < 16 || available < 16 || ReadU16(chunk + 8) != 1)
                return nullptr;
            format.channels = ReadU16(chunk + 10);
            format.sampleRate = ReadU32(chunk + 12);
            // Offsets from the chunk start: tag at 8, channels at 10, rate at 12, bits at 22; the
            // fields between are not read.
            format.bitsPerSample = ReadU16(chunk + 22);
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // IsPlayableFormat also guarantees a nonzero BlockAlign for the division below.
            if (!haveFormat || !IsPlayableFormat(format))
                return nullptr;
            // A length beyond the file is cut to what is there: stereo 16-bit with length 1000 but
            // 998 bytes left gives 249 frames.
            uint64_t frames = std::min(length, available) / format.BlockAlign();
            return std::make_unique<WavePcmDecoder>(std::move(bytes), format, body, frames);
        }
        // Skips the body and a pad byte after an odd length (length 7 moves 8 bytes on); the
        // 32-bit length cannot overflow the 64-bit sum.
        position = body + length + (length & 1);
    }
    return nullptr;
}

WavePcmDecoder::WavePcmDecoder(std::shared_ptr<const std::vector<uint8_t>> bytes, const PcmFormat& format,
                               uint64_t dataOffset, uint64_t frameCount)
    : mBytes(std::move(bytes)), mFormat(format), mDataOffset(dataOffset), mFrameCount(frameCount)
{
}

size_t WavePcmDecoder::Read(int16_t* frames, size_t maxFrames)
{
    // mFrame never exceeds mFrameCount, so this subtraction does not wrap; at the end count is 0.
    uint64_t count = std::min<uint64_t>(maxFrames, mFrameCount - mFrame);
    const uint8_t* p = mBytes->data() + mDataOffset + mFrame * mFormat.BlockAlign();
    size_t samples = size_t(count) * mFormat.channels;
    for (size_t i = 0; i < samples; ++i) {
        if (mFormat.bitsPerSample == 8) {
            // 8-bit samples are unsigned around 128: 0 becomes -32768, 128 becomes 0, 255 becomes
            // 32512.
            frames[i] = int16_t((int32_t(p[i]) - 128) * 256);
        } else {
            frames[i] = int16_t(uint16_t(p[i * 2] | (p[i * 2 + 1] << 8)));
        }
    }
    mFrame += count;
    return size_t(count);
}

bool WavePcmDecoder::Seek(uint64_t frame)
{
    // A frame equal to the count is allowed: it puts the cursor at the end, where Read returns 0.
    if (frame > mFrameCount)
        return false;
    mFrame = frame;
    return true;
}

} // namespace Platform
