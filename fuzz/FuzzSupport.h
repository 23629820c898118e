#pragma once

// What the fuzz targets share: a scratch folder for readers that take a file name, and a
// file layer of the target's own.

#include "framework/files/PakInterface.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace FuzzSupport {

// A folder of this process (in /dev/shm when there is one, so writes stay in memory),
// removed when the process ends normally.
inline const std::string& ScratchFolder()
{
    static const std::string folder = [] {
        std::string base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "";
        if (base.empty()) {
            const char* tmp = std::getenv("TMPDIR");
            base = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
        }
        std::string pattern = base + "/zorva-fuzz-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr)
            std::abort();
        static const std::string made = pattern;
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(made, ignored);
        });
        return pattern;
    }();
    return folder;
}

// Writes the bytes to a file of that name in the scratch folder; its full path.
inline std::string WriteScratchFile(const std::string& name, const uint8_t* data, size_t size)
{
    const std::string path = ScratchFolder() + "/" + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    out.close();
    if (!out)
        std::abort();
    return path;
}

// A file layer with no archives for the length of one input: names reach the disk only.
class ScopedFileLayer {
public:
    ScopedFileLayer() : mPrevious(Zorva::SetPakInterface(&mLayer)) {}
    ~ScopedFileLayer() { Zorva::SetPakInterface(mPrevious); }
    ScopedFileLayer(const ScopedFileLayer&) = delete;
    ScopedFileLayer& operator=(const ScopedFileLayer&) = delete;
    Zorva::PakInterface& Layer() { return mLayer; }

private:
    Zorva::PakInterface mLayer;
    Zorva::PakInterface* mPrevious;
};

} // namespace FuzzSupport
