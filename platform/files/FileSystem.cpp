/*
 * Wraps POSIX file calls for the platform layer, returning failures as false or an empty optional
 * and leaving errno for LastErrorText. Every stat-style lookup funnels its struct stat through
 * FromStat into one FileStatus form. ListFolder and ListFolderWithStatus share WalkFolder, which
 * hands each entry name to a visitor together with the open folder's descriptor.
 */
#include "platform/files/FileSystem.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

namespace {

FileStatus FromStat(const struct stat& info)
{
    FileStatus status;
    // A symbolic link can only show up as Other here when the caller used lstat, since stat
    // follows it.
    status.kind = S_ISREG(info.st_mode) ? FileKind::File : S_ISDIR(info.st_mode) ? FileKind::Folder : FileKind::Other;
    // Folders and any negative st_size report size 0, so the unsigned cast never wraps.
    status.size = status.kind == FileKind::Folder || info.st_size < 0 ? 0 : uint64_t(info.st_size);
    status.modifiedSeconds = int64_t(info.st_mtim.tv_sec);
    status.modifiedNanoseconds = uint32_t(info.st_mtim.tv_nsec);
    status.ownerWritable = (info.st_mode & S_IWUSR) != 0;
    status.device = uint64_t(info.st_dev);
    status.node = uint64_t(info.st_ino);
    return status;
}

// An empty folder string means the current folder, so opendir gets "." instead of "".
const char* FolderName(const std::string& folder) { return folder.empty() ? "." : folder.c_str(); }

// Reads a folder's entries, handing each name and the open folder to a visitor.
template <typename Visit>
bool WalkFolder(const std::string& folder, Visit visit)
{
    DIR* dir = ::opendir(FolderName(folder));
    if (dir == nullptr)
        return false;
    while (const dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        // The visitor gets the folder's descriptor so it can look up each name relative to the
        // open folder without joining paths.
        visit(::dirfd(dir), entry->d_name);
    }
    ::closedir(dir);
    return true;
}

} // namespace

std::optional<FileStatus> GetFileStatus(const std::string& path)
{
    struct stat info;
    if (::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return FromStat(info);
}

std::optional<FileStatus> GetLinkStatus(const std::string& path)
{
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0)
        return std::nullopt;
    return FromStat(info);
}

std::optional<FileStatus> GetStreamStatus(std::FILE* file)
{
    struct stat info;
    if (file == nullptr || ::fstat(::fileno(file), &info) != 0)
        return std::nullopt;
    return FromStat(info);
}

bool PathExists(const std::string& path)
{
    struct stat info;
    // lstat does not follow links, so a dangling symbolic link still counts as existing.
    return ::lstat(path.c_str(), &info) == 0;
}

bool ListFolder(const std::string& folder, std::vector<std::string>& names)
{
    names.clear();
    return WalkFolder(folder, [&](int, const char* name) { names.emplace_back(name); });
}

bool ListFolderWithStatus(const std::string& folder, std::vector<FolderEntry>& entries)
{
    entries.clear();
    return WalkFolder(folder, [&](int dirFd, const char* name) {
        FolderEntry& entry = entries.emplace_back();
        entry.name = name;
        struct stat info;
        // Follows the name first; when that fails, such as for a dangling link, it stats the link
        // itself. When both fail, status stays empty but the entry keeps its name.
        if (::fstatat(dirFd, name, &info, 0) == 0 || ::fstatat(dirFd, name, &info, AT_SYMLINK_NOFOLLOW) == 0)
            entry.status = FromStat(info);
    });
}

bool MakeFolder(const std::string& path, unsigned permissions)
{
    return ::mkdir(path.c_str(), mode_t(permissions)) == 0;
}

bool RenamePath(const std::string& from, const std::string& to) { return ::rename(from.c_str(), to.c_str()) == 0; }

bool RemoveFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }

std::string CurrentFolder()
{
    // Starts at 4096 bytes and doubles on ERANGE (8192, 16384, and so on), giving up once the
    // buffer reaches 1 MiB.
    std::string buffer(4096, '\0');
    for (;;) {
        if (::getcwd(buffer.data(), buffer.size()) != nullptr)
            return std::string(buffer.c_str());
        if (errno != ERANGE || buffer.size() >= (1u << 20))
            return std::string();
        buffer.resize(buffer.size() * 2);
    }
}

bool SetCurrentFolder(const std::string& path) { return ::chdir(path.c_str()) == 0; }

// errno must be read before any other failing call overwrites it.
std::string LastErrorText() { return std::strerror(errno); }

} // namespace Platform
