/*
 * Tests HTTPResponseReader and HTTPTransfer from two sides: the reader is fed canned answers
 * directly, and the transfer fetches from a LoopbackServer on 127.0.0.1. Each transfer test calls
 * SendRequest first, then WaitFor, and only then reads GetResult and GetContent. HTTPTransfer
 * reports its outcome as one of the kIdle, kPending, kDone and failure codes, and the reader
 * reports progress as a State. The loopback cases also check that the server got exactly the
 * request text sent, so they test the sending side as well as the reading side.
 */
#include "framework/app/HTTPTransfer.h"

#include "tests/support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <chrono>

using Zorva::HTTPResponseReader;
using Zorva::HTTPTransfer;
using TestSupport::LoopbackServer;

namespace {

// Asks the server to close after its answer; every server case compares the received request with
// this exact text.
const char* const kRequest = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
// Generous: a request on loopback takes milliseconds.
constexpr int kRequestTimeoutMs = 5000;

// ---- Reading answers, byte by byte and whole ----

struct ReaderCase {
    const char* name;
    std::string answer;
    bool closed; // the connection ends after the answer
    // Expected after all bytes are fed, and after EndOfStream where closed is set.
    HTTPResponseReader::State state;
    // Compared only when the expected state is Failed.
    int32_t failure;
    // Expected even for failed answers, where it must stay empty.
    std::string content;
};

// Returns a fresh vector on each call, so the cases can be changed freely between tests.
std::vector<ReaderCase> ReaderCases()
{
    using S = HTTPResponseReader::State;
    // Worked examples: "Content-Length: 5x" is read as 5, so "hello!" gives "hello"; the chunk
    // header "7;x=1" counts 7 and ignores the extension, so 5 + 7 bytes give "hello, world"; "zz"
    // is no chunk size and ends the body complete after "abc"; a size of sixteen hex F digits or a
    // twenty-digit length fails with kBadStatus.
    return {
        {"length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", false, S::Complete, 0, "hello"},
        {"lengthShorterThanSent", "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nhello", false, S::Complete, 0, "hel"},
        {"headerNamesAnyCase", "HTTP/1.1 200 OK\r\ncontent-length: 2\r\n\r\nhello", false, S::Complete, 0, "he"},
        // A length of 0 or less, or none that atoi can read, is no length: up to the close.
        {"zeroLength", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\nrest", true, S::Complete, 0, "rest"},
        {"zeroLengthStillOpen", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", false, S::Reading, 0, ""},
        {"negativeLength", "HTTP/1.1 200 OK\r\nContent-Length: -5\r\n\r\nhello!", true, S::Complete, 0, "hello!"},
        {"lengthNotNumber", "HTTP/1.1 200 OK\r\nContent-Length: x5\r\n\r\nhello!", true, S::Complete, 0, "hello!"},
        {"lengthWithTrailingText", "HTTP/1.1 200 OK\r\nContent-Length: 5x\r\n\r\nhello!", false, S::Complete, 0,
         "hello"},
        {"untilClose", "HTTP/1.0 200 OK\r\nServer: x\r\n\r\nfirst second", true, S::Complete, 0, "first second"},
        {"untilCloseStillOpen", "HTTP/1.0 200 OK\r\n\r\nfirst", false, S::Reading, 0, "first"},
        {"chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n7;x=1\r\n, world\r\n0\r\n\r\n",
         false, S::Complete, 0, "hello, world"},
        {"chunkSizeNotHex", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\nzz\r\nmore", false,
         S::Complete, 0, "abc"},
        {"chunkSizeTooLarge", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nFFFFFFFFFFFFFFFF\r\nab", false,
         S::Failed, HTTPTransfer::kBadStatus, ""},
        // The two bytes after a chunk are passed over, whatever they are.
        {"chunkWithoutLineEnd",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabcXY2\r\nde\r\n0\r\n\r\n", false,
         S::Complete, 0, "abcde"},
        {"chunkedCutShort", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n8\r\nabc", true, S::Complete, 0,
         "abc"},
        {"notFound", "HTTP/1.1 404 Not Found\r\nContent-Length: 3\r\n\r\nabc", false, S::Failed,
         HTTPTransfer::kNotFound, ""},
        {"serverError", "HTTP/1.1 500 Oops\r\nContent-Length: 3\r\n\r\nabc", false, S::Failed,
         HTTPTransfer::kBadStatus, ""},
        {"shortStatusLine", "HTTP/1.1 20\r\n\r\nabc", false, S::Failed, HTTPTransfer::kBadStatus, ""},
        {"truncatedStatusLine", "HTTP/1.1 2", true, S::Failed, HTTPTransfer::kBadStatus, ""},
        {"noStatusLine", "Content-Length: 2\r\n\r\nab", false, S::Failed, HTTPTransfer::kBadStatus, ""},
        // Cut after the status line: done with what came. Cut before it: no answer.
        {"headersCutShort", "HTTP/1.1 200 OK\r\nContent-Le", true, S::Complete, 0, ""},
        {"headersCutAfterTheLength", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n", true, S::Complete, 0, ""},
        {"lengthTooLarge", "HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999\r\n\r\nhi", false, S::Failed,
         HTTPTransfer::kBadStatus, ""},
    };
}

// Runs each case twice, whole and one byte per Receive call, so the parser must reach the same
// result wherever the bytes split.
TEST(HTTPResponseReaderTest, ReadsAnswersWholeAndByteByByte)
{
    for (const ReaderCase& c : ReaderCases()) {
        SCOPED_TRACE(c.name);
        for (bool byteByByte : {false, true}) {
            HTTPResponseReader reader;
            if (byteByByte) {
                for (char byte : c.answer)
                    reader.Receive(&byte, 1);
            } else {
                reader.Receive(c.answer.data(), c.answer.size());
            }
            // Only cases that close call EndOfStream; open cases that read up to the close must
            // stay in Reading.
            if (c.closed)
                reader.EndOfStream();
            EXPECT_EQ(reader.GetState(), c.state) << (byteByByte ? "byte by byte" : "whole");
            if (c.state == HTTPResponseReader::State::Failed) {
                EXPECT_EQ(reader.GetFailure(), c.failure);
            }
            EXPECT_EQ(reader.GetContent(), c.content);
        }
    }
}

// Cuts one answer at every prefix, from empty to whole, and closes it there; no prefix may leave
// the reader still Reading.
TEST(HTTPResponseReaderTest, EveryCutOfAnAnswerEndsCleanly)
{
    // The answer carries both chunked encoding and Content-Length 4; its two chunks hold 5 + 3 = 8
    // bytes, which is the bound checked below.
    const std::string answer =
        "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nContent-Length: 4\r\n\r\n5\r\nhello\r\n3\r\nabc\r\n0\r\n\r\n";
    for (size_t cut = 0; cut <= answer.size(); ++cut) {
        HTTPResponseReader reader;
        reader.Receive(answer.data(), cut);
        // EndOfStream returns the settled state, so the cut is judged from its return value.
        const HTTPResponseReader::State state = reader.EndOfStream();
        EXPECT_NE(state, HTTPResponseReader::State::Reading);
        EXPECT_LE(reader.GetContent().size(), 8u);
    }
}

// Once the declared length is met the answer is complete; later bytes are ignored, and the state
// and length stay fixed.
TEST(HTTPResponseReaderTest, NothingIsTakenAfterTheAnswerEnds)
{
    HTTPResponseReader reader;
    const std::string answer = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nab";
    EXPECT_EQ(reader.Receive(answer.data(), answer.size()), HTTPResponseReader::State::Complete);
    // Receive still reports Complete for bytes that arrive after the end.
    EXPECT_EQ(reader.Receive("cd", 2), HTTPResponseReader::State::Complete);
    EXPECT_EQ(reader.GetContent(), "ab");
    EXPECT_EQ(reader.GetContentLength(), 2);
}

// ---- URLs ----

TEST(HTTPTransferTest, SplitsUrls)
{
    // An absent protocol comes back empty; a missing port defaults to 80; a port above 65535, as
    // in "host:99999", comes back 0; a missing path becomes "/".
    struct Case {
        const char* url;
        const char* protocol;
        const char* host;
        int32_t port;
        const char* path;
    } cases[] = {
        {"reports.example:8080", "", "reports.example", 8080, "/"},
        {"http://reports.example/crash/submit.php", "http", "reports.example", 80, "/crash/submit.php"},
        {"https://127.0.0.1:81/a", "https", "127.0.0.1", 81, "/a"},
        {"host:99999", "", "host", 0, "/"},
        {"//host", "", "host", 80, "/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        HTTPTransfer transfer;
        transfer.PrepareUrl(c.url);
        EXPECT_EQ(transfer.GetProtocol(), c.protocol);
        EXPECT_EQ(transfer.GetHost(), c.host);
        EXPECT_EQ(transfer.GetPort(), c.port);
        EXPECT_EQ(transfer.GetPath(), c.path);
        // PrepareUrl moves the transfer from idle to pending without connecting.
        EXPECT_EQ(transfer.GetResult(), HTTPTransfer::kPending);
    }
}

// Each PrepareUrl advances the transfer id by two, and Reset returns the transfer to kIdle with an
// empty URL.
TEST(HTTPTransferTest, SuccessiveRequestIdsDifferByTwo)
{
    HTTPTransfer transfer;
    EXPECT_EQ(transfer.GetResult(), HTTPTransfer::kIdle);
    transfer.PrepareUrl("a:1");
    const int32_t first = transfer.GetTransferId();
    transfer.PrepareUrl("a:1");
    EXPECT_EQ(transfer.GetTransferId(), first + 2);
    transfer.Reset();
    EXPECT_EQ(transfer.GetResult(), HTTPTransfer::kIdle);
    EXPECT_TRUE(transfer.GetUrl().empty());
}

// ---- Against a server on the loopback interface ----

struct ServerCase {
    const char* name;
    // Sent in order as separate writes, so answers such as "hel" / "lo" arrive split mid-chunk.
    std::vector<std::string> parts;
    // When true, the server keeps the connection open after its parts instead of closing it.
    bool holdOpen;
    // One of the HTTPTransfer result codes: kDone on success, otherwise the failure expected.
    int32_t result;
    std::string content;
};

TEST(HTTPTransferTest, AnswersFromALoopbackServer)
{
    const ServerCase cases[] = {
        {"okWithLength", {"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n", "hello"}, false, HTTPTransfer::kDone,
         "hello"},
        {"notFound", {"HTTP/1.1 404 Not Found\r\nContent-Length: 3\r\n\r\nabc"}, false, HTTPTransfer::kNotFound, ""},
        {"serverError", {"HTTP/1.1 500 Internal Server Error\r\n\r\n"}, false, HTTPTransfer::kBadStatus, ""},
        {"chunked",
         {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhel", "lo\r\n7\r\n, world\r\n", "0\r\n\r\n"},
         true, HTTPTransfer::kDone, "hello, world"},
        {"lengthShorterThanSent", {"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello and more"}, true,
         HTTPTransfer::kDone, "hello"},
        {"zeroLengthRunsToTheClose", {"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", "late"}, false,
         HTTPTransfer::kDone, "late"},
        {"negativeLengthRunsToTheClose", {"HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n", "body"}, false,
         HTTPTransfer::kDone, "body"},
        {"chunkNotFollowedByLineEnd",
         {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc", "XY2\r\nde\r\n0\r\n\r\n"}, true,
         HTTPTransfer::kDone, "abcde"},
        {"headersCutShort", {"HTTP/1.1 200 OK\r\nContent-Le"}, false, HTTPTransfer::kDone, ""},
        {"untilClose", {"HTTP/1.0 200 OK\r\n\r\nfirst", " second"}, false, HTTPTransfer::kDone, "first second"},
        // An end before a whole status line is no answer: never a success.
        {"truncatedStatusLine", {"HTTP/1.1 2"}, false, HTTPTransfer::kBadStatus, ""},
        {"closedWithoutAnswer", {}, false, HTTPTransfer::kBadStatus, ""},
    };
    for (const ServerCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh server for each case, so one case's connection cannot leak into the next.
        LoopbackServer server({c.parts, c.holdOpen});
        ASSERT_NE(server.Port(), 0);
        HTTPTransfer transfer;
        transfer.SendRequest("127.0.0.1:" + std::to_string(server.Port()), kRequest);
        // Right after SendRequest the transfer is either still running or has already settled.
        EXPECT_TRUE(transfer.IsActive() || transfer.GetResult() != HTTPTransfer::kPending);
        // Every case ends without the server closing first, except where closing is the
        // end of the answer; a hang would fail the test through the server's time limit.
        transfer.WaitFor();
        EXPECT_EQ(transfer.GetResult(), c.result);
        EXPECT_EQ(transfer.GetContent(), c.content);
        EXPECT_FALSE(transfer.IsActive());
        // The server must have received the full request even in cases where the transfer failed.
        EXPECT_TRUE(server.WaitForRequest(kRequestTimeoutMs));
        EXPECT_EQ(server.Request(), kRequest);
    }
}

TEST(HTTPTransferTest, AbortEndsAPendingTransfer)
{
    // No parts and held open: the server never answers, so only Abort can end the transfer.
    LoopbackServer server({{}, true});
    ASSERT_NE(server.Port(), 0);
    HTTPTransfer transfer;
    transfer.SendRequest(server.Url(), kRequest);
    ASSERT_TRUE(server.WaitForRequest(kRequestTimeoutMs));
    // Checked after the server has seen the request, so the transfer is truly waiting on it.
    EXPECT_EQ(transfer.GetResult(), HTTPTransfer::kPending);

    // Timed across both Abort and WaitFor, because WaitFor returns only once the transfer has
    // stopped.
    const auto start = std::chrono::steady_clock::now();
    transfer.Abort();
    transfer.WaitFor();
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(transfer.GetResult(), HTTPTransfer::kAborted);
    EXPECT_FALSE(transfer.IsActive());
    // Seen within one wait slice; the bound only guards against a transfer that waited
    // for the server instead.
    EXPECT_LT(elapsed, std::chrono::seconds(5));
}

TEST(HTTPTransferTest, RefusedConnectionFails)
{
    // A port on which nothing listens, so the connection attempt is refused; 0 means no such port
    // could be found.
    const int port = TestSupport::UnusedLoopbackPort();
    ASSERT_NE(port, 0);
    HTTPTransfer transfer;
    transfer.SendRequest("127.0.0.1:" + std::to_string(port), kRequest);
    transfer.WaitFor();
    EXPECT_EQ(transfer.GetResult(), HTTPTransfer::kConnectFailed);
}

// 70000 is above the 65535 port limit; the transfer reports kConnectFailed rather than any other
// code.
TEST(HTTPTransferTest, PortOutOfRangeFailsToConnect)
{
    HTTPTransfer transfer;
    transfer.SendRequest("127.0.0.1:70000", kRequest);
    transfer.WaitFor();
    EXPECT_EQ(transfer.GetResult(), HTTPTransfer::kConnectFailed);
}

// Passes if the destructor returns while a request is still in flight against a server that never
// answers.
TEST(HTTPTransferTest, DestroyingARunningTransferStopsIt)
{
    LoopbackServer server({{}, true});
    ASSERT_NE(server.Port(), 0);
    {
        HTTPTransfer transfer;
        transfer.SendRequest(server.Url(), kRequest);
        ASSERT_TRUE(server.WaitForRequest(kRequestTimeoutMs));
    }
    // Reaching this line means the scope exited without hanging or crashing.
    SUCCEED();
}

// A second SendRequest on the same object must stop the first transfer, which would otherwise wait
// forever.
TEST(HTTPTransferTest, ASecondRequestReplacesTheFirst)
{
    LoopbackServer hanging({{}, true});
    LoopbackServer answering({{"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"}, false});
    ASSERT_NE(hanging.Port(), 0);
    ASSERT_NE(answering.Port(), 0);
    HTTPTransfer transfer;
    transfer.SendRequest(hanging.Url(), kRequest);
    // Waiting for the hanging server's request makes sure the first transfer is in flight when it
    // is replaced.
    ASSERT_TRUE(hanging.WaitForRequest(kRequestTimeoutMs));
    transfer.SendRequest(answering.Url(), kRequest);
    transfer.WaitFor();
    // The result and content come from the second server alone.
    EXPECT_EQ(transfer.GetResult(), HTTPTransfer::kDone);
    EXPECT_EQ(transfer.GetContent(), "ok");
}

} // namespace
