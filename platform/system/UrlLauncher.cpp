/*
 * Keeps a swappable, process-wide launcher pointer that falls back to a static XdgUrlLauncher.
 * Open checks the address with IsWebAddress, spawns xdg-open directly, and reaps the child on a
 * detached thread so that no zombie process is left.
 */
#include "platform/system/UrlLauncher.h"

#include "platform/system/Threads.h"

#include <atomic>
#include <cerrno>
#include <spawn.h>
#include <strings.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace Platform {

namespace {

std::atomic<UrlLauncher*> gLauncher{nullptr};

UrlLauncher& DefaultLauncher()
{
    static XdgUrlLauncher launcher;
    return launcher;
}

bool HasPrefixNoCase(const std::string& text, const char* prefix, size_t length)
{
    return text.size() > length && strncasecmp(text.c_str(), prefix, length) == 0;
}

} // namespace

bool IsWebAddress(const std::string& url)
{
    if (!HasPrefixNoCase(url, "http://", 7) && !HasPrefixNoCase(url, "https://", 8))
        return false;
    for (unsigned char c : url)
        if (c < 0x20 || c == 0x7F)
            return false;
    return true;
}

bool XdgUrlLauncher::Open(const std::string& url)
{
    if (!IsWebAddress(url))
        return false;
    std::string program = "xdg-open";
    std::string argument = url;
    // posix_spawnp takes non-const char*, hence the writable local copies.
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, "xdg-open", nullptr, nullptr, argv, environ) != 0)
        return false;
    // xdg-open may wait for the browser; nobody waits for it here.
    StartThread(ThreadPriority::Normal, [child] {
        int status = 0;
        // Retries only after a signal interruption; any other failure ends the thread.
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

UrlLauncher& GetUrlLauncher()
{
    UrlLauncher* launcher = gLauncher.load();
    // Null, both at start and after SetUrlLauncher(nullptr), selects the default.
    return launcher != nullptr ? *launcher : DefaultLauncher();
}

UrlLauncher* SetUrlLauncher(UrlLauncher* launcher)
{
    UrlLauncher* previous = gLauncher.exchange(launcher);
    return previous;
}

} // namespace Platform
