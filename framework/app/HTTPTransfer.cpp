#include "framework/app/HTTPTransfer.h"

#include "framework/app/DemoRecorder.h"
#include "framework/app/ZorvaAppBase.h"
#include "framework/files/StringFunctions.h"
#include "platform/net/TcpSocket.h"
#include "platform/system/Threads.h"

#include <algorithm>

namespace Zorva {

namespace {

// Request ids of the whole process; two successive requests of one transfer differ by 2
// (the reset and the request each take one).
std::atomic<int32_t> gNextTransferId{1};

int32_t NextTransferId()
{
    return gNextTransferId.fetch_add(1);
}

// The digits at the start of the text as a port; 0 (never connectable) when there are
// none or the number is above 65535.
int32_t ParsePort(const std::string& text)
{
    int32_t port = 0;
    size_t i = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        port = port * 10 + (text[i] - '0');
        if (port > 65535)
            return 0;
    }
    return port;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The number at the start of the text as atoi reads it: an optional sign, then digits up
// to the first other character; 0 when there are none. Held within +-(limit + 1), so that a
// long run of digits cannot overflow and still reads as beyond the limit.
int64_t LeadingNumber(const std::string& text, int64_t limit)
{
    size_t i = 0;
    const bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        ++i;
    int64_t value = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i)
        value = std::min(value * 10 + (text[i] - '0'), limit + 1);
    return negative ? -value : value;
}

int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Reading the answer

HTTPResponseReader::State HTTPResponseReader::Receive(const char* data, size_t size)
{
    if (mState != State::Reading)
        return mState;
    // What was read is dropped, so the text holds only what is still to read.
    mReceived.erase(0, mPosition);
    mPosition = 0;
    mReceived.append(data, size);
    while (mState == State::Reading && Step()) {
    }
    return mState;
}

HTTPResponseReader::State HTTPResponseReader::EndOfStream()
{
    if (mState == State::Reading) {
        // A cut after the server's "200" is an answer cut short, done with what came; an
        // end before any status line is no answer at all.
        if (mHeadersDone || mStatusRead)
            mState = State::Complete;
        else
            Fail(HTTPTransfer::kBadStatus);
    }
    return mState;
}

void HTTPResponseReader::Fail(int32_t failure)
{
    mState = State::Failed;
    mFailure = failure;
}

bool HTTPResponseReader::Step()
{
    if (!mHeadersDone)
        return ReadHeaderLine();
    return mChunked ? ReadChunked() : ReadPlain();
}

bool HTTPResponseReader::ReadHeaderLine()
{
    const size_t end = mReceived.find("\r\n", mPosition);
    if (end == std::string::npos || end - mPosition > kMaxLineBytes) {
        if (Available() > kMaxLineBytes)
            Fail(HTTPTransfer::kBadStatus);
        return false;
    }
    const std::string line = mReceived.substr(mPosition, end - mPosition);
    mPosition = end + 2;

    if (!mStatusRead) {
        // "HTTP/1.x NNN reason": three digits after the version and a blank.
        mStatusRead = true;
        const bool valid = line.size() >= 12 && line.compare(0, 7, "HTTP/1.") == 0 && line[8] == ' '
                           && IsDigit(line[9]) && IsDigit(line[10]) && IsDigit(line[11])
                           && (line.size() == 12 || line[12] == ' ');
        if (!valid) {
            Fail(HTTPTransfer::kBadStatus);
            return false;
        }
        const std::string status = line.substr(9, 3);
        if (status == "404") {
            Fail(HTTPTransfer::kNotFound);
            return false;
        }
        if (status != "200") {
            Fail(HTTPTransfer::kBadStatus);
            return false;
        }
        return true;
    }

    if (line.empty()) {
        mHeadersDone = true;
        return true;
    }

    // Header names are compared without regard to case.
    const size_t colon = line.find(':');
    if (colon == std::string::npos)
        return true;
    const std::string name = line.substr(0, colon);
    const std::string value = TrimString(line.substr(colon + 1));
    if (CompareNoCase(name, "Transfer-Encoding") == 0) {
        if (CompareNoCase(value, "identity") != 0)
            mChunked = true;
    } else if (CompareNoCase(name, "Content-Length") == 0) {
        // Read as atoi reads it. A length of 0 or less (or no number) counts as none given:
        // the body runs to the end of the connection.
        const int64_t length = LeadingNumber(value, kMaxAnswerBytes);
        if (length > kMaxAnswerBytes) {
            Fail(HTTPTransfer::kBadStatus);
            return false;
        }
        mHasLength = length > 0;
        mRemaining = std::max<int64_t>(length, 0);
        mContentLength = int32_t(length);
    }
    return true;
}

bool HTTPResponseReader::ReadChunked()
{
    if (mChunkEndDue) {
        // The two bytes after a chunk are its line end; they are passed over whatever
        // they are.
        if (Available() < 2)
            return false;
        mPosition += 2;
        mChunkEndDue = false;
        return true;
    }

    if (mChunkPending == 0) {
        const size_t end = mReceived.find("\r\n", mPosition);
        if (end == std::string::npos || end - mPosition > kMaxLineBytes) {
            if (Available() > kMaxLineBytes)
                Fail(HTTPTransfer::kBadStatus);
            return false;
        }
        std::string line = mReceived.substr(mPosition, end - mPosition);
        mPosition = end + 2;
        const size_t extension = line.find(';');
        if (extension != std::string::npos)
            line.erase(extension);
        line = TrimString(line);
        // A size line that is not hexadecimal ends the answer, as does the last chunk (0).
        int64_t size = 0;
        bool hex = !line.empty();
        for (char c : line) {
            const int digit = HexDigitValue(c);
            if (digit < 0) {
                hex = false;
                break;
            }
            size = size * 16 + digit;
            if (size > kMaxAnswerBytes - int64_t(mContent.size())) {
                Fail(HTTPTransfer::kBadStatus);
                return false;
            }
        }
        if (!hex || size == 0) {
            mState = State::Complete;
            return false;
        }
        mChunkPending = size;
        return true;
    }

    const size_t take = size_t(std::min<int64_t>(mChunkPending, int64_t(Available())));
    if (take == 0)
        return false;
    mContent.append(mReceived, mPosition, take);
    mPosition += take;
    mChunkPending -= int64_t(take);
    if (mChunkPending == 0)
        mChunkEndDue = true;
    return true;
}

bool HTTPResponseReader::ReadPlain()
{
    const size_t available = Available();
    if (available == 0)
        return false;
    if (!mHasLength) {
        // No length: everything up to the end of the connection.
        if (int64_t(mContent.size() + available) > kMaxAnswerBytes) {
            Fail(HTTPTransfer::kBadStatus);
            return false;
        }
        mContent.append(mReceived, mPosition, available);
        mPosition += available;
        return false;
    }
    const size_t take = size_t(std::min<int64_t>(mRemaining, int64_t(available)));
    mContent.append(mReceived, mPosition, take);
    mPosition += take;
    mRemaining -= int64_t(take);
    if (mRemaining == 0)
        mState = State::Complete;
    return false;
}

// ---------------------------------------------------------------------------------------
// The transfer

HTTPTransfer::HTTPTransfer() : mTransferId(NextTransferId())
{
}

HTTPTransfer::~HTTPTransfer()
{
    Abort();
    JoinWorker();
}

void HTTPTransfer::JoinWorker()
{
    if (mWorker.joinable())
        mWorker.join();
}

void HTTPTransfer::Abort()
{
    mAbortRequested = true;
    mStopped = true;
}

void HTTPTransfer::Reset()
{
    if (mWorker.joinable()) {
        Abort();
        JoinWorker();
    }
    mTransferId = NextTransferId();
    mResult = kIdle;
    mLastRecordedResult = kIdle;
    {
        std::lock_guard<std::mutex> lock(mContentLock);
        mContent.clear();
    }
    mStopped = false;
    mAbortRequested = false;
    mActive = false;
    mUrl.clear();
    mRequestText.clear();
    mPath.clear();
}

void HTTPTransfer::PrepareUrl(const std::string& url)
{
    Reset();
    mTransferId = NextTransferId();
    mUrl = url;
    mStopped = false;
    mAbortRequested = false;
    mResult = kPending;
    {
        std::lock_guard<std::mutex> lock(mContentLock);
        mContent.clear();
    }
    mContentLength = 0;
    mPort = 80;
    mProtocol.clear();

    size_t hostStart = 0;
    const size_t slashes = url.find("//");
    if (slashes != std::string::npos) {
        // The scheme without its colon.
        mProtocol = slashes > 0 ? url.substr(0, slashes - 1) : std::string();
        hostStart = slashes + 2;
    }
    const size_t pathStart = url.find('/', hostStart);
    if (pathStart == std::string::npos) {
        mHost = url.substr(hostStart);
        mPath.assign(1, '/');
    } else {
        mHost = url.substr(hostStart, pathStart - hostStart);
        mPath = url.substr(pathStart);
    }
    const size_t colon = mHost.find(':');
    if (colon != std::string::npos) {
        mPort = ParsePort(mHost.substr(colon + 1));
        mHost.erase(colon);
    }
}

void HTTPTransfer::SendRequest(const std::string& url, const std::string& requestText)
{
    PrepareUrl(url);
    mRequestText = requestText;
    mActive = true;
    // A replayed run takes the result from its demo and never touches the network.
    if (gZorvaApp != nullptr && gZorvaApp->mDemoPlaying)
        return;
    mRunning = true;
    mWorker = Platform::StartThread(Platform::ThreadPriority::Normal, [this] { HTTPTransferThreadProc(this); });
}

void HTTPTransfer::UpdateStatus()
{
    // A demo being recorded keeps each change of the result here (transfer id, result and
    // body), and a replay hands it back.
    ZorvaAppBase* app = gZorvaApp;
    if (app == nullptr)
        return;
    if (app->mDemoPlaying) {
        int32_t result = 0;
        std::string content;
        if (app->mDemo->TakeHttpResult(mTransferId, result, content)) {
            {
                std::lock_guard<std::mutex> lock(mContentLock);
                mContent = content;
            }
            mResult = result;
            mLastRecordedResult = result;
        }
    } else if (app->mDemoRecording) {
        const int32_t result = mResult.load();
        if (result != mLastRecordedResult) {
            app->mDemo->RecordHttpResult(mTransferId, result, result == kPending ? std::string() : GetContent());
            mLastRecordedResult = result;
        }
    }
}

void HTTPTransfer::WaitFor()
{
    UpdateStatus();
    JoinWorker();
    UpdateStatus();
}

std::string HTTPTransfer::GetContent() const
{
    std::lock_guard<std::mutex> lock(mContentLock);
    return mContent;
}

void HTTPTransfer::HTTPTransferThreadProc(HTTPTransfer* transfer)
{
    transfer->Run();
}

void HTTPTransfer::SetResultIfPending(int32_t result)
{
    int32_t expected = kPending;
    mResult.compare_exchange_strong(expected, result);
}

bool HTTPTransfer::WaitForSocket(Platform::TcpSocket& socket, bool read, bool write)
{
    while (!mStopped) {
        switch (socket.Wait(read, write, kWaitSlice)) {
        case Platform::TcpSocket::WaitResult::Ready:
            return true;
        case Platform::TcpSocket::WaitResult::Failed:
            mStopped = true;
            mResult = kSocketFailure;
            return false;
        case Platform::TcpSocket::WaitResult::TimedOut:
            break;
        }
    }
    return true;
}

void HTTPTransfer::Run()
{
    Platform::TcpSocket socket;
    if (!socket.Open()) {
        mResult = kSocketFailure;
        mStopped = true;
    }

    Platform::SocketAddress address;
    if (!mStopped) {
        if (mPort < 1 || mPort > 65535) {
            mResult = kConnectFailed;
            mStopped = true;
        } else if (!Platform::ResolveHost(mHost, mPort, address)) {
            mResult = kResolveFailed;
            mStopped = true;
        }
    }

    if (!mStopped) {
        switch (socket.Connect(address)) {
        case Platform::TcpSocket::ConnectResult::Connected:
            break;
        case Platform::TcpSocket::ConnectResult::Failed:
            mResult = kConnectFailed;
            mStopped = true;
            break;
        case Platform::TcpSocket::ConnectResult::InProgress:
            if (!WaitForSocket(socket, false, true) || (!mStopped && !socket.ConnectSucceeded())) {
                mResult = kConnectFailed;
                mStopped = true;
            }
            break;
        }
    }

    size_t sent = 0;
    while (sent < mRequestText.size() && !mStopped) {
        if (!WaitForSocket(socket, false, true) || mStopped)
            break;
        const long count = socket.Send(mRequestText.data() + sent, mRequestText.size() - sent);
        if (count < 0) {
            mResult = kSendFailed;
            mStopped = true;
            break;
        }
        sent += size_t(count);
    }
    mRequestText.erase(0, sent);

    HTTPResponseReader reader;
    while (!mStopped) {
        if (!WaitForSocket(socket, true, false) || mStopped)
            break;
        char buffer[256];
        const long count = socket.Receive(buffer, sizeof(buffer));
        if (count == Platform::TcpSocket::kWouldBlock)
            continue;
        const HTTPResponseReader::State state =
            count <= 0 ? reader.EndOfStream() : reader.Receive(buffer, size_t(count));
        if (state != HTTPResponseReader::State::Reading)
            break;
    }
    if (reader.GetState() == HTTPResponseReader::State::Failed) {
        SetResultIfPending(reader.GetFailure());
        mStopped = true;
    }
    {
        std::lock_guard<std::mutex> lock(mContentLock);
        mContent = reader.GetContent();
    }
    mContentLength = reader.GetContentLength();

    socket.Close();
    if (mAbortRequested) {
        mResult = kAborted;
        mStopped = true;
    } else {
        SetResultIfPending(kDone);
    }
    mRunning = false;
    mActive = false;
}

HTTPTransfer& GetProcessTransfer()
{
    static HTTPTransfer transfer;
    return transfer;
}

} // namespace Zorva
