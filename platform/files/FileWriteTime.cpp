/*
 * Converts a file's POSIX modification time into a Windows file time, taking backslashes as
 * separators and giving 0 for anything that is not a regular file.
 */
#include "platform/files/FileWriteTime.h"

#include <algorithm>
#include <sys/stat.h>

namespace Platform {

uint64_t FileWriteTime(const std::string& path)
{
    std::string name = path;
    std::replace(name.begin(), name.end(), '\\', '/');
    struct stat info {};
    if (name.empty() || stat(name.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return 0;
    // Seconds from 1601 to 1970.
    constexpr int64_t kEpochDifference = 11644473600LL;
    int64_t seconds = int64_t(info.st_mtim.tv_sec) + kEpochDifference;
    if (seconds < 0)
        return 0;
    // For tv_sec 0 and tv_nsec 500, this gives 11644473600 × 10^7 + 5 = 116444736000000005.
    return uint64_t(seconds) * 10000000ull + uint64_t(info.st_mtim.tv_nsec) / 100;
}

} // namespace Platform
