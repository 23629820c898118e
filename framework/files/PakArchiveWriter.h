#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Zorva {

// Builds an archive that PakInterface mounts: the directory in the order files were
// added, their bytes after it, everything scrambled.
class PakArchiveWriter {
public:
    // Adds a file held in memory. Names are relative paths; '/' and '\' both separate
    // folders and are stored as '\'. False (see GetErrorText) for a name the file layer
    // could never find (empty, longer than 255 bytes, an empty or "." part, a part that
    // begins with ".."), a name already added in any letter case, or data beyond the
    // format's 4 GB.
    bool AddFile(const std::string& name, std::vector<uint8_t> bytes, uint64_t time);
    // Adds a disk file, read when the archive is written; size and time are taken now.
    bool AddDiskFile(const std::string& name, const std::string& diskPath);

    size_t GetFileCount() const { return mItems.size(); }

    // The whole archive in memory.
    bool Build(std::vector<uint8_t>& archive);
    // Writes the archive through a temporary file beside it that replaces the file only
    // when complete and flushed to the disk, so a failure or a crash never leaves a
    // half-written archive; on failure the old archive stays and the error tells why.
    bool WriteFile(const std::string& path);

    const std::string& GetErrorText() const { return mError; }

private:
    struct Item {
        std::string name; // stored form
        uint64_t time = 0;
        uint32_t size = 0;
        std::vector<uint8_t> bytes;
        std::string diskPath; // empty for files in memory
    };

    bool CheckName(const std::string& name, std::string& stored);
    bool Emit(const std::function<bool(const uint8_t*, size_t)>& sink);
    bool Fail(const std::string& text);

    std::vector<Item> mItems;
    std::vector<std::string> mKeys; // upper-cased stored names, sorted
    uint64_t mTotalSize = 0;        // of the archive as it stands
    std::string mError;
};

} // namespace Zorva
