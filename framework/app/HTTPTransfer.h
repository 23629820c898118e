#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace Platform {
class TcpSocket;
}

namespace Zorva {

// Reads an HTTP answer as its bytes arrive: the status line, the headers, and a body with
// a length, in chunks, or up to the end of the connection (also when the length given is
// 0 or less). Every position is checked
// against what has been received; sizes from the answer are bounded by kMaxAnswerBytes.
class HTTPResponseReader {
public:
    enum class State { Reading, Complete, Failed };
    // The largest body and the longest status, header or chunk-size line accepted.
    static constexpr int64_t kMaxAnswerBytes = 16 * 1024 * 1024;
    static constexpr size_t kMaxLineBytes = 16 * 1024;

    // Takes the next received bytes and reads as far as they go.
    State Receive(const char* data, size_t size);
    // The connection ended. An answer cut short after its "200" status line, in its
    // headers or its body, is complete with what came; one that ends before a whole status
    // line is failed.
    State EndOfStream();

    State GetState() const { return mState; }
    // The result code of a failed answer (HTTPTransfer's kNotFound or kBadStatus).
    int32_t GetFailure() const { return mFailure; }
    const std::string& GetContent() const { return mContent; }
    // The value of the last "Content-Length" header as atoi reads it, 0 when none.
    int32_t GetContentLength() const { return mContentLength; }

private:
    // One step of reading; false when more bytes are needed or the answer is finished.
    bool Step();
    bool ReadHeaderLine();
    bool ReadChunked();
    bool ReadPlain();
    void Fail(int32_t failure);
    size_t Available() const { return mReceived.size() - mPosition; }

    State mState = State::Reading;
    int32_t mFailure = 0;
    std::string mReceived;
    size_t mPosition = 0; // first byte of mReceived not yet read
    bool mStatusRead = false;
    bool mHeadersDone = false;
    bool mChunked = false;
    bool mHasLength = false;
    int64_t mRemaining = 0;     // body bytes still to come when a length was given
    int64_t mChunkPending = 0;  // bytes of the current chunk still to come
    bool mChunkEndDue = false;  // the two bytes of line end after a chunk's bytes are next
    int32_t mContentLength = 0;
    std::string mContent;
};

// Sends one complete HTTP request (request line, headers and body, built by the caller)
// and collects the body of the answer, on a worker thread of its own. The caller polls the
// result code; the body is read once the result has left kPending.
class HTTPTransfer {
public:
    // Result codes.
    static constexpr int32_t kDone = 0;           // the answer was received completely
    static constexpr int32_t kIdle = 1;           // no request since construction or Reset
    static constexpr int32_t kPending = 2;        // a request is under way
    static constexpr int32_t kNotFound = 3;       // the server answered 404
    static constexpr int32_t kBadStatus = 4;      // any status but 200 and 404, or no valid answer
    static constexpr int32_t kAborted = 5;        // aborted by the caller
    static constexpr int32_t kSocketFailure = 6;  // no socket, or the wait on it failed
    static constexpr int32_t kResolveFailed = 7;  // the host name did not resolve
    static constexpr int32_t kConnectFailed = 8;
    static constexpr int32_t kSendFailed = 9;
    // How long one wait of the worker lasts, ms: an abort is seen within this time.
    static constexpr int kWaitSlice = 100;

    HTTPTransfer();
    // Aborts and waits for a running worker.
    virtual ~HTTPTransfer();
    HTTPTransfer(const HTTPTransfer&) = delete;
    HTTPTransfer& operator=(const HTTPTransfer&) = delete;

    // Ends a running request and returns to idle with a new transfer id.
    void Reset();
    // Resets, then splits the URL ("[scheme://]host[:port][/path]") into its parts.
    void PrepareUrl(const std::string& url);
    // Connects to the URL's host and port and sends the text; the worker runs from here on.
    void SendRequest(const std::string& url, const std::string& requestText);
    // Brings the result up to date with a demo being recorded or replayed.
    void UpdateStatus();
    // Waits until the worker has ended.
    void WaitFor();
    // Asks the worker to stop; it notices within one wait slice and ends as kAborted.
    void Abort();

    int32_t GetResult() const { return mResult.load(); }
    // The received body; complete once the result has left kPending.
    std::string GetContent() const;
    int32_t GetContentLength() const { return mContentLength.load(); }
    int32_t GetTransferId() const { return mTransferId; }
    bool IsActive() const { return mActive.load(); }
    const std::string& GetUrl() const { return mUrl; }
    const std::string& GetProtocol() const { return mProtocol; }
    const std::string& GetHost() const { return mHost; }
    int32_t GetPort() const { return mPort; }
    const std::string& GetPath() const { return mPath; }

private:
    static void HTTPTransferThreadProc(HTTPTransfer* transfer);
    void Run();
    // The worker's wait: true when the socket is ready or a stop was asked; false (and
    // kSocketFailure) when the wait failed.
    bool WaitForSocket(Platform::TcpSocket& socket, bool read, bool write);
    void JoinWorker();
    void SetResultIfPending(int32_t result);

    int32_t mTransferId = 0;
    std::string mRequestText;
    std::string mUrl;
    std::string mProtocol;
    std::string mHost;
    int32_t mPort = 80;
    std::string mPath;
    std::atomic<int32_t> mContentLength{0};
    mutable std::mutex mContentLock;
    std::string mContent;
    std::atomic<bool> mActive{false};
    std::atomic<bool> mRunning{false};
    std::atomic<bool> mStopped{false};
    std::atomic<bool> mAbortRequested{false};
    std::atomic<int32_t> mResult{kIdle};
    int32_t mLastRecordedResult = kIdle; // the result last written to or read from a demo
    std::thread mWorker;
};

// The process's one transfer, used by the crash report's submission.
HTTPTransfer& GetProcessTransfer();

} // namespace Zorva
