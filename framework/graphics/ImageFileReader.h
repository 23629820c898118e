#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Zorva {

struct PakFileHandle;

// A file opened for reading through the archive layer, closed with the object.
class ImageFileReader {
public:
    explicit ImageFileReader(const std::string& name);
    ~ImageFileReader();
    ImageFileReader(const ImageFileReader&) = delete;
    ImageFileReader& operator=(const ImageFileReader&) = delete;

    bool IsOpen() const { return mHandle != nullptr; }
    PakFileHandle* GetHandle() const { return mHandle; }
    // Bytes from the current position to the end; -1 when that cannot be told.
    int64_t GetRemainingSize();
    // The rest of the file; false when it cannot be read or is larger than maxSize.
    bool ReadAll(std::vector<uint8_t>& bytes, int64_t maxSize);

private:
    PakFileHandle* mHandle;
};

} // namespace Zorva
