// IPv4 sockets on loopback: connecting by address and by name, peers,
// counted reads, discarding, and failures.
#include "http/wire/XCSocket.h"

#include "HttpTestSupport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <string>

namespace {

TEST(Socket, ConnectsByAddressAndByName) {
    XCSocket listening;
    ASSERT_TRUE(listening.listen(0, htonl(INADDR_LOOPBACK), true));
    const int port = listening.getLocalPort();
    ASSERT_GT(port, 0);
    for (const char* host : {"127.0.0.1", "localhost"}) {
        XCSocket client;
        ASSERT_TRUE(client.connect(host, port)) << host;
        XCSocket server;
        ASSERT_TRUE(server.accept(listening, 2000)) << host;
        EXPECT_TRUE(client.isConnected());
        XCString peer;
        ASSERT_TRUE(server.getPeerAddress(peer));
        EXPECT_STREQ(peer.data(), "127.0.0.1");
        EXPECT_EQ(client.send("ping", 4), 4);
        char buffer[8] = {};
        EXPECT_EQ(server.receive(buffer, sizeof buffer, 2000), 4);
        EXPECT_STREQ(buffer, "ping");
    }
    // Nothing waiting: the accept times out.
    XCSocket none;
    EXPECT_FALSE(none.accept(listening, 50));
    EXPECT_FALSE(none.isOpen());
}

TEST(Socket, Failures) {
    XCSocket listening;
    ASSERT_TRUE(listening.listen(0, htonl(INADDR_LOOPBACK), true));
    const int port = listening.getLocalPort();

    XCSocket busy;
    EXPECT_FALSE(busy.listen(port, htonl(INADDR_LOOPBACK), false));
    EXPECT_FALSE(busy.isOpen());

    listening.close();
    XCSocket client;
    EXPECT_FALSE(client.connect("127.0.0.1", port)); // nobody listens any more
    EXPECT_FALSE(client.isOpen());
    EXPECT_FALSE(client.connect(nullptr, 80));
    EXPECT_FALSE(client.connect("127.0.0.1", 0));

    XCSocket closed;
    char buffer[4];
    EXPECT_EQ(closed.send("x", 1), -1);
    EXPECT_EQ(closed.receive(buffer, 4, 0), -1);
    EXPECT_EQ(closed.close(), 0);
    XCString peer("unchanged");
    EXPECT_FALSE(closed.getPeerAddress(peer));
    EXPECT_FALSE(closed.accept(listening, 10));
}

TEST(Socket, ReadsAreCountedPeeksAreNot) {
    XCSocket server;
    XCSocket client;
    ASSERT_TRUE(httptest::openPair(server, client));
    const std::string data(3000, 'd');
    ASSERT_EQ(client.send(data.data(), static_cast<int>(data.size())), 3000);
    char buffer[4096];
    int peeked = 0;
    for (int i = 0; i < 100 && peeked < 3000; ++i)
        peeked = server.peek(buffer, sizeof buffer, 2000);
    EXPECT_EQ(peeked, 3000);
    EXPECT_EQ(server.getReceivedCount(), 0u);
    EXPECT_EQ(server.receive(buffer, 1000, 2000), 1000);
    EXPECT_EQ(server.getReceivedCount(), 1000u);
    // Discard stops at the end of what is there (a read shorter than asked).
    server.discard(5000);
    EXPECT_EQ(server.getReceivedCount(), 3000u);
    EXPECT_EQ(server.receive(buffer, 10, 50), -1); // nothing more within the wait
    EXPECT_EQ(server.receive(buffer, 10, 0), -1);  // nor without a wait
    // Without a wait, bytes already there are read at once.
    ASSERT_EQ(client.send("abc", 3), 3);
    EXPECT_EQ(server.peek(buffer, 3, 2000), 3);
    EXPECT_EQ(server.receive(buffer, 10, 0), 3);
    EXPECT_EQ(server.getReceivedCount(), 3003u);

    // A move hands the descriptor and its count over and leaves the source closed.
    XCSocket moved(std::move(server));
    EXPECT_FALSE(server.isOpen());
    EXPECT_TRUE(moved.isOpen());
    EXPECT_EQ(moved.getReceivedCount(), 3003u);

    // The end of the stream reads as 0, with a wait or without once it came.
    client.close();
    EXPECT_EQ(moved.receive(buffer, 10, 2000), 0);
    EXPECT_EQ(moved.receive(buffer, 10, 0), 0);
}

// Held bytes (a body the connection loop gathered) are handed out before
// the descriptor's, by receive piece by piece or by takeHeld at once, and
// counted either way; takeHeld hands over the held text itself where no
// piece of it was handed out yet.
TEST(Socket, HeldBytesAreTakenAtOnceAndCounted) {
    XCSocket server;
    XCSocket client;
    ASSERT_TRUE(httptest::openPair(server, client));
    std::string body(100000, 'b');
    const char* const bytes = body.data();
    server.holdReceived(std::move(body));
    std::string taken;
    EXPECT_EQ(server.takeHeld(taken), 100000u);
    EXPECT_EQ(taken.data(), bytes) << "handed over without a copy";
    EXPECT_EQ(taken, std::string(100000, 'b'));
    EXPECT_EQ(server.getHeldCount(), 0u);
    EXPECT_EQ(server.getReceivedCount(), 100000u);

    server.holdReceived(std::string("headtail"));
    char buffer[16];
    EXPECT_EQ(server.receive(buffer, 4, 0), 4);
    EXPECT_EQ(server.takeHeld(taken), 4u);
    EXPECT_EQ(taken, "tail");
    EXPECT_EQ(server.getReceivedCount(), 100008u);
    // What follows comes from the descriptor.
    ASSERT_EQ(client.send("next", 4), 4);
    EXPECT_EQ(server.receive(buffer, 4, 2000), 4);
    EXPECT_EQ(std::string(buffer, 4), "next");
    EXPECT_EQ(server.takeHeld(taken), 0u);
    EXPECT_EQ(taken, "");
}

// A socket holding its unsent bytes never waits while they stay within the
// limit: what the peer does not take yet is kept and leaves, in order and
// behind nothing sent later, as the owner sends it once the peer reads. A
// send past the limit to a peer that takes nothing fails after the wait,
// and what was kept is dropped.
TEST(Socket, UnsentBytesAreKeptInOrderUpToTheLimit) {
    XCSocket server;
    XCSocket client;
    ASSERT_TRUE(httptest::openPair(server, client));
    const int small = 4096;
    ::setsockopt(client.getHandle(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    ::setsockopt(server.getHandle(), SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    const size_t kLimit = 64 * 1024;
    server.holdUnsent(kLimit, 200);
    std::string sent;
    for (int i = 0; i < 2000 && server.getUnsentCount() < kLimit / 2; ++i) {
        const std::string piece = std::to_string(i) + std::string(997, static_cast<char>('a' + i % 26));
        ASSERT_EQ(server.send(piece.data(), static_cast<int>(piece.size())), static_cast<int>(piece.size()));
        sent += piece;
    }
    ASSERT_GE(server.getUnsentCount(), kLimit / 2);
    ASSERT_LE(server.getUnsentCount(), kLimit);

    std::string got;
    char buffer[8192];
    for (int round = 0; round < 100000 && got.size() < sent.size(); ++round) {
        const int n = client.receive(buffer, sizeof buffer, 2000);
        ASSERT_GT(n, 0) << got.size() << " of " << sent.size();
        got.append(buffer, static_cast<size_t>(n));
        if (round == 0) {
            // Sent while bytes are still kept: it goes behind them, though
            // the socket has room for it now.
            const std::string tail = "tail";
            ASSERT_EQ(server.send(tail.data(), 4), 4);
            sent += tail;
        }
        ASSERT_GE(server.sendUnsent(), 0);
    }
    EXPECT_EQ(server.getUnsentCount(), 0u);
    EXPECT_TRUE(got == sent) << got.size() << " of " << sent.size();

    // Nothing read from now on: past the limit the send gives up.
    const std::string big(kLimit, 'z');
    EXPECT_EQ(server.send(big.data(), static_cast<int>(big.size())), static_cast<int>(big.size()));
    EXPECT_GT(server.getUnsentCount(), 0u);
    EXPECT_EQ(server.send(big.data(), static_cast<int>(big.size())), -1);
    EXPECT_EQ(server.getUnsentCount(), 0u);
}

// The files of unsent bytes of every socket together keep at most the
// process's bound of bytes and of files: a socket that finds the others
// holding them waits for its peer as one past its own limit does, and once
// they are given back it keeps its bytes again. (The bound is made small
// here; the process's is kUnsentFilesLimit and the descriptors' share.)
TEST(Socket, TheFilesOfUnsentBytesOfEverySocketKeepTheProcesssBound) {
    struct Restore {
        ~Restore() { XCSocket::boundUnsentFiles(XCSocket::kUnsentFilesLimit, XCSocket::kUnsentFilesAny); }
    } restore;
    const size_t kPiece = 1024 * 1024;
    const std::string piece(kPiece, 'u');
    const auto stalledPair = [](XCSocket& server, XCSocket& client) {
        if (!httptest::openPair(server, client))
            return false;
        const int small = 4096;
        ::setsockopt(client.getHandle(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        ::setsockopt(server.getHandle(), SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
        server.holdUnsent(1024, 100, 4 * kPiece);
        return true;
    };
    const struct {
        const char* what;
        uint64_t bytes;
        int files;
    } cases[] = {
        {"bytes", 3 * kPiece / 2, XCSocket::kUnsentFilesAny},
        {"files", XCSocket::kUnsentFilesLimit, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(XCSocket::unsentFileBytes(), 0u);
        XCSocket::boundUnsentFiles(c.bytes, c.files);
        XCSocket first, firstPeer, second, secondPeer;
        ASSERT_TRUE(stalledPair(first, firstPeer));
        ASSERT_TRUE(stalledPair(second, secondPeer));
        ASSERT_EQ(first.send(piece.data(), static_cast<int>(kPiece)), static_cast<int>(kPiece));
        EXPECT_GE(XCSocket::unsentFileBytes(), kPiece / 2);
        EXPECT_EQ(XCSocket::unsentFileCount(), 1);
        // The second finds no room beside the first: its send waits for its
        // peer, which takes nothing, and fails.
        EXPECT_EQ(second.send(piece.data(), static_cast<int>(kPiece)), -1);
        EXPECT_EQ(XCSocket::unsentFileCount(), 1);
        first.close();
        EXPECT_EQ(XCSocket::unsentFileBytes(), 0u);
        EXPECT_EQ(XCSocket::unsentFileCount(), 0);
        ASSERT_EQ(second.send(piece.data(), static_cast<int>(kPiece)), static_cast<int>(kPiece));
        EXPECT_EQ(XCSocket::unsentFileCount(), 1);
        second.close();
        EXPECT_EQ(XCSocket::unsentFileBytes(), 0u);
    }
}

TEST(Socket, ShutdownWakesABlockedRead) {
    XCSocket server;
    XCSocket client;
    ASSERT_TRUE(httptest::openPair(server, client));
    server.shutdownBoth();
    char buffer[4];
    EXPECT_EQ(server.receive(buffer, 4, 2000), 0);
    EXPECT_LE(server.send("x", 1), 0);
}

} // namespace
