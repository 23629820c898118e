/*
 * Owns one read-only private memory mapping of a whole file, releasing it in Close and on
 * destruction. Moving hands the mapping over and leaves the source empty. Open first closes any
 * current mapping, so a failed Open leaves the object empty.
 */
#include "platform/files/MappedFile.h"

#include "platform/files/UniqueFd.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <utility>

namespace Platform {

MappedFile::~MappedFile() { Close(); }

MappedFile::MappedFile(MappedFile&& other) noexcept
    : mData(std::exchange(other.mData, nullptr)), mSize(std::exchange(other.mSize, 0))
{
}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept
{
    if (this != &other) {
        Close();
        mData = std::exchange(other.mData, nullptr);
        mSize = std::exchange(other.mSize, 0);
    }
    return *this;
}

bool MappedFile::Open(const std::string& path, uint64_t maxSize)
{
    Close();
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.Valid())
        return false;
    struct stat info;
    // A zero-size file is refused because mmap rejects a zero length. The SIZE_MAX test catches
    // files that do not fit size_t on 32-bit builds.
    if (::fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0 ||
        uint64_t(info.st_size) > maxSize || uint64_t(info.st_size) > SIZE_MAX)
        return false;
    const size_t size = size_t(info.st_size);
    // The mapping keeps the file; the descriptor closes here.
    void* view = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd.Get(), 0);
    if (view == MAP_FAILED)
        return false;
    mData = static_cast<const uint8_t*>(view);
    mSize = size;
    return true;
}

void MappedFile::Close()
{
    if (mData != nullptr)
        ::munmap(const_cast<uint8_t*>(mData), size_t(mSize));
    mData = nullptr;
    mSize = 0;
}

} // namespace Platform
