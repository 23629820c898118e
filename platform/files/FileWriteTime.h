#pragma once

#include <cstdint>
#include <string>

namespace Platform {

// The last-write time of a file on disk as a Windows file time: 100-nanosecond units
// since 1 January 1601 (UTC). 0 when the file cannot be found or read. Backslashes in the
// name are taken as folder separators.
uint64_t FileWriteTime(const std::string& path);

} // namespace Platform
