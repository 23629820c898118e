#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/socket.h>

namespace Platform {

// An IPv4 address and port to connect to.
struct SocketAddress {
    sockaddr_storage storage = {};
    socklen_t length = 0;
};

// Finds the address of a host name or dotted address (IPv4, the first address the
// resolver gives). False when the name does not resolve or the port is not 1 to 65535.
bool ResolveHost(const std::string& host, int port, SocketAddress& address);

// A non-blocking TCP client connection. Every wait is bounded by the caller's time-out,
// so a worker can look at its own stop request between waits.
class TcpSocket {
public:
    enum class ConnectResult { Connected, InProgress, Failed };
    enum class WaitResult { Ready, TimedOut, Failed };

    TcpSocket() = default;
    ~TcpSocket() { Close(); }
    TcpSocket(const TcpSocket&) = delete;
    TcpSocket& operator=(const TcpSocket&) = delete;

    // Makes the socket (non-blocking). False when the system gives none.
    bool Open();
    bool IsOpen() const { return mFd >= 0; }
    void Close();

    // Starts connecting. InProgress: wait until writable, then ask ConnectSucceeded.
    ConnectResult Connect(const SocketAddress& address);
    bool ConnectSucceeded();

    // Waits at most timeoutMs until the socket can be read (when read is asked) or written
    // (when write is asked). A closed peer counts as readable (the next Receive gives 0).
    // Failed: the wait failed or the socket is in an error state.
    WaitResult Wait(bool read, bool write, int timeoutMs);

    // Sends what the system takes now: the count (0 when it takes nothing yet), or -1 on
    // failure. Never raises SIGPIPE.
    long Send(const char* data, size_t size);
    // Receives at most size bytes: the count, 0 at the end of the stream, -1 on failure;
    // kWouldBlock when nothing is there yet.
    static constexpr long kWouldBlock = -2;
    long Receive(char* buffer, size_t size);

private:
    int mFd = -1;
};

} // namespace Platform
