#pragma once

#include <cstdint>
#include <string>

namespace Zorva {

// Attribute bits of a find result (the values Windows uses).
constexpr uint32_t kFileAttributeReadOnly = 1;
constexpr uint32_t kFileAttributeDirectory = 16;

// One result of a file search through the archive layer or on the disk.
struct PakFindData {
    std::string fileName; // the name without its folder
    uint64_t size = 0;    // bytes
    uint32_t attributes = 0;
    uint64_t time = 0;    // last write, as a Windows file time (100 ns ticks since 1601)
};

} // namespace Zorva
