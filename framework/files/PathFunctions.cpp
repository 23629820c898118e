/*
 * Splits and joins path strings, treating '/' and '\' alike, and keeps the application data folder
 * behind a mutex. GetPathFrom resolves the leading "." and ".." parts of a relative path against a
 * folder, and GetFullPath applies it to the current folder. MakeDirectories creates a folder chain
 * through the platform layer one prefix at a time.
 */
#include "framework/files/PathFunctions.h"

#include "platform/files/FileSystem.h"

#include <mutex>

namespace Zorva {

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// Index of the last separator, or npos.
size_t LastSeparator(const std::string& path) { return path.find_last_of("/\\"); }

// The folder lives as a function-local static, made on first use. The mutex guards both the getter
// and the setter, and the getter returns a copy, so no caller holds a reference outside the lock.
std::mutex gAppDataMutex;
std::string& AppDataFolder()
{
    static std::string folder;
    return folder;
}

} // namespace

std::string GetAppDataFolder()
{
    std::lock_guard<std::mutex> lock(gAppDataMutex);
    return AppDataFolder();
}

void SetAppDataFolder(const std::string& path)
{
    std::lock_guard<std::mutex> lock(gAppDataMutex);
    // Stored with a trailing backslash, while an empty path stays empty.
    AppDataFolder() = AddTrailingSlash(path, true);
}

std::string StripDirectory(const std::string& path)
{
    size_t sep = LastSeparator(path);
    // With no separator the whole path is the name: "a/b.txt" gives "b.txt", and "b.txt" stays
    // "b.txt".
    return sep == std::string::npos ? path : path.substr(sep + 1);
}

std::string GetFileName(const std::string& path, bool withoutExtension)
{
    std::string name = StripDirectory(path);
    if (withoutExtension) {
        // Searches only after the directory is stripped, so a dot in a folder name is never taken
        // as the extension; "archive.tar.gz" gives "archive.tar".
        size_t dot = name.rfind('.');
        if (dot != std::string::npos)
            name.resize(dot);
    }
    return name;
}

std::string GetFileDir(const std::string& path, bool withSeparator)
{
    size_t sep = LastSeparator(path);
    if (sep == std::string::npos)
        return std::string();
    // For "a/b/c.txt" this gives "a/b", or "a/b/" with the separator.
    return path.substr(0, withSeparator ? sep + 1 : sep);
}

std::string RemoveTrailingSlash(const std::string& path)
{
    // Removes only one trailing separator.
    if (!path.empty() && IsSeparator(path.back()))
        return path.substr(0, path.size() - 1);
    return path;
}

std::string AddTrailingSlash(const std::string& path, bool backslash)
{
    if (path.empty() || IsSeparator(path.back()))
        return path;
    return path + (backslash ? '\\' : '/');
}

std::string GetCurrentDir() { return Platform::CurrentFolder(); }

std::string GetPathFrom(const std::string& relativePath, const std::string& directory)
{
    if (relativePath.size() >= 2 && relativePath[1] == ':')
        return relativePath;

    // The separator is a backslash if either input holds one, and '/' otherwise. It is used for
    // the joins and for every separator in the answer.
    char separator = '/';
    if (relativePath.find('\\') != std::string::npos)
        separator = '\\';
    else if (directory.find('\\') != std::string::npos)
        separator = '\\';

    std::string drive;
    std::string result = directory;
    // The drive is kept aside so that ".." steps cannot cut into it, and it is put back in front
    // at the end.
    if (result.size() >= 2 && result[1] == ':') {
        drive = result.substr(0, 2);
        result.erase(0, 2);
    }
    if (!result.empty() && !IsSeparator(result.back()))
        result += separator;

    std::string relative = relativePath;
    // Consumes the leading parts one at a time. The loop stops at the first ordinary part, which
    // is appended, or once no separator is left or the result is empty. Whatever remains is
    // appended as it is. For the folder "/a/b" and "../c/d", the ".." cuts the result to "/a/",
    // "c" gives "/a/c/", and the answer is "/a/c/d".
    while (!result.empty()) {
        size_t sep = relative.find_first_of("/\\");
        if (sep == std::string::npos)
            break;
        std::string part = relative.substr(0, sep);
        relative.erase(0, sep + 1);
        if (part == "..") {
            // Cut the result back to just after the separator before its last component.
            std::string trimmed = result.substr(0, result.size() - 1);
            size_t prev = LastSeparator(trimmed);
            std::string last = prev == std::string::npos ? trimmed : trimmed.substr(prev + 1);
            // A result that already ends in ".." cannot be stepped back, so another ".." is added
            // to it.
            if (last == "..")
                result += std::string("..") + separator;
            else
                result = prev == std::string::npos ? std::string() : result.substr(0, prev + 1);
        } else if (part == ".") {
            // nothing
        } else if (part.empty()) {
            // An empty part means the relative path began with a separator, so it is rooted at the
            // separator and only the drive is kept.
            result = std::string(1, separator);
            break;
        } else {
            result += part + separator;
            break;
        }
    }

    std::string answer = drive + result + relative;
    for (char& c : answer)
        if (IsSeparator(c))
            c = separator;
    return answer;
}

std::string GetFullPath(const std::string& relative) { return GetPathFrom(relative, GetCurrentDir()); }

void MakeDirectories(const std::string& path)
{
    std::string native = path;
    for (char& c : native)
        if (c == '\\')
            c = '/';
    // Converts to '/' and creates each prefix that ends before a slash, skipping a leading root
    // slash. "a/b/c" makes "a" and "a/b", and then the final call makes "a/b/c".
    for (size_t i = 0; i < native.size(); ++i) {
        if (native[i] == '/' && i > 0)
            Platform::MakeFolder(native.substr(0, i), 0777);
    }
    if (!native.empty())
        Platform::MakeFolder(native, 0777);
}

} // namespace Zorva
