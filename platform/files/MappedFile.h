#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Platform {

// A whole file mapped read-only into memory. The mapping stays valid while the object
// lives, also when the file is renamed or removed meanwhile.
class MappedFile {
public:
    MappedFile() = default;
    ~MappedFile();
    MappedFile(MappedFile&& other) noexcept;
    MappedFile& operator=(MappedFile&& other) noexcept;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    // Maps a regular file of 1 to maxSize bytes. False (and nothing mapped) when the path
    // is missing, no regular file, empty, larger than maxSize, or cannot be mapped.
    bool Open(const std::string& path, uint64_t maxSize);
    void Close();

    const uint8_t* Data() const { return mData; }
    uint64_t Size() const { return mSize; }
    bool IsOpen() const { return mData != nullptr; }

private:
    const uint8_t* mData = nullptr;
    uint64_t mSize = 0;
};

} // namespace Platform
