/*
 * Encodes a StereoBuffer as PCM WAV in memory: a 44-byte header followed by each float sample
 * converted to 16 bits. PendingFile then writes those bytes under path + ".part" and renames the
 * file into place only after a clean close. If anything fails, the temporary file is removed.
 */
#include "tools/synth/AudioFileWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

namespace Synth {

namespace {

// A file written under a temporary name and renamed into place on Commit.
class PendingFile {
public:
    // If fopen fails, mFile stays null, so IsOpen must be checked before Write, as WriteWav's
    // short-circuit chain does.
    explicit PendingFile(const std::string& path) : mPath(path), mTemporary(path + ".part")
    {
        mFile = std::fopen(mTemporary.c_str(), "wb");
    }
    // Runs only when Commit was never called: it closes and deletes the temporary file. After
    // Commit, mFile is null and nothing happens here.
    ~PendingFile()
    {
        if (mFile != nullptr) {
            std::fclose(mFile);
            std::remove(mTemporary.c_str());
        }
    }
    bool IsOpen() const { return mFile != nullptr; }
    bool Write(const void* data, size_t size) { return std::fwrite(data, 1, size, mFile) == size; }
    bool Commit()
    {
        bool closed = std::fclose(mFile) == 0;
        mFile = nullptr;
        std::error_code error;
        if (closed)
            std::filesystem::rename(mTemporary, mPath, error);
        if (!closed || error) {
            std::remove(mTemporary.c_str());
            return false;
        }
        return true;
    }

private:
    std::string mPath;
    std::string mTemporary;
    FILE* mFile = nullptr;
};

// Clamps to [-1, 1] and rounds: 0.5 gives 16384 and 1.5 gives 32767.
int16_t ToPcm(float value)
{
    return int16_t(std::lround(std::clamp(value, -1.0f, 1.0f) * 32767.0f));
}

void PutLE(std::vector<uint8_t>& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

} // namespace

bool WriteWav(const std::string& path, const StereoBuffer& buffer, bool mono, std::string& error)
{
    const uint32_t channels = mono ? 1 : 2;
    const uint64_t dataSize = uint64_t(buffer.Frames()) * channels * 2;
    // Keeps the data size, and the RIFF size of 36 bytes more, within the 32-bit header fields.
    if (dataSize > 0x7FFFFFF0ull) {
        error = "too long for a WAV file";
        return false;
    }
    std::vector<uint8_t> bytes;
    bytes.reserve(size_t(44 + dataSize));
    bytes.insert(bytes.end(), {'R', 'I', 'F', 'F'});
    PutLE(bytes, uint32_t(36 + dataSize), 4);
    bytes.insert(bytes.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    PutLE(bytes, 16, 4);
    PutLE(bytes, 1, 2); // PCM
    PutLE(bytes, channels, 2);
    PutLE(bytes, kSampleRate, 4);
    PutLE(bytes, kSampleRate * channels * 2, 4);
    PutLE(bytes, channels * 2, 2);
    PutLE(bytes, 16, 2);
    bytes.insert(bytes.end(), {'d', 'a', 't', 'a'});
    PutLE(bytes, uint32_t(dataSize), 4);
    for (size_t i = 0; i < buffer.Frames(); ++i) {
        if (mono) {
            // Mono averages the two channels: left 0.8 and right 0.2 write 0.5. Negative samples
            // keep their two's-complement bits through the uint16_t cast and are written
            // little-endian.
            PutLE(bytes, uint16_t(ToPcm((buffer.mLeft[i] + buffer.mRight[i]) * 0.5f)), 2);
        } else {
            PutLE(bytes, uint16_t(ToPcm(buffer.mLeft[i])), 2);
            PutLE(bytes, uint16_t(ToPcm(buffer.mRight[i])), 2);
        }
    }
    PendingFile file(path);
    if (!file.IsOpen() || !file.Write(bytes.data(), bytes.size()) || !file.Commit()) {
        error = "cannot write '" + path + "'";
        return false;
    }
    return true;
}

} // namespace Synth
