/*
 * Resolves the per-user data and settings folders from the XDG variables, with HOME or the
 * password database as a fallback, and creates them through MakeFolders. It also locates the
 * running executable through /proc/self/exe. UseTemporaryHome rewrites the XDG variables in this
 * process's environment, and UserFolder reads the environment on every call. Calls made after it
 * therefore resolve into the temporary folder.
 */
#include "platform/files/Folders.h"

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Platform {

namespace {

bool IsFolder(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A plain, absolute path from the environment, or empty. Relative values are ignored,
// as the base-directory rules ask.
std::string AbsoluteFromEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    if (value == nullptr || value[0] != '/')
        return {};
    return value;
}

std::string HomeFolder()
{
    std::string home = AbsoluteFromEnvironment("HOME");
    if (!home.empty())
        return home;
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf returns -1 when it has no limit, and 16384 bytes are used then.
    std::vector<char> buffer(size > 0 ? size_t(size) : 16384);
    struct passwd entry;
    struct passwd* found = nullptr;
    // Only an absolute home directory from the password entry is accepted, matching the rule
    // applied to $HOME.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr && found->pw_dir[0] == '/')
        return found->pw_dir;
    return {};
}

bool IsPlainFolderName(const std::string& name)
{
    // An embedded NUL would cut the path short at c_str(), so such names are rejected as well.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

std::string UserFolder(const char* variable, const char* fallbackBelowHome, const std::string& company,
                       const std::string& product)
{
    // A name is a folder level only as it stands; anything else would lose the folder or
    // lead out of the base, so such an application gets the default folder instead.
    const bool plain = IsPlainFolderName(company) && IsPlainFolderName(product);
    std::string base = AbsoluteFromEnvironment(variable);
    if (base.empty()) {
        std::string home = HomeFolder();
        if (home.empty())
            return {};
        base = home + "/" + fallbackBelowHome;
    }
    // For example, with base "/home/u/.config", company "Acme" and product "Tool", the folder is
    // "/home/u/.config/Acme/Tool". Only new levels get mode 0700.
    std::string folder = base + "/" + (plain ? company : kDefaultCompany) + "/" + (plain ? product : kDefaultProduct);
    if (!MakeFolders(folder, 0700))
        return {};
    return folder + "/";
}

} // namespace

std::string AppDataFolder(const std::string& company, const std::string& product)
{
    return UserFolder("XDG_DATA_HOME", ".local/share", company, product);
}

std::string ConfigFolder(const std::string& company, const std::string& product)
{
    return UserFolder("XDG_CONFIG_HOME", ".config", company, product);
}

std::string ExecutablePath()
{
    std::vector<char> buffer(4096);
    for (;;) {
        ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0)
            return {};
        // readlink truncates silently and writes no terminating zero, so a result that fills the
        // whole buffer may be cut off. The buffer then doubles up to 1 MiB.
        if (size_t(length) < buffer.size())
            return std::string(buffer.data(), size_t(length));
        if (buffer.size() >= (1u << 20))
            return {};
        buffer.resize(buffer.size() * 2);
    }
}

std::string ExecutableFolder()
{
    const std::string path = ExecutablePath();
    const size_t slash = path.rfind('/');
    // Keeps the trailing slash: "/usr/bin/app" gives "/usr/bin/", and a path with no slash gives
    // an empty string.
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool MakeFolders(const std::string& path, unsigned permissions)
{
    if (path.empty() || path.find('\0') != std::string::npos)
        return false;
    // Each prefix ending before a '/' (and the whole path) in turn.
    for (size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
        std::string prefix = path.substr(0, end);
        // EEXIST is accepted even for a non-folder, which the final IsFolder check then fails.
        // Other errors, such as EACCES on a folder that already exists, are forgiven when the
        // prefix is a folder.
        if (!prefix.empty() && ::mkdir(prefix.c_str(), mode_t(permissions)) != 0 && errno != EEXIST && !IsFolder(prefix))
            return false;
        if (end == std::string::npos)
            break;
    }
    return IsFolder(path);
}

} // namespace Platform

namespace Platform {

std::string UseTemporaryHome(const std::string& name)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/" + name + ".XXXXXX";
    // mkdtemp replaces the XXXXXX in pattern in place, so on success pattern holds the created
    // name. The data and config subfolders are made later by MakeFolders when a user folder is
    // asked for.
    if (::mkdtemp(pattern.data()) == nullptr)
        return std::string();
    ::setenv("XDG_DATA_HOME", (pattern + "/data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (pattern + "/config").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", pattern.c_str(), 1);
    return pattern;
}

} // namespace Platform
