#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "LinePeers.h"
#include "drivers/lines/XCConnectionRS.h"
#include "drivers/lines/XCConnectionTCP.h"
#include "drivers/lines/XCConnectionUDP.h"
#include "foundation/sys/ThreadSupport.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"

namespace {
// A socket of the test bound to 127.0.0.1 on a port the system chooses.
int boundSocket(int type, int& port) {
    int fd = socket(AF_INET, type, 0);
    sockaddr_in a;
    std::memset(&a, 0, sizeof(a));
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    socklen_t len = sizeof(a);
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    return fd;
}

int readSome(XCConnection& c, uint8_t* buffer, int size) {
    for (int i = 0; i < 200; ++i) {
        int got = c.read(buffer, size, size);
        if (got != 0)
            return got;
        sleepMs(5);
    }
    return 0;
}
} // namespace

TEST(XCConnection, SerialSpeedKeysLoadAndSave) {
    struct Case {
        const wchar_t* baudRate;
        const wchar_t* comBaudRate;
        int code;
        const wchar_t* savedCom;
    } cases[] = {
        {L"57600", nullptr, 4097, L"57600"}, {L"115200", L"9600", 4098, L"115200"},
        {L"fast", L"9600", 13, L"9600"},     {L"fast", L"slow", 14, L"19200"},
        {nullptr, nullptr, 14, L"19200"},
    };
    for (const Case& c : cases) {
        XmlDocument doc;
        XmlNode* root = doc.createRoot(L"line");
        root->setChildInt(L"port", 3);
        if (c.baudRate)
            root->setChildText(L"baudRate", c.baudRate);
        if (c.comBaudRate)
            root->setChildText(L"comBaudRate", c.comBaudRate);
        XCConnectionRS rs;
        ASSERT_EQ(1, rs.loadConfig(root));
        EXPECT_EQ(c.code, rs.getSpeed());
        EXPECT_EQ(3, rs.getPort());
        EXPECT_EQ(1, rs.matchesConfig(root));
        XmlDocument out;
        XmlNode* saved = out.createRoot(L"line");
        rs.saveConfig(saved);
        XCWString text;
        saved->getChildText(text, L"baudRate", L"?");
        EXPECT_STREQ(c.baudRate ? c.baudRate : L"", text.data());
        saved->getChildText(text, L"comBaudRate", L"?");
        EXPECT_STREQ(c.savedCom, text.data());
        EXPECT_EQ(3, saved->getChildInt(L"port", 0));
    }
}

TEST(XCConnection, SerialPortThroughTheHostRoot) {
    PtyPair pty;
    ASSERT_TRUE(pty.ready());
    XCConnectionRS rs;
    rs.setPort(0); // device -1 does not exist
    EXPECT_EQ(0, rs.open());
    EXPECT_EQ(0, rs.isOpen());
    rs.setPort(3);                     // ttyS2 is a link to the other pty end
    rs.setLineParameters(13, 8, 0, 1); // closed: nothing happens
    rs.setPort(2);
    ASSERT_EQ(1, rs.open());
    EXPECT_EQ(1, rs.open());
    rs.setLineParameters(13, 8, 0, 1);
    EXPECT_EQ(14, rs.getSpeed());
    uint8_t buffer[8];
    uint32_t begin = getTickCountMs();
    EXPECT_EQ(0, rs.read(buffer, sizeof(buffer), 0));
    EXPECT_GE(tickDiffMs(getTickCountMs(), begin), 4);
    rs.close();
    EXPECT_EQ(-1, rs.read(buffer, sizeof(buffer), 8));
    EXPECT_EQ(0, rs.write(buffer, 1));
}

TEST(XCConnection, NetworkKeysAndPeers) {
    XmlDocument doc;
    XmlNode* a = doc.createRoot(L"line");
    a->setChildText(L"address", L"10.0.0.5");
    a->setChildInt(L"socket", 502);
    XCConnectionTCP tcp;
    tcp.loadConfig(a);
    EXPECT_EQ(1, tcp.matchesConfig(a));
    a->setChildInt(L"socket", 503);
    EXPECT_EQ(0, tcp.matchesConfig(a));

    // TCP: a peer that closes its side is noticed before the next request.
    int port = 0;
    int listener = boundSocket(SOCK_STREAM, port);
    listen(listener, 1);
    tcp.setAddress("127.0.0.1", port);
    ASSERT_EQ(1, tcp.open());
    int peer = accept(listener, nullptr, nullptr);
    EXPECT_EQ(1, tcp.isPeerConnected());
    const uint8_t hello[3] = {1, 2, 3};
    ASSERT_EQ(3, send(peer, hello, 3, 0));
    uint8_t buffer[16];
    EXPECT_EQ(3, readSome(tcp, buffer, sizeof(buffer)));
    close(peer);
    sleepMs(20);
    EXPECT_EQ(0, tcp.read(buffer, sizeof(buffer), 16));
    EXPECT_EQ(0, tcp.isPeerConnected());
    tcp.reconnect();
    EXPECT_EQ(1, tcp.isPeerConnected());
    close(listener);

    // UDP: only the peer's datagrams are taken; others are dropped.
    int peerPort = 0, strangerPort = 0;
    int udpPeer = boundSocket(SOCK_DGRAM, peerPort);
    int stranger = boundSocket(SOCK_DGRAM, strangerPort);
    XCConnectionUDP udp;
    EXPECT_EQ(0, udp.open()); // no address
    udp.setAddress("127.0.0.1", peerPort);
    ASSERT_EQ(1, udp.open());
    ASSERT_EQ(1, udp.write(hello, 3));
    sockaddr_in from;
    socklen_t fromLen = sizeof(from);
    ASSERT_EQ(3, recvfrom(udpPeer, buffer, sizeof(buffer), 0, reinterpret_cast<sockaddr*>(&from), &fromLen));
    const uint8_t forged[2] = {9, 9};
    sendto(stranger, forged, 2, 0, reinterpret_cast<sockaddr*>(&from), fromLen);
    sendto(udpPeer, hello, 3, 0, reinterpret_cast<sockaddr*>(&from), fromLen);
    EXPECT_EQ(3, readSome(udp, buffer, sizeof(buffer)));
    EXPECT_EQ(1, buffer[0]);
    close(udpPeer);
    close(stranger);
}

// A datagram longer than the reader's buffer comes in parts, whole and before
// the next one (a receive into the buffer would drop its end); a flush or a
// close drops the part not read yet.
TEST(XCConnection, AUdpDatagramLongerThanTheReadersBufferComesInParts) {
    int peerPort = 0;
    int udpPeer = boundSocket(SOCK_DGRAM, peerPort);
    XCConnectionUDP udp;
    udp.setAddress("127.0.0.1", peerPort);
    ASSERT_EQ(1, udp.open());
    const uint8_t hello[1] = {7};
    ASSERT_EQ(1, udp.write(hello, 1));
    sockaddr_in from;
    socklen_t fromLen = sizeof(from);
    uint8_t scratch[16];
    ASSERT_EQ(1,
              recvfrom(udpPeer, scratch, sizeof(scratch), 0, reinterpret_cast<sockaddr*>(&from), &fromLen));
    std::vector<uint8_t> longOne(1300);
    for (size_t i = 0; i < longOne.size(); ++i)
        longOne[i] = static_cast<uint8_t>(i * 7 + 3);
    const uint8_t next[3] = {1, 2, 3};
    auto send = [&](const uint8_t* bytes, size_t length) {
        ASSERT_EQ(static_cast<ssize_t>(length),
                  sendto(udpPeer, bytes, length, 0, reinterpret_cast<sockaddr*>(&from), fromLen));
    };
    uint8_t buffer[512];

    send(longOne.data(), longOne.size());
    send(next, sizeof(next));
    std::vector<uint8_t> got;
    while (got.size() < longOne.size()) {
        ASSERT_EQ(1, udp.waitReadable(30000));
        const int n = udp.read(buffer, sizeof(buffer), 0);
        ASSERT_GT(n, 0);
        ASSERT_LE(n, static_cast<int>(sizeof(buffer)));
        got.insert(got.end(), buffer, buffer + n);
    }
    EXPECT_EQ(got, longOne);
    ASSERT_EQ(1, udp.waitReadable(30000));
    ASSERT_EQ(3, udp.read(buffer, sizeof(buffer), 0)) << "the next datagram, alone";
    EXPECT_EQ(0, std::memcmp(buffer, next, sizeof(next)));
    EXPECT_EQ(0, udp.waitReadable(0));

    // Flushed after its first part: nothing of it is left to read.
    send(longOne.data(), longOne.size());
    ASSERT_EQ(1, udp.waitReadable(30000));
    ASSERT_EQ(512, udp.read(buffer, sizeof(buffer), 0));
    udp.flush();
    EXPECT_EQ(0, udp.waitReadable(0));
    send(next, sizeof(next));
    ASSERT_EQ(1, udp.waitReadable(30000));
    EXPECT_EQ(3, udp.read(buffer, sizeof(buffer), 0));

    // Closed after its first part: the endpoint opened again starts empty.
    send(longOne.data(), longOne.size());
    ASSERT_EQ(1, udp.waitReadable(30000));
    ASSERT_EQ(512, udp.read(buffer, sizeof(buffer), 0));
    udp.close();
    ASSERT_EQ(1, udp.open());
    EXPECT_EQ(0, udp.waitReadable(0));
    close(udpPeer);
}

// The receive loop blocks in waitReadable instead of sleeping between reads:
// it must give 1 as soon as bytes are there, 0 when the time passes without
// any, and 0 (never 1) for an end of stream, which stays readable for ever
// with nothing to read and would make the loop spin until its time-out.
TEST(XCConnection, WaitReadableWakesOnBytesAndNotOnAnEndOfStream) {
    uint8_t buffer[16];
    const uint8_t hello[3] = {1, 2, 3};

    // TCP.
    int port = 0;
    int listener = boundSocket(SOCK_STREAM, port);
    listen(listener, 1);
    XCConnectionTCP tcp;
    EXPECT_EQ(-1, tcp.waitReadable(0)) << "not open";
    tcp.setAddress("127.0.0.1", port);
    ASSERT_EQ(1, tcp.open());
    int peer = accept(listener, nullptr, nullptr);
    EXPECT_EQ(0, tcp.waitReadable(0));
    EXPECT_EQ(0, tcp.waitReadable(10));
    std::thread sender([peer, &hello] { send(peer, hello, 3, 0); });
    EXPECT_EQ(1, tcp.waitReadable(30000));
    sender.join();
    EXPECT_EQ(3, tcp.read(buffer, sizeof(buffer), 16));
    close(peer);
    EXPECT_EQ(0, tcp.waitReadable(20)) << "an end of stream is nothing to read";
    EXPECT_EQ(0, tcp.read(buffer, sizeof(buffer), 16));
    tcp.close();
    close(listener);

    // UDP: an empty datagram counts, so that read takes it off the queue.
    int peerPort = 0;
    int udpPeer = boundSocket(SOCK_DGRAM, peerPort);
    XCConnectionUDP udp;
    EXPECT_EQ(-1, udp.waitReadable(0));
    udp.setAddress("127.0.0.1", peerPort);
    ASSERT_EQ(1, udp.open());
    EXPECT_EQ(0, udp.waitReadable(10));
    ASSERT_EQ(1, udp.write(hello, 3));
    sockaddr_in from;
    socklen_t fromLen = sizeof(from);
    ASSERT_EQ(3, recvfrom(udpPeer, buffer, sizeof(buffer), 0, reinterpret_cast<sockaddr*>(&from), &fromLen));
    sendto(udpPeer, hello, 0, 0, reinterpret_cast<sockaddr*>(&from), fromLen);
    sendto(udpPeer, hello, 3, 0, reinterpret_cast<sockaddr*>(&from), fromLen);
    EXPECT_EQ(1, udp.waitReadable(30000));
    EXPECT_EQ(0, udp.read(buffer, sizeof(buffer), 16)) << "the empty datagram";
    EXPECT_EQ(1, udp.waitReadable(30000));
    EXPECT_EQ(3, udp.read(buffer, sizeof(buffer), 16));
    EXPECT_EQ(0, udp.waitReadable(0));
    close(udpPeer);

    // Serial: bytes written at the far end of the pseudo-terminal.
    PtyPair pty;
    ASSERT_TRUE(pty.ready());
    XCConnectionRS rs;
    rs.setPort(2);
    EXPECT_EQ(-1, rs.waitReadable(0));
    ASSERT_EQ(1, rs.open());
    EXPECT_EQ(0, rs.waitReadable(10));
    int far = open(pty.slaveEnd().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(far, 0);
    ASSERT_EQ(3, write(far, hello, 3));
    int got = 0;
    while (got < 3 && rs.waitReadable(30000) == 1) {
        int n = rs.read(buffer + got, static_cast<int>(sizeof(buffer)) - got, 3 - got);
        ASSERT_GE(n, 0);
        got += n;
    }
    EXPECT_EQ(3, got);
    EXPECT_EQ(0, rs.waitReadable(0));
    close(far);
    rs.close();
}

// Before a request the line asks once whether the peer is still there and
// drops what came unasked: bytes waiting are dropped and the peer counts as
// there; a peer that sent bytes and then closed counts as gone once they are
// dropped; without dropping, waiting bytes stay for the next read.
TEST(XCConnection, PrepareForRequestDropsUnaskedBytesAndSeesAPeerThatLeft) {
    int port = 0;
    int listener = boundSocket(SOCK_STREAM, port);
    listen(listener, 2);
    XCConnectionTCP tcp;
    EXPECT_EQ(0, tcp.prepareForRequest(true)) << "not open";
    tcp.setAddress("127.0.0.1", port);
    ASSERT_EQ(1, tcp.open());
    int peer = accept(listener, nullptr, nullptr);
    EXPECT_EQ(1, tcp.prepareForRequest(true)) << "nothing received";

    const uint8_t stale[5] = {7, 7, 7, 7, 7};
    ASSERT_EQ(5, send(peer, stale, 5, 0));
    ASSERT_EQ(1, tcp.waitReadable(30000));
    EXPECT_EQ(1, tcp.prepareForRequest(false)) << "kept for the next read";
    uint8_t buffer[16];
    EXPECT_EQ(5, tcp.read(buffer, sizeof(buffer), 16));
    ASSERT_EQ(5, send(peer, stale, 5, 0));
    ASSERT_EQ(1, tcp.waitReadable(30000));
    EXPECT_EQ(1, tcp.prepareForRequest(true));
    EXPECT_EQ(0, tcp.read(buffer, sizeof(buffer), 16)) << "the unasked bytes were dropped";

    // Bytes, then the end: dropped, and the peer is gone.
    ASSERT_EQ(5, send(peer, stale, 5, 0));
    close(peer);
    ASSERT_EQ(1, tcp.waitReadable(30000)) << "the bytes before the end can be read";
    EXPECT_EQ(0, tcp.prepareForRequest(true));
    EXPECT_EQ(0, tcp.waitReadable(20)) << "an end of stream is nothing to read";
    tcp.reconnect();
    peer = accept(listener, nullptr, nullptr);
    EXPECT_EQ(1, tcp.prepareForRequest(true)) << "a new connection";
    close(peer);
    tcp.close();
    close(listener);
}
