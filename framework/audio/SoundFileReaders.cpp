/*
 * Reads a file whole through the archive layer and decodes WAV, AU or Ogg Vorbis bytes into a
 * DecodedSound holding a PCM format and its sample bytes. ByteReader is a bounds-checked cursor:
 * each read fails without moving when too few bytes remain, so every decoder fails instead of
 * reading past the end. The WAV reader walks chunks, taking the format, checking a "dep " file's
 * write time and picking up an "xor " key before the data chunk. The AU reader widens mu-law
 * samples to 16 bits or makes 8-bit samples unsigned.
 */
#include "framework/audio/SoundFileReaders.h"

#include "framework/files/DiskFileFunctions.h"
#include "framework/files/PakInterface.h"

#include "platform/files/FileWriteTime.h"
#include "platform/audio/OggVorbisDecoder.h"

#include <algorithm>
#include <cstring>

namespace Zorva {

namespace {

// Bounds-checked little- and big-endian reads from a byte array.
class ByteReader {
public:
    explicit ByteReader(const std::vector<uint8_t>& bytes) : mBytes(bytes) {}

    uint64_t Size() const { return mBytes.size(); }
    uint64_t Position() const { return mPosition; }
    void SetPosition(uint64_t position) { mPosition = position; }
    // The position may be set beyond the end; Remaining then answers 0 instead of wrapping.
    uint64_t Remaining() const { return mPosition < Size() ? Size() - mPosition : 0; }

    bool Bytes(void* destination, uint64_t count)
    {
        if (count > Remaining())
            return false;
        if (count == 0)
            return true;
        // memcpy runs only when count is nonzero.
        std::memcpy(destination, mBytes.data() + mPosition, size_t(count));
        mPosition += count;
        return true;
    }
    bool Tag(const char* tag)
    {
        char read[4];
        return Bytes(read, 4) && std::memcmp(read, tag, 4) == 0;
    }
    bool U8(uint8_t& value) { return Bytes(&value, 1); }
    bool U16(uint16_t& value)
    {
        uint8_t b[2];
        if (!Bytes(b, 2))
            return false;
        // Little-endian: bytes 0x34 0x12 give 0x1234.
        value = uint16_t(b[0] | b[1] << 8);
        return true;
    }
    bool U32(uint32_t& value)
    {
        uint8_t b[4];
        if (!Bytes(b, 4))
            return false;
        value = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
        return true;
    }
    bool U32BE(uint32_t& value)
    {
        uint8_t b[4];
        if (!Bytes(b, 4))
            return false;
        // Big-endian, as the AU header uses: bytes 0x00 0x00 0x01 0x00 give 256.
        value = uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | uint32_t(b[3]);
        return true;
    }

private:
    const std::vector<uint8_t>& mBytes;
    uint64_t mPosition = 0;
};

// The "dep " chunk: the named file must still have the stored last-write time.
bool DependencyUnchanged(ByteReader& reader)
{
    uint16_t length = 0;
    if (!reader.U16(length))
        return false;
    // At most 255 name bytes are read; extra bytes of a longer name are not skipped.
    length = std::min<uint16_t>(length, 255);
    std::string name(length, '\0');
    uint32_t low = 0, high = 0;
    if (!reader.Bytes(name.data(), length) || !reader.U32(low) || !reader.U32(high))
        return false;
    // Straight from the disk, never from an archive.
    uint64_t time = Platform::FileWriteTime(ResolveDiskPath(name));
    // The stored time is two 32-bit halves, low word first, compared with the two halves of the
    // 64-bit write time.
    return uint32_t(time) == low && uint32_t(time >> 32) == high;
}

} // namespace

bool ReadWholeFile(const std::string& fileName, std::vector<uint8_t>& bytes)
{
    PakFileHandle* file = PakOpen(fileName, "rb");
    if (file == nullptr)
        return false;
    bool read = false;
    // Seeks with origin 2 and takes the position as the size, then seeks with origin 0 back before
    // reading in one block.
    if (PakSeek(file, 0, 2) == 0) {
        long size = PakTell(file);
        if (size >= 0 && PakSeek(file, 0, 0) == 0) {
            bytes.resize(size_t(size));
            // An empty file succeeds with an empty vector.
            read = size == 0 || PakRead(bytes.data(), size_t(size), 1, file) == 1;
        }
    }
    PakClose(file);
    return read;
}

bool DecodeWavSound(const std::vector<uint8_t>& file, DecodedSound& sound)
{
    ByteReader reader(file);
    uint32_t riffSize = 0;
    if (!reader.Tag("RIFF") || !reader.U32(riffSize) || !reader.Tag("WAVE"))
        return false;
    Platform::PcmFormat format; // 1 channel, 22050 Hz, 16 bits until a "fmt " chunk
    uint8_t key = 0;
    uint64_t chunkStart = reader.Position();
    // Each pass jumps to the next chunk from the recorded start and length, so a chunk reader that
    // stops early leaves no trace.
    while (chunkStart < reader.Size()) {
        reader.SetPosition(chunkStart);
        char id[4];
        uint32_t length = 0;
        if (!reader.Bytes(id, 4) || !reader.U32(length))
            return false;
        const uint64_t body = reader.Position();
        if (std::memcmp(id, "fmt ", 4) == 0) {
            uint16_t tag = 0, channels = 0, blockAlign = 0, bits = 0;
            uint32_t rate = 0, byteRate = 0;
            // Only tag 1 is accepted; any other tag fails the whole file.
            if (!reader.U16(tag) || !reader.U16(channels) || !reader.U32(rate) || !reader.U32(byteRate) ||
                !reader.U16(blockAlign) || !reader.U16(bits) || tag != 1)
                return false;
            format.channels = channels;
            format.sampleRate = rate;
            format.bitsPerSample = bits;
        } else if (std::memcmp(id, "dep ", 4) == 0) {
            if (!DependencyUnchanged(reader))
                return false;
        } else if (std::memcmp(id, "xor ", 4) == 0) {
            if (!reader.U8(key))
                return false;
        } else if (std::memcmp(id, "data", 4) == 0) {
            // The declared size must really be there; nothing is allocated before that.
            if (!Platform::IsPlayableFormat(format) || length > reader.Remaining())
                return false;
            sound.format = format;
            sound.data.assign(file.begin() + ptrdiff_t(body), file.begin() + ptrdiff_t(body + length));
            // Every data byte is XORed with the key from an "xor " chunk met earlier in the file.
            if (key != 0)
                for (uint8_t& byte : sound.data)
                    byte ^= key;
            return true;
        }
        // Without a data chunk the loop runs off the end and the file fails.
        chunkStart = body + length;
    }
    return false;
}

int16_t MuLawToLinear(uint8_t code)
{
    // Codes 128 and up give a positive sample; all segment tests run on the code with its top bit
    // forced on.
    const int sign = code >= 128 ? 1 : -1;
    const int f = code | 0x80;
    int g = 0;
    if (f >= 240)
        g = (255 - f) * 2;
    else if (f >= 224)
        g = (247 - f) * 4;
    else if (f >= 208)
        g = (235 - f) * 8;
    else if (f >= 192)
        g = (221 - f) * 16;
    else if (f >= 176)
        g = (206 - f) * 32;
    else if (f >= 160)
        g = 12192 - 64 * f;
    else if (f >= 144)
        g = 22368 - 128 * f;
    else
        g = 40672 - 256 * f;
    // Example: code 128 gives f = 128, g = 40672 - 32768 = 7904, and the result 4 x 7904 = 31616;
    // code 255 gives g = 0 and 0.
    return int16_t(sign * g * 4);
}

bool DecodeAuSound(const std::vector<uint8_t>& file, DecodedSound& sound)
{
    ByteReader reader(file);
    uint32_t offset = 0, size = 0, encoding = 0, rate = 0, channels = 0;
    if (!reader.Tag(".snd") || !reader.U32BE(offset) || !reader.U32BE(size) || !reader.U32BE(encoding) ||
        !reader.U32BE(rate) || !reader.U32BE(channels))
        return false;
    if (encoding != 1 && encoding != 2)
        return false;
    Platform::PcmFormat format;
    // The clamp keeps the cast in range; a count above 0xFFFF is still refused just below.
    format.channels = uint16_t(std::min<uint32_t>(channels, 0xFFFF));
    format.sampleRate = rate;
    format.bitsPerSample = encoding == 1 ? 16 : 8;
    if (channels > 0xFFFF || !Platform::IsPlayableFormat(format))
        return false;
    // offset counts from the start of the file, header included.
    reader.SetPosition(offset);
    if (offset > reader.Size() || size > reader.Remaining())
        return false;
    const uint8_t* data = file.data() + offset;
    sound.format = format;
    if (encoding == 1) {
        sound.data.resize(uint64_t(size) * 2);
        for (uint32_t i = 0; i < size; ++i) {
            // Each 8-bit code becomes a 16-bit little-endian sample, so the output is twice the
            // data size.
            uint16_t sample = uint16_t(MuLawToLinear(data[i]));
            sound.data[i * 2] = uint8_t(sample & 0xFF);
            sound.data[i * 2 + 1] = uint8_t(sample >> 8);
        }
    } else {
        // Linear 8-bit AU samples are signed; the mixer's 8-bit samples are unsigned.
        sound.data.resize(size);
        for (uint32_t i = 0; i < size; ++i)
            sound.data[i] = uint8_t(data[i] ^ 0x80);
    }
    return true;
}

bool DecodeOggSound(std::shared_ptr<const std::vector<uint8_t>> file, DecodedSound& sound)
{
    std::unique_ptr<Platform::OggVorbisDecoder> decoder = Platform::OggVorbisDecoder::Open(std::move(file));
    if (!decoder)
        return false;
    const int64_t total = decoder->TotalFrames();
    if (total <= 0)
        return false;
    const uint32_t blockAlign = uint32_t(decoder->Channels()) * 2;
    // The claimed length comes from the file: it decides when decoding is complete, but
    // memory grows only with what really decodes.
    const uint32_t byteSize = uint32_t(uint64_t(total) * blockAlign);
    const uint64_t frames = byteSize / blockAlign;
    if (frames == 0 || uint64_t(byteSize) != frames * blockAlign)
        return false;
    constexpr size_t kStepFrames = 4096;
    std::vector<int16_t> block(kStepFrames * size_t(decoder->Channels()));
    sound.data.clear();
    // At most 16 MiB is reserved up front; larger sounds grow as they decode.
    sound.data.reserve(std::min<size_t>(byteSize, size_t(1) << 24));
    uint64_t done = 0;
    while (done < frames) {
        size_t got = decoder->Read(block.data(), size_t(std::min<uint64_t>(kStepFrames, frames - done)));
        // A decoder that returns no frames before the claimed length fails the whole sound.
        if (got == 0)
            return false;
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(block.data());
        sound.data.insert(sound.data.end(), bytes, bytes + got * blockAlign);
        done += got;
    }
    // The format is set only after all frames decoded, always as 16-bit samples.
    sound.format = Platform::PcmFormat{uint16_t(decoder->Channels()), decoder->SampleRate(), 16};
    return true;
}

} // namespace Zorva
