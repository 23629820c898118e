/*
 * Tests TcpSocket and ResolveHost over loopback. It covers address resolution with its port range
 * checks, a full connect, send and receive exchange with a LoopbackServer, how a refused
 * connection is reported, and the failure results a never-opened socket gives. Connect may finish
 * at once or return InProgress, so the tests wait for writability and then ask ConnectSucceeded.
 * Sends and receives loop because each call may move only part of the data or return kWouldBlock.
 */
#include "platform/net/TcpSocket.h"

#include "tests/support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <netinet/in.h>

using Platform::SocketAddress;
using Platform::TcpSocket;

namespace {

// Bound on every readiness wait, so a stuck socket fails the test instead of hanging it.
constexpr int kWaitMs = 5000;

// Waits until the socket is ready for the asked direction, within kWaitMs.
TcpSocket::WaitResult WaitReady(TcpSocket& socket, bool read, bool write)
{
    return socket.Wait(read, write, kWaitMs);
}

TEST(TcpSocketTest, ResolvesDottedAddressesAndChecksThePort)
{
    SocketAddress address;
    ASSERT_TRUE(Platform::ResolveHost("127.0.0.1", 8080, address));
    // ResolveHost fills a generic storage. A dotted IPv4 string must give an AF_INET address, so
    // the storage is read as sockaddr_in and its fields are converted from network order.
    const auto* ipv4 = reinterpret_cast<const sockaddr_in*>(&address.storage);
    EXPECT_EQ(ipv4->sin_family, AF_INET);
    EXPECT_EQ(ntohs(ipv4->sin_port), 8080);
    EXPECT_EQ(ntohl(ipv4->sin_addr.s_addr), uint32_t(INADDR_LOOPBACK));

    // Port 0, a negative port and 65536 (one past the 16-bit range) are each refused, and so is an
    // empty host.
    for (int port : {0, -1, 65536})
        EXPECT_FALSE(Platform::ResolveHost("127.0.0.1", port, address)) << port;
    EXPECT_FALSE(Platform::ResolveHost("", 80, address));
}

TEST(TcpSocketTest, SendsAndReceivesOverLoopback)
{
    TestSupport::LoopbackServer server({{"answer"}, false});
    // A port of 0 is treated as the server failing to start.
    ASSERT_NE(server.Port(), 0);
    SocketAddress address;
    ASSERT_TRUE(Platform::ResolveHost("127.0.0.1", server.Port(), address));

    TcpSocket socket;
    ASSERT_TRUE(socket.Open());
    const TcpSocket::ConnectResult connect = socket.Connect(address);
    ASSERT_NE(connect, TcpSocket::ConnectResult::Failed);
    // A pending connect has finished once the socket is writable, and ConnectSucceeded then tells
    // whether it worked.
    if (connect == TcpSocket::ConnectResult::InProgress) {
        ASSERT_EQ(WaitReady(socket, false, true), TcpSocket::WaitResult::Ready);
        ASSERT_TRUE(socket.ConnectSucceeded());
    }
    const std::string request = "PING\r\n\r\n";
    size_t sent = 0;
    // Send may take only part of the buffer, so each pass resumes at offset sent until all 8 bytes
    // of the request are out.
    while (sent < request.size()) {
        ASSERT_EQ(WaitReady(socket, false, true), TcpSocket::WaitResult::Ready);
        const long count = socket.Send(request.data() + sent, request.size() - sent);
        ASSERT_GE(count, 0);
        sent += size_t(count);
    }

    std::string received;
    for (;;) {
        ASSERT_EQ(WaitReady(socket, true, false), TcpSocket::WaitResult::Ready);
        char buffer[64];
        const long count = socket.Receive(buffer, sizeof(buffer));
        // kWouldBlock after a ready wait just means wait again. A count of 0 means the server
        // closed the connection, which ends the reply.
        if (count == TcpSocket::kWouldBlock)
            continue;
        ASSERT_GE(count, 0);
        if (count == 0)
            break;
        received.append(buffer, size_t(count));
    }
    EXPECT_EQ(received, "answer");
    // The server keeps what it read, so this checks the request arrived whole and in order.
    EXPECT_EQ(server.Request(), request);
}

TEST(TcpSocketTest, RefusedConnectionIsReported)
{
    // A loopback port with no listener, so the connect has to be refused.
    const int port = TestSupport::UnusedLoopbackPort();
    ASSERT_NE(port, 0);
    SocketAddress address;
    ASSERT_TRUE(Platform::ResolveHost("127.0.0.1", port, address));
    TcpSocket socket;
    ASSERT_TRUE(socket.Open());
    const TcpSocket::ConnectResult connect = socket.Connect(address);
    // Refusal can come at once as Failed, or later as a failed wait or a connect that did not
    // succeed.
    if (connect == TcpSocket::ConnectResult::InProgress) {
        const TcpSocket::WaitResult wait = WaitReady(socket, false, true);
        EXPECT_TRUE(wait == TcpSocket::WaitResult::Failed || !socket.ConnectSucceeded());
    } else {
        EXPECT_EQ(connect, TcpSocket::ConnectResult::Failed);
    }
}

TEST(TcpSocketTest, ClosedSocketRefusesEverything)
{
    TcpSocket socket;
    EXPECT_FALSE(socket.IsOpen());
    char byte = 0;
    // A default-constructed socket is closed: the transfers return -1, and Wait and Connect return
    // Failed.
    EXPECT_EQ(socket.Send(&byte, 1), -1);
    EXPECT_EQ(socket.Receive(&byte, 1), -1);
    EXPECT_EQ(socket.Wait(true, false, 0), TcpSocket::WaitResult::Failed);
    EXPECT_EQ(socket.Connect(SocketAddress()), TcpSocket::ConnectResult::Failed);
}

} // namespace
