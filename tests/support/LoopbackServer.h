#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace TestSupport {

// A one-connection TCP server on 127.0.0.1 for tests of network clients. It accepts one
// connection, reads the request up to its blank line (and a body of the request's
// "Content-Length"), sends the answer's parts one after another, and then closes the
// connection, or holds it open until the server is destroyed. Every wait is bounded, so
// a client that never connects cannot hang a test.
class LoopbackServer {
public:
    struct Script {
        std::vector<std::string> parts; // sent in order, each with its own send call
        bool holdOpen = false;          // keep the connection open after the parts
    };

    explicit LoopbackServer(Script script);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    // The port to connect to; 0 when no server could be started.
    int Port() const { return mPort; }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(mPort) + "/"; }
    // Waits until the whole request arrived; false after the time-out.
    bool WaitForRequest(int timeoutMs);
    // The request as received (complete once WaitForRequest answered true).
    std::string Request();

private:
    void Serve();

    Script mScript;
    int mListenFd = -1;
    int mWakeFds[2] = {-1, -1};
    int mPort = 0;
    std::mutex mLock;
    std::condition_variable mRequestArrived;
    bool mRequestDone = false; // guarded by mLock, as is mRequest
    std::string mRequest;
    std::thread mThread;
};

// A loopback port with nothing listening on it (a connection there is refused).
int UnusedLoopbackPort();

} // namespace TestSupport
