#include "framework/files/DiskFileFunctions.h"

#include "framework/files/PakFormat.h"
#include "framework/files/StringFunctions.h"

#include "platform/files/FileSystem.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <unordered_map>

namespace Zorva {

namespace {

bool Exists(const std::string& path) { return Platform::PathExists(path); }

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
        std::optional<Platform::FileStatus> info = Platform::GetFileStatus(folder.empty() ? "." : folder);
        if (!info || !info->IsFolder())
            return std::string();
        std::string key = StringToUpper(component);
        std::lock_guard<std::mutex> lock(mMutex);
        auto cached = mListings.find(folder);
        if (cached != mListings.end() && cached->second.Matches(*info)) {
            const Listing& listing = cached->second;
            auto entry = listing.names.find(key);
            if (entry == listing.names.end())
                return std::string();
            // A cached name is trusted only while it still exists.
            if (Exists(Join(folder, entry->second)))
                return entry->second;
        }
        Listing& fresh = mListings[folder];
        fresh = ReadListing(folder, *info);
        auto entry = fresh.names.find(key);
        return entry == fresh.names.end() ? std::string() : entry->second;
    }

private:
    struct Listing {
        std::unordered_map<std::string, std::string> names;
        Platform::FileStatus folder; // as the listing was read
        bool settled = false; // the folder's time was old enough to rely on

        bool Matches(const Platform::FileStatus& info) const
        {
            return settled && info.SameFileAs(folder) && info.modifiedSeconds == folder.modifiedSeconds &&
                   info.modifiedNanoseconds == folder.modifiedNanoseconds;
        }
    };

    static Listing ReadListing(const std::string& folder, const Platform::FileStatus& info)
    {
        Listing listing;
        listing.folder = info;
        const int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                                std::chrono::system_clock::now().time_since_epoch())
                                .count();
        listing.settled = now - info.modifiedSeconds >= 2;
        std::vector<std::string> names;
        if (!Platform::ListFolder(folder, names)) {
            listing.settled = false;
            return listing;
        }
        for (std::string& name : names) {
            // Names that differ only in case: the byte-wise smallest one is chosen, so the
            // answer does not depend on the order of the listing.
            auto [it, inserted] = listing.names.emplace(StringToUpper(name), name);
            if (!inserted && name < it->second)
                it->second = std::move(name);
        }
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
    std::optional<Platform::FileStatus> info = Platform::GetStreamStatus(file);
    if (!info || info->IsFolder()) {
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

    std::vector<Platform::FolderEntry> entries;
    if (!Platform::ListFolderWithStatus(folder, entries))
        return found;
    for (Platform::FolderEntry& entry : entries) {
        if (!entry.status || !MatchWildcardNoCase(namePattern, entry.name))
            continue;
        const Platform::FileStatus& info = *entry.status;
        PakFindData data;
        data.fileName = std::move(entry.name);
        data.size = info.IsFolder() ? 0 : info.size;
        data.attributes = (info.IsFolder() ? kFileAttributeDirectory : 0) |
                          (info.ownerWritable ? 0 : kFileAttributeReadOnly);
        data.time = UnixTimeToFileTime(info.modifiedSeconds, info.modifiedNanoseconds);
        found.push_back(std::move(data));
    }
    std::sort(found.begin(), found.end(),
              [](const PakFindData& a, const PakFindData& b) { return a.fileName < b.fileName; });
    return found;
}

} // namespace Zorva
