#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace Platform {

// Files and folders on the disk under plain paths ('/' separators, exact letter case).
// Relative paths are relative to the current folder.

enum class FileKind : uint8_t { File, Folder, Other };

struct FileStatus {
    FileKind kind = FileKind::Other;
    uint64_t size = 0; // bytes of a file; 0 for folders
    // Last modification, since 1970-01-01 UTC.
    int64_t modifiedSeconds = 0;
    uint32_t modifiedNanoseconds = 0;
    bool ownerWritable = false;
    // Two paths with the same device and node name one file.
    uint64_t device = 0;
    uint64_t node = 0;

    bool IsFile() const { return kind == FileKind::File; }
    bool IsFolder() const { return kind == FileKind::Folder; }
    bool SameFileAs(const FileStatus& other) const { return device == other.device && node == other.node; }
};

// What a path names, following symbolic links; nothing when it cannot be looked at.
std::optional<FileStatus> GetFileStatus(const std::string& path);
// The same for the path itself: a symbolic link is reported as Other.
std::optional<FileStatus> GetLinkStatus(const std::string& path);
// The same for an open stream.
std::optional<FileStatus> GetStreamStatus(std::FILE* file);
// Whether anything (a dangling symbolic link too) has this name.
bool PathExists(const std::string& path);

struct FolderEntry {
    std::string name;
    // Of what the entry names, or of the link itself when its target is missing; nothing
    // when neither can be looked at.
    std::optional<FileStatus> status;
};

// The entries of a folder ("" is the current folder) in the order the disk gives them,
// without "." and "..". False when the folder cannot be read.
bool ListFolder(const std::string& folder, std::vector<std::string>& names);
bool ListFolderWithStatus(const std::string& folder, std::vector<FolderEntry>& entries);

// One new folder, with the permissions given (before the process's umask). False when it
// could not be made, also when something of that name exists.
bool MakeFolder(const std::string& path, unsigned permissions = 0777);
// Renames within one file system, replacing a file of the new name at once.
bool RenamePath(const std::string& from, const std::string& to);
// Removes a file or a symbolic link (never a folder).
bool RemoveFile(const std::string& path);

// The process's current folder; empty when it cannot be read.
std::string CurrentFolder();
bool SetCurrentFolder(const std::string& path);

// The system's text for the last failure of a call above in this thread.
std::string LastErrorText();

} // namespace Platform
