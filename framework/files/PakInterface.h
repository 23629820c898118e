#pragma once

#include "framework/files/PakFindData.h"
#include "platform/files/MappedFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace Zorva {

// One mounted archive: its path and the read-only view of the whole file.
struct PakArchiveRecord {
    std::string path;
    Platform::MappedFile mapping;
    const uint8_t* view = nullptr; // the mapping's bytes
    uint64_t size = 0;
};

// One archived file. Entries point at their archive record, whose address never changes.
struct PakEntry {
    PakArchiveRecord* archive = nullptr;
    std::string name;  // as stored: its own letter case, backslash separators
    uint64_t time = 0; // Windows file time
    uint32_t offset = 0; // of the first byte within the archive file
    uint32_t size = 0;
};

// What Open returns: an archived file (entry set) or a disk file (file set).
struct PakFileHandle {
    PakEntry* entry = nullptr;
    int64_t position = 0; // read position within an archived file, 0 to its size
    FILE* file = nullptr;
};

// A running search of FindFirst and FindNext.
struct PakSearch;

// The file layer's operations, with the arguments of the C stream functions.
class PakInterfaceBase {
public:
    virtual PakFileHandle* Open(const std::string& name, const char* mode) = 0;
    virtual int Close(PakFileHandle* handle) = 0;
    // origin: 0 start, 1 current, 2 end.
    virtual int Seek(PakFileHandle* handle, int32_t offset, int origin) = 0;
    virtual long Tell(PakFileHandle* handle) = 0;
    // The number of whole elements read.
    virtual size_t Read(void* destination, size_t elementSize, size_t count, PakFileHandle* handle) = 0;
    virtual int GetChar(PakFileHandle* handle) = 0;
    virtual int UngetChar(int character, PakFileHandle* handle) = 0;
    // Archives are read-only: writes reach disk files only.
    virtual size_t Write(const void* source, size_t elementSize, size_t count, PakFileHandle* handle) = 0;
    virtual char* GetString(char* destination, int capacity, PakFileHandle* handle) = 0;
    virtual int AtEnd(PakFileHandle* handle) = 0;
    virtual PakSearch* FindFirst(const std::string& pattern, PakFindData* data) = 0;
    virtual bool FindNext(PakSearch* search, PakFindData* data) = 0;
    virtual int FindClose(PakSearch* search) = 0;

protected:
    ~PakInterfaceBase() = default;
};

// The process-wide file layer: names opened for reading are looked up in the mounted
// archives before the disk; names opened for writing always go to the disk.
//
// Mounting happens on the main thread before other threads read files; after that the
// index and the views are only read, and each thread uses its own handles.
class PakInterface final : public PakInterfaceBase {
public:
    // The first instance made becomes the process's file layer.
    PakInterface();
    ~PakInterface();
    PakInterface(const PakInterface&) = delete;
    PakInterface& operator=(const PakInterface&) = delete;

    // Mounts an archive; false when it is missing, cannot be mapped or is not an archive
    // of the known version. Files of archives mounted later hide those of earlier ones.
    bool AddPakFile(const std::string& path);

    PakFileHandle* Open(const std::string& name, const char* mode) override;
    int Close(PakFileHandle* handle) override;
    int Seek(PakFileHandle* handle, int32_t offset, int origin) override;
    long Tell(PakFileHandle* handle) override;
    size_t Read(void* destination, size_t elementSize, size_t count, PakFileHandle* handle) override;
    // Archived files: carriage returns are skipped.
    int GetChar(PakFileHandle* handle) override;
    // Archived files: steps back one byte; the character given is not stored.
    int UngetChar(int character, PakFileHandle* handle) override;
    size_t Write(const void* source, size_t elementSize, size_t count, PakFileHandle* handle) override;
    // Like fgets; archived files drop carriage returns.
    char* GetString(char* destination, int capacity, PakFileHandle* handle) override;
    int AtEnd(PakFileHandle* handle) override;
    // Lists the archives' matches in key order, then the disk's; null when nothing matches.
    PakSearch* FindFirst(const std::string& pattern, PakFindData* data) override;
    bool FindNext(PakSearch* search, PakFindData* data) override;
    int FindClose(PakSearch* search) override;

private:
    bool FindNextInArchive(PakSearch* search, PakFindData* data);
    bool StartDiskPhase(PakSearch* search, PakFindData* data);
    bool ReadDirectory(PakArchiveRecord& archive);

    std::list<PakArchiveRecord> mArchives;
    std::map<std::string, PakEntry> mEntries;
};

// The name as the index keys it: separators made '\', runs of them folded, ".." parts
// stepped up, ASCII letters upper-cased, and the current folder's prefix removed from an
// absolute name. A leading "./" part stays, so such a name is never found in an archive.
std::string NormalizePakPath(const std::string& name);

// The process's file layer, or null.
PakInterface* GetPakInterface();
// Makes another instance (or none) the process's file layer; returns the former one.
// Lets tests work with a layer of their own.
PakInterface* SetPakInterface(PakInterface* pakInterface);

// The pak-or-disk functions: every reader of the system opens and reads files through
// them. Without a file layer they use the disk directly (names as on Windows are still
// found; see DiskFileFunctions.h).
PakFileHandle* PakOpen(const std::string& name, const char* mode);
int PakClose(PakFileHandle* handle);
// -1 for a null handle.
int PakSeek(PakFileHandle* handle, int32_t offset, int origin);
long PakTell(PakFileHandle* handle);
size_t PakRead(void* destination, size_t elementSize, size_t count, PakFileHandle* handle);
int PakGetChar(PakFileHandle* handle);
int PakUngetChar(int character, PakFileHandle* handle);

} // namespace Zorva
