/*
 * Implements the one-connection loopback server. The constructor binds a loopback port chosen by
 * the kernel and starts Serve on its own thread. Serve accepts one client, reads until
 * RequestComplete, publishes the request under mLock, wakes WaitForRequest and then sends the
 * scripted parts. A pipe carries the shutdown signal: the destructor writes a byte into it, and
 * every poll in Serve also watches its read end. The thread therefore ends promptly and join never
 * waits out the 10-second lifetime.
 */
#include "tests/support/LoopbackServer.h"

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace TestSupport {

namespace {

// No test waits longer than this for its client.
constexpr int kServerLifetimeMs = 10000;

// Binding port 0 lets the kernel pick a free port, and getsockname reads back the one it chose.
int ListenOnLoopback(int& port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || ::listen(fd, 4) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(fd);
        return -1;
    }
    port = ntohs(address.sin_port);
    return fd;
}

// The request is complete after its blank line and the body its length announces.
bool RequestComplete(const std::string& request)
{
    const size_t end = request.find("\r\n\r\n");
    if (end == std::string::npos)
        return false;
    size_t length = 0;
    const size_t header = request.find("Content-Length: ");
    if (header != std::string::npos && header < end)
        length = size_t(std::strtoul(request.c_str() + header + 16, nullptr, 10));
    return request.size() >= end + 4 + length;
}

} // namespace

LoopbackServer::LoopbackServer(Script script) : mScript(std::move(script))
{
    mListenFd = ListenOnLoopback(mPort);
    // On failure Port() reports 0 and no thread is started; the destructor still closes whatever
    // descriptors were opened.
    if (mListenFd < 0 || ::pipe2(mWakeFds, O_CLOEXEC) != 0) {
        mPort = 0;
        return;
    }
    mThread = std::thread(&LoopbackServer::Serve, this);
}

LoopbackServer::~LoopbackServer()
{
    if (mWakeFds[1] >= 0) {
        const char byte = 1;
        (void)!::write(mWakeFds[1], &byte, 1);
    }
    if (mThread.joinable())
        mThread.join();
    for (int fd : {mListenFd, mWakeFds[0], mWakeFds[1]})
        if (fd >= 0)
            ::close(fd);
}

bool LoopbackServer::WaitForRequest(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(mLock);
    return mRequestArrived.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return mRequestDone; });
}

std::string LoopbackServer::Request()
{
    std::lock_guard<std::mutex> lock(mLock);
    return mRequestDone ? mRequest : std::string();
}

void LoopbackServer::Serve()
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kServerLifetimeMs);
    auto remainingMs = [&]() {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        return int(std::max<long long>(0, left.count()));
    };
    // Waits for the descriptor or the wake-up; false on the wake-up or the time-out.
    auto waitFor = [&](int fd, short events) {
        pollfd entries[2] = {{fd, events, 0}, {mWakeFds[0], POLLIN, 0}};
        const int count = ::poll(entries, 2, remainingMs());
        // A readable wake pipe wins even when the descriptor is ready too, so shutdown is never
        // delayed.
        return count > 0 && entries[1].revents == 0 && entries[0].revents != 0;
    };

    if (!waitFor(mListenFd, POLLIN))
        return;
    const int connection = ::accept4(mListenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0)
        return;
    std::string request;
    while (!RequestComplete(request) && waitFor(connection, POLLIN)) {
        char buffer[4096];
        const ssize_t count = ::recv(connection, buffer, sizeof(buffer), 0);
        // recv returns 0 when the client has closed; a short request is published as it stands.
        if (count <= 0)
            break;
        request.append(buffer, size_t(count));
    }
    {
        std::lock_guard<std::mutex> lock(mLock);
        mRequest = request;
        mRequestDone = true;
    }
    mRequestArrived.notify_all();
    for (const std::string& part : mScript.parts) {
        // MSG_NOSIGNAL keeps a client that has already closed from raising SIGPIPE. A short or
        // failed send stops the rest of the parts.
        if (::send(connection, part.data(), part.size(), MSG_NOSIGNAL) != ssize_t(part.size()))
            break;
    }
    if (mScript.holdOpen) {
        pollfd wake = {mWakeFds[0], POLLIN, 0};
        ::poll(&wake, 1, remainingMs());
    }
    ::close(connection);
}

// The socket is closed once its port is known, so nothing listens on that port afterward.
int UnusedLoopbackPort()
{
    int port = 0;
    const int fd = ListenOnLoopback(port);
    if (fd < 0)
        return 0;
    ::close(fd);
    return port;
}

} // namespace TestSupport
