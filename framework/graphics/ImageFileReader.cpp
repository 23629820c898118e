/*
 * Wraps one archive-layer file handle: the constructor opens it and the destructor closes it.
 * ReadAll sizes its buffer by seeking to the end and back, then reads the rest of the file in one
 * call.
 */
#include "framework/graphics/ImageFileReader.h"

#include "framework/files/PakInterface.h"

namespace Zorva {

ImageFileReader::ImageFileReader(const std::string& name) : mHandle(PakOpen(name, "rb")) {}

ImageFileReader::~ImageFileReader()
{
    if (mHandle)
        PakClose(mHandle);
}

int64_t ImageFileReader::GetRemainingSize()
{
    if (!mHandle)
        return -1;
    long position = PakTell(mHandle);
    if (position < 0 || PakSeek(mHandle, 0, 2) != 0)
        return -1;
    long end = PakTell(mHandle);
    // Restores the saved position, so the following read starts where the caller left off.
    if (PakSeek(mHandle, int32_t(position), 0) != 0 || end < position)
        return -1;
    return int64_t(end) - position;
}

bool ImageFileReader::ReadAll(std::vector<uint8_t>& bytes, int64_t maxSize)
{
    int64_t size = GetRemainingSize();
    if (size < 0 || size > maxSize)
        return false;
    bytes.resize(size_t(size));
    return size == 0 || PakRead(bytes.data(), 1, size_t(size), mHandle) == size_t(size);
}

} // namespace Zorva
