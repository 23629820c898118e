/*
 * Decides whether this process is the first copy by taking a non-blocking exclusive flock on a
 * lock file in a private folder. The holder then binds a non-blocking Unix socket beside it. A
 * later copy signals the first by connecting, retrying while nobody listens yet. The first copy
 * drains the waiting connections and counts only peers with its own user id.
 */
#include "platform/system/SingleInstance.h"

#include "platform/system/Clock.h"
#include "platform/system/DebugOutput.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace Platform {

namespace {

// How long a later copy keeps trying while the first copy is still setting up.
constexpr int kConnectTries = 50;
constexpr uint32_t kConnectRetryMilliseconds = 20;

// Each byte outside letters, digits, '.', '-' and '_' becomes '_', so "my app/x" gives "my_app_x";
// an empty name gives "_".
std::string FileName(const std::string& name)
{
    std::string result;
    for (char c : name) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                     c == '-' || c == '_';
        result += plain ? c : '_';
    }
    return result.empty() ? "_" : result;
}

// A real folder (not a link) owned by this user that nobody else may enter.
bool IsPrivateFolder(const std::string& path)
{
    struct stat info;
    // lstat does not follow links, so a link to a private folder fails; all mode bits in 077 must
    // be clear.
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
           (info.st_mode & 077) == 0;
}

bool UnixSocketAddress(const std::string& path, sockaddr_un& address)
{
    std::memset(&address, 0, sizeof(address));
    address.sun_family = AF_UNIX;
    // sun_path also needs room for the terminating zero, so a path as long as the array is
    // refused.
    if (path.empty() || path.size() >= sizeof(address.sun_path))
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

} // namespace

std::string SingleInstance::RuntimeFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/' && IsPrivateFolder(runtime))
        return runtime;
    std::string fallback = "/tmp/zorva-" + std::to_string(::geteuid());
    // An existing folder passes this step and is then used only if the check below shows it is
    // ours and closed to others.
    if (::mkdir(fallback.c_str(), 0700) != 0 && errno != EEXIST)
        return {};
    return IsPrivateFolder(fallback) ? fallback : std::string();
}

SingleInstance::SingleInstance(const std::string& name, const std::string& folder)
{
    std::string base = folder.empty() ? RuntimeFolder() : folder;
    if (base.empty()) {
        DebugOutput("No private runtime folder: running without the single-instance lock\n");
        return;
    }
    base += "/" + FileName(name);
    mLockPath = base + ".lock";
    mSocketPath = base + ".socket";

    // O_NOFOLLOW refuses a lock path that is a symbolic link.
    UniqueFd lock(::open(mLockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!lock.Valid()) {
        DebugOutput("Cannot open " + mLockPath + ": running without the single-instance lock\n");
        return;
    }
    int result;
    // Retries only on EINTR; LOCK_NB makes a lock held elsewhere fail with EWOULDBLOCK instead of
    // waiting.
    while ((result = ::flock(lock.Get(), LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (result != 0) {
        // Only EWOULDBLOCK means another copy holds the lock; any other error leaves this copy
        // first, with neither lock nor listener.
        mFirst = errno != EWOULDBLOCK;
        return;
    }
    mLock = std::move(lock);
    // If listening fails, mFirst stays true without a listener, and PollBringToFront then returns
    // false.
    Listen();
}

SingleInstance::~SingleInstance()
{
    // The socket goes before the lock, so that a copy starting now never loses its own.
    if (mListener.Valid()) {
        mListener.Reset();
        ::unlink(mSocketPath.c_str());
    }
}

void SingleInstance::Listen()
{
    sockaddr_un address;
    if (!UnixSocketAddress(mSocketPath, address)) {
        DebugOutput("Socket path too long: " + mSocketPath + "\n");
        return;
    }
    // Whatever is there was left by a copy that ended: the lock is ours.
    ::unlink(mSocketPath.c_str());
    UniqueFd listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!listener.Valid() || ::bind(listener.Get(), reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(listener.Get(), 8) != 0) {
        DebugOutput("Cannot listen on " + mSocketPath + ": " + std::strerror(errno) + "\n");
        return;
    }
    mListener = std::move(listener);
}

bool SingleInstance::NotifyFirst()
{
    sockaddr_un address;
    if (mFirst || !UnixSocketAddress(mSocketPath, address))
        return false;
    // Up to 50 tries 20 ms apart, about one second in all, with no sleep before the first.
    for (int attempt = 0; attempt < kConnectTries; ++attempt) {
        if (attempt > 0)
            Sleep(kConnectRetryMilliseconds);
        UniqueFd connection(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
        if (!connection.Valid())
            return false;
        if (::connect(connection.Get(), reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0)
            return true;
        // Missing, refused or a full queue: the first copy may still be starting.
        if (errno != ENOENT && errno != ECONNREFUSED && errno != EAGAIN && errno != EINTR)
            return false;
    }
    return false;
}

bool SingleInstance::PollBringToFront()
{
    if (!mListener.Valid())
        return false;
    bool noticed = false;
    for (;;) {
        // The listener is non-blocking, so accept4 fails with EAGAIN once the queue is empty and
        // the loop ends; each connection closes as its UniqueFd leaves scope.
        UniqueFd connection(::accept4(mListener.Get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (!connection.Valid()) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return noticed; // EAGAIN: nothing more waiting
        }
        ucred peer;
        socklen_t size = sizeof(peer);
        // A connection counts only if its peer credentials carry this process's effective user id;
        // others are accepted and dropped.
        if (::getsockopt(connection.Get(), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && size == sizeof(peer) &&
            peer.uid == ::geteuid())
            noticed = true;
    }
}

} // namespace Platform
