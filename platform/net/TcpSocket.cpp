/*
 * Wraps a non-blocking IPv4 TCP client socket on the POSIX calls. ResolveHost fills a
 * SocketAddress, Open makes the socket and Connect starts the connection; Wait, Send and Receive
 * then move data within time-outs the caller chooses. Connect, Send and Receive retry when a
 * signal interrupts the call, and would-block cases come back as ordinary results rather than as
 * failures.
 */
#include "platform/net/TcpSocket.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <unistd.h>

namespace Platform {

bool ResolveHost(const std::string& host, int port, SocketAddress& address)
{
    if (host.empty() || port < 1 || port > 65535)
        return false;
    addrinfo hints = {};
    // Only IPv4 results are asked for, to match the AF_INET socket that Open creates.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0 || found == nullptr)
        return false;
    bool ok = false;
    // Only the first result is used. A result longer than the storage is refused rather than
    // truncated.
    if (found->ai_addrlen <= sizeof(address.storage)) {
        std::memcpy(&address.storage, found->ai_addr, found->ai_addrlen);
        address.length = found->ai_addrlen;
        ok = true;
    }
    freeaddrinfo(found);
    return ok;
}

bool TcpSocket::Open()
{
    // Calling Open again closes any earlier descriptor first.
    Close();
    mFd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
    return mFd >= 0;
}

void TcpSocket::Close()
{
    if (mFd >= 0)
        ::close(mFd);
    mFd = -1;
}

TcpSocket::ConnectResult TcpSocket::Connect(const SocketAddress& address)
{
    if (mFd < 0 || address.length == 0)
        return ConnectResult::Failed;
    int status = 0;
    do {
        status = ::connect(mFd, reinterpret_cast<const sockaddr*>(&address.storage), address.length);
    } while (status != 0 && errno == EINTR);
    if (status == 0)
        return ConnectResult::Connected;
    // A non-blocking connect normally reports EINPROGRESS. Once Wait reports the socket writable,
    // ConnectSucceeded reads the outcome.
    return errno == EINPROGRESS ? ConnectResult::InProgress : ConnectResult::Failed;
}

bool TcpSocket::ConnectSucceeded()
{
    int error = 0;
    socklen_t length = sizeof(error);
    // SO_ERROR holds the pending error of the finished connect; zero means it succeeded.
    return mFd >= 0 && ::getsockopt(mFd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
}

TcpSocket::WaitResult TcpSocket::Wait(bool read, bool write, int timeoutMs)
{
    if (mFd < 0)
        return WaitResult::Failed;
    pollfd entry = {};
    entry.fd = mFd;
    entry.events = short((read ? POLLIN : 0) | (write ? POLLOUT : 0));
    const int count = ::poll(&entry, 1, timeoutMs);
    if (count < 0)
        return errno == EINTR ? WaitResult::TimedOut : WaitResult::Failed;
    if (count == 0)
        return WaitResult::TimedOut;
    if ((entry.revents & (POLLERR | POLLNVAL)) != 0)
        return WaitResult::Failed;
    // A hang-up counts as readable, so the next Receive returns 0 and the caller sees the end of
    // the stream.
    if (read && (entry.revents & (POLLIN | POLLHUP)) != 0)
        return WaitResult::Ready;
    if (write && (entry.revents & POLLOUT) != 0)
        return WaitResult::Ready;
    // Hung up while only writing is asked: nothing can be sent any more.
    return (entry.revents & POLLHUP) != 0 ? WaitResult::Failed : WaitResult::TimedOut;
}

long TcpSocket::Send(const char* data, size_t size)
{
    if (mFd < 0)
        return -1;
    ssize_t sent = 0;
    do {
        // MSG_NOSIGNAL makes sending to a closed peer fail with an error instead of raising
        // SIGPIPE.
        sent = ::send(mFd, data, size, MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    // A full send buffer is reported as 0 bytes taken, not as a failure.
    if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        return 0;
    return long(sent);
}

long TcpSocket::Receive(char* buffer, size_t size)
{
    if (mFd < 0)
        return -1;
    ssize_t received = 0;
    do {
        received = ::recv(mFd, buffer, size, 0);
    } while (received < 0 && errno == EINTR);
    if (received < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        return kWouldBlock;
    return long(received);
}

} // namespace Platform
