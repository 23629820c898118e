#include "framework/files/DiskFileFunctions.h"

#include "framework/files/PakFormat.h"
#include "framework/files/StringFunctions.h"

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <ctime>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace Zorva {

namespace {

bool Exists(const std::string& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

// A folder path ("" is the current folder, "/" the root) joined with an entry name.
std::string Join(const std::string& folder, const std::string& name)
{
    if (folder.empty())
        return name;
    if (folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

char FoldCase(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

// Folder listings keyed by the folder path as resolved, each mapping the upper-cased
// entry name to the entry's real name. Shared by every thread that opens files.
//
// A listing answers "not there" without reading the folder again while the folder is the
// same one with the same modification time, and that time was at least two seconds old
// when the listing was read: file times advance in coarse steps, so a folder changed in
// the same step as the listing could keep its time.
class FolderCache {
public:
    // The real name of the entry of folder that matches component without regard to
    // case, or "" when there is none.
    std::string Find(const std::string& folder, const std::string& component)
    {
        struct stat info;
        if (stat(folder.empty() ? "." : folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
            return std::string();
        std::string key = StringToUpper(component);
        std::lock_guard<std::mutex> lock(mMutex);
        auto cached = mListings.find(folder);
        if (cached != mListings.end() && cached->second.Matches(info)) {
            const Listing& listing = cached->second;
            auto entry = listing.names.find(key);
            if (entry == listing.names.end())
                return std::string();
            // A cached name is trusted only while it still exists.
            if (Exists(Join(folder, entry->second)))
                return entry->second;
        }
        Listing& fresh = mListings[folder];
        fresh = ReadListing(folder, info);
        auto entry = fresh.names.find(key);
        return entry == fresh.names.end() ? std::string() : entry->second;
    }

private:
    struct Listing {
        std::unordered_map<std::string, std::string> names;
        dev_t device = 0;
        ino_t inode = 0;
        timespec modified = {};
        bool settled = false; // the folder's time was old enough to rely on

        bool Matches(const struct stat& info) const
        {
            return settled && info.st_dev == device && info.st_ino == inode &&
                   info.st_mtim.tv_sec == modified.tv_sec && info.st_mtim.tv_nsec == modified.tv_nsec;
        }
    };

    static Listing ReadListing(const std::string& folder, const struct stat& info)
    {
        Listing listing;
        listing.device = info.st_dev;
        listing.inode = info.st_ino;
        listing.modified = info.st_mtim;
        timespec now = {};
        clock_gettime(CLOCK_REALTIME, &now);
        listing.settled = now.tv_sec - info.st_mtim.tv_sec >= 2;
        DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
        if (dir == nullptr) {
            listing.settled = false;
            return listing;
        }
        while (dirent* entry = readdir(dir)) {
            std::string name = entry->d_name;
            if (name == "." || name == "..")
                continue;
            // Names that differ only in case: the byte-wise smallest one is chosen, so the
            // answer does not depend on the order of the listing.
            auto [it, inserted] = listing.names.emplace(StringToUpper(name), name);
            if (!inserted && name < it->second)
                it->second = name;
        }
        closedir(dir);
        return listing;
    }

    std::mutex mMutex;
    std::unordered_map<std::string, Listing> mListings;
};

FolderCache& TheFolderCache()
{
    static FolderCache cache;
    return cache;
}

} // namespace

std::string ToDiskSeparators(const std::string& name)
{
    std::string path = name;
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

std::string ResolveDiskPath(const std::string& name)
{
    std::string path = ToDiskSeparators(name);
    if (path.empty())
        return path;

    std::string result = path[0] == '/' ? "/" : "";
    size_t start = 0;
    while (start < path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        std::string component = path.substr(start, end - start);
        start = end + 1;
        if (component.empty())
            continue;
        std::string candidate = Join(result, component);
        if (!Exists(candidate)) {
            std::string real;
            if (component != "." && component != "..")
                real = TheFolderCache().Find(result, component);
            if (real.empty())
                return path;
            candidate = Join(result, real);
        }
        result = candidate;
    }
    if (path.back() == '/' && !result.empty() && result.back() != '/')
        result += '/';
    return result;
}

FILE* OpenDiskFile(const std::string& name, const char* mode)
{
    if (mode == nullptr || mode[0] == '\0')
        return nullptr;
    if (mode[0] != 'r')
        return fopen(ToDiskSeparators(name).c_str(), mode);

    FILE* file = fopen(ResolveDiskPath(name).c_str(), mode);
    if (file == nullptr)
        return nullptr;
    // A folder opens for reading on this system but never is a file to read.
    struct stat info;
    if (fstat(fileno(file), &info) != 0 || S_ISDIR(info.st_mode)) {
        fclose(file);
        return nullptr;
    }
    return file;
}

bool MatchWildcardNoCase(const std::string& pattern, const std::string& name)
{
    if (pattern == "*.*")
        return true;
    size_t p = 0, n = 0;
    size_t starP = std::string::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || FoldCase(pattern[p]) == FoldCase(name[n]))) {
            ++p;
            ++n;
        } else if (starP != std::string::npos) {
            // Let the last star take one more character and try again.
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

std::vector<PakFindData> FindDiskFiles(const std::string& pattern)
{
    std::vector<PakFindData> found;
    std::string path = ToDiskSeparators(pattern);
    size_t separator = path.rfind('/');
    std::string folder;
    std::string namePattern = path;
    if (separator != std::string::npos) {
        folder = separator == 0 ? std::string("/") : ResolveDiskPath(path.substr(0, separator));
        namePattern = path.substr(separator + 1);
    }
    if (namePattern.empty())
        return found;

    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr)
        return found;
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name == "." || name == ".." || !MatchWildcardNoCase(namePattern, name))
            continue;
        struct stat info;
        if (fstatat(dirfd(dir), entry->d_name, &info, 0) != 0 &&
            fstatat(dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        PakFindData data;
        data.fileName = name;
        data.size = S_ISDIR(info.st_mode) ? 0 : uint64_t(info.st_size);
        data.attributes = (S_ISDIR(info.st_mode) ? kFileAttributeDirectory : 0) |
                          ((info.st_mode & S_IWUSR) ? 0 : kFileAttributeReadOnly);
        data.time = UnixTimeToFileTime(info.st_mtim.tv_sec, uint32_t(info.st_mtim.tv_nsec));
        found.push_back(std::move(data));
    }
    closedir(dir);
    std::sort(found.begin(), found.end(),
              [](const PakFindData& a, const PakFindData& b) { return a.fileName < b.fileName; });
    return found;
}

} // namespace Zorva
