#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "http/wire/XCHttpClient.h"
#include "http/wire/XCHttpClientManager.h"
#include "platform/XCClock.h"
#include "support/PeerProcess.h"
#include "support/WaitUntil.h"

namespace {

// The python http.server fixture of tests/peers, shared by the tests of
// this file.
class HttpClientPeer : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_peer = new PeerProcess({"/usr/bin/python3", std::string(TELVARO_PEERS_DIR) + "/http_fixture.py"});
        const std::string line = s_peer->readLine(20000);
        s_port = line.rfind("PORT ", 0) == 0 ? std::stoi(line.substr(5)) : 0;
    }
    static void TearDownTestSuite() {
        delete s_peer;
        s_peer = nullptr;
    }
    void SetUp() override { ASSERT_GT(s_port, 0) << s_peer->errorOutput(); }

    // The next request line the peer noted.
    static std::string nextRequest() { return s_peer->readLine(10000); }

    static PeerProcess* s_peer;
    static int s_port;
};

PeerProcess* HttpClientPeer::s_peer = nullptr;
int HttpClientPeer::s_port = 0;

std::string clientBody(XCHttpClient& client, int* result = nullptr) {
    std::string body;
    const int r = client.readBody(body);
    if (result)
        *result = r;
    return body;
}

TEST_F(HttpClientPeer, AnswersADigestChallengeOnceWithVerifiedCredentials) {
    XCHttpClient client;
    EXPECT_EQ(200, client.get("127.0.0.1", s_port, "/digest-ok", "u", "p"));
    EXPECT_EQ("granted", clientBody(client));
    EXPECT_EQ("REQ GET /digest-ok - - -", nextRequest());
    EXPECT_EQ("REQ GET /digest-ok Digest auth 1", nextRequest());
    // The remembered challenge goes out at once with the next request.
    EXPECT_EQ(200, client.get("127.0.0.1", s_port, "/digest-ok", "u", "p"));
    clientBody(client);
    EXPECT_EQ("REQ GET /digest-ok Digest auth 1", nextRequest());
}

TEST_F(HttpClientPeer, ASecond401IsReturnedAndBasicIsRefused) {
    XCHttpClient client;
    EXPECT_EQ(401, client.get("127.0.0.1", s_port, "/digest-always", "u", "p"));
    EXPECT_EQ("REQ GET /digest-always - - -", nextRequest());
    EXPECT_EQ("REQ GET /digest-always Digest auth 1", nextRequest());

    XCHttpClient basic;
    EXPECT_EQ(-2, basic.get("127.0.0.1", s_port, "/basic", "u", "p"));
    EXPECT_EQ("REQ GET /basic - - -", nextRequest());
    // Without credentials the 401 itself is the answer.
    XCHttpClient anonymous;
    EXPECT_EQ(401, anonymous.get("127.0.0.1", s_port, "/basic", nullptr, nullptr));
    EXPECT_EQ("denied", clientBody(anonymous));
    nextRequest();
}

TEST_F(HttpClientPeer, PutAnswersTheChallengeWithTheBodyHash) {
    XCHttpClient client;
    const std::string body = "<a>1</a>";
    EXPECT_EQ(200, client.put("127.0.0.1", s_port, "/digest-ok", body.data(), static_cast<int>(body.size()),
                              "u", "p"));
    nextRequest();
    EXPECT_EQ("REQ PUT /digest-ok Digest auth-int 1", nextRequest());
}

TEST_F(HttpClientPeer, DecodesBodiesOfEveryFraming) {
    const std::string compressed = [] {
        std::string text;
        for (int i = 0; i < 20; ++i)
            text += "compressed text ";
        return text;
    }();
    const struct {
        const char* path;
        std::string expected;
    } cases[] = {
        {"/mixedcase", "hello"},      {"/chunked", "hello world"},      {"/deflate-zlib", compressed},
        {"/deflate-raw", compressed}, {"/deflate-chunked", compressed},
    };
    XCHttpClient client;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        ASSERT_EQ(200, client.get("127.0.0.1", s_port, c.path, nullptr, nullptr));
        int result = 1;
        EXPECT_EQ(c.expected, clientBody(client, &result));
        EXPECT_EQ(0, result);
        nextRequest();
    }
}

TEST_F(HttpClientPeer, ReadByteEndsAfterTheZeroChunk) {
    XCHttpClient client;
    ASSERT_EQ(200, client.get("127.0.0.1", s_port, "/chunked", nullptr, nullptr));
    std::string text;
    for (int c = client.readByte(); c >= 0; c = client.readByte())
        text += static_cast<char>(c);
    EXPECT_EQ("hello world", text);
    EXPECT_EQ(-1, client.readByte());
    EXPECT_FALSE(client.hasBodyError());
    nextRequest();
}

TEST_F(HttpClientPeer, MalformedAnswersGiveMinusTwo) {
    XCHttpClient client;
    ASSERT_EQ(200, client.get("127.0.0.1", s_port, "/badchunk", nullptr, nullptr));
    int result = 0;
    EXPECT_EQ("", clientBody(client, &result));
    EXPECT_EQ(-2, result);
    nextRequest();
    EXPECT_EQ(-2, client.get("127.0.0.1", s_port, "/nohead", nullptr, nullptr));
    nextRequest();
}

TEST_F(HttpClientPeer, TargetsArePercentEncodedOnce) {
    XCHttpClient client;
    ASSERT_EQ(200, client.get("127.0.0.1", s_port, "/echo?a b&c=%41\"", nullptr, nullptr));
    EXPECT_EQ("/echo?a%20b&c=%2541%22", clientBody(client));
    nextRequest();
}

// An extra header goes with every later request until set again; a name or
// value that could end the line or start another sends none.
TEST_F(HttpClientPeer, AnExtraHeaderGoesOutOnlyAsOneWholeLine) {
    const struct {
        const char* name;
        const char* value;
        const char* sent;
    } cases[] = {
        {"X-Events-Credential", "0a1b2c", "X-Events-Credential: 0a1b2c\n"},
        {"X-Events-Credential", "", nullptr},
        {"X-Events-Credential", "a\r\nEvil: 1", nullptr},
        {"X-Events-Credential", "a\nEvil: 1", nullptr},
        {"Evil: 1\r\nX-Events-Credential", "a", nullptr},
        {"X Events", "a", nullptr},
    };
    for (const auto& c : cases) {
        XCHttpClient client;
        client.setExtraHeader(c.name, XCString(c.value));
        for (int request = 0; request < 2; ++request) {
            ASSERT_EQ(200, client.get("127.0.0.1", s_port, "/headers", nullptr, nullptr));
            const std::string lines = clientBody(client);
            nextRequest();
            EXPECT_EQ(lines.find("Evil"), std::string::npos) << c.value << lines;
            if (c.sent == nullptr)
                EXPECT_EQ(lines.find(": a"), std::string::npos) << c.value << lines;
            else
                EXPECT_NE(lines.find(c.sent), std::string::npos) << lines;
        }
        client.setExtraHeader(c.name, XCString());
        ASSERT_EQ(200, client.get("127.0.0.1", s_port, "/headers", nullptr, nullptr));
        EXPECT_EQ(clientBody(client).find("X-Events-Credential"), std::string::npos);
        nextRequest();
    }
}

TEST_F(HttpClientPeer, ASilentPeerEndsTheCallWithinTheReadTimeout) {
    XCHttpClient client;
    client.setTimeouts(2000, 300);
    const uint64_t start = XCClock::monotonicMs();
    EXPECT_EQ(-2, client.get("127.0.0.1", s_port, "/silent", nullptr, nullptr));
    // The peer never answers: only the read time-out ends the call, not
    // before it and long before a load could delay it.
    const uint64_t took = XCClock::monotonicMs() - start;
    EXPECT_GE(took, 299u);
    EXPECT_LT(took, 300u + static_cast<uint64_t>(ceilingMs(20000)));
    nextRequest();
}

// An owner's abandon flag: left unset, the waits keep their bound; set
// while the client waits for a silent peer, the call ends at once as one
// without an answer, long before its bound.
TEST_F(HttpClientPeer, AnAbandonFlagEndsTheWaitForASilentPeer) {
    std::atomic<bool> abandon{false};
    XCHttpClient client;
    client.setAbandonFlag(&abandon);
    client.setTimeouts(2000, 300);
    uint64_t start = XCClock::monotonicMs();
    EXPECT_EQ(-2, client.get("127.0.0.1", s_port, "/silent", nullptr, nullptr));
    const uint64_t bounded = XCClock::monotonicMs() - start;
    EXPECT_GE(bounded, 299u);
    EXPECT_LT(bounded, 300u + static_cast<uint64_t>(ceilingMs(20000)));
    nextRequest();

    client.setTimeouts(2000, 600000);
    std::thread owner([&] {
        // Once the peer has the request, the client waits for its answer.
        nextRequest();
        abandon.store(true);
    });
    start = XCClock::monotonicMs();
    EXPECT_EQ(-2, client.get("127.0.0.1", s_port, "/silent", nullptr, nullptr));
    const uint64_t abandoned = XCClock::monotonicMs() - start;
    owner.join();
    EXPECT_LT(abandoned, static_cast<uint64_t>(ceilingMs(20000)));
}

// A caller whose server tells it that the request waits there to begin
// renews the wait for the answer head past the read time-out, as long as
// the renewal gives more: a head that comes 3 s late past a 300 ms bound is
// read whole while the renewal keeps giving 300 ms more, and the call ends
// as a time-out at the time the renewal last gave (the bound counted from
// the request's beginning there, 300 ms in), or at once past the bound
// when it gives nothing; a renewal is never asked before the bound.
TEST_F(HttpClientPeer, ARenewedWaitReadsAHeadPastTheReadTimeoutAndEndsWhereTheRenewalEnds) {
    const struct {
        const char* name;
        // The renewal, given the call's start and now.
        std::function<uint64_t(uint64_t start, uint64_t now)> renewal;
        int status;
        uint64_t atLeastMs;
        uint64_t beforeMs; // 0: the answer's own time, bounded as a ceiling
    } cases[] = {
        {"queued throughout", [](uint64_t, uint64_t now) { return now + 300; }, 200, 2999, 0},
        {"begun 300 ms in",
         [](uint64_t start, uint64_t now) { return now < start + 300 ? now + 300 : start + 300 + 300; }, -2,
         599, 2900},
        {"nothing more", [](uint64_t, uint64_t) { return uint64_t{0}; }, -2, 299, 2900},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        XCHttpClient client;
        client.setTimeouts(2000, 300);
        const uint64_t start = XCClock::monotonicMs();
        uint64_t firstAsked = 0;
        client.setHeadWaitRenewal([&](uint64_t now) {
            if (firstAsked == 0)
                firstAsked = now;
            return c.renewal(start, now);
        });
        const int status = client.get("127.0.0.1", s_port, "/stream?parts=1&delay=3000", nullptr, nullptr);
        const uint64_t took = XCClock::monotonicMs() - start;
        EXPECT_EQ(c.status, status);
        if (status == 200) {
            EXPECT_NE(std::string::npos, clientBody(client).find("<part n=\"1\"/>"));
        }
        EXPECT_GE(took, c.atLeastMs);
        EXPECT_LT(took, (c.beforeMs != 0 ? c.beforeMs : 3000) + static_cast<uint64_t>(ceilingMs(20000)));
        if (c.beforeMs != 0) {
            // Ended where the renewal ended, before the late head.
            EXPECT_LT(took, c.beforeMs);
        }
        EXPECT_GE(firstAsked, start + 299);
        EXPECT_EQ("REQ GET /stream?parts=1&delay=3000 - - -", nextRequest());
    }
}

TEST(HttpClientBounds, APeerThatNeverAcceptsEndsTheCallWithinTheReadTimeout) {
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(0, ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address));
    ASSERT_EQ(0, ::listen(listener, 1));
    ASSERT_EQ(0, ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length));
    XCHttpClient client;
    client.setTimeouts(300, 300);
    const uint64_t start = XCClock::monotonicMs();
    const int result = client.get("127.0.0.1", ntohs(address.sin_port), "/", nullptr, nullptr);
    EXPECT_TRUE(result == -1 || result == -2) << result;
    EXPECT_LT(XCClock::monotonicMs() - start, 300u + static_cast<uint64_t>(ceilingMs(20000)));
    ::close(listener);
}

TEST(HttpClientParsing, AnswerHeadsAndChunkSizes) {
    XCHttpAnswerHead head;
    const char text[] = "HTTP/1.1 401 No\r\nCONTENT-LENGTH: 12\r\nwww-authenticate:   Digest realm=\"r\"\r\n"
                        "Content-Encoding: Deflate\r\ntransfer-encoding: gzip, chunked\r\n\r\n";
    EXPECT_EQ(401, parseHttpAnswerHead(text, sizeof text - 1, head));
    EXPECT_EQ(12, head.contentLength);
    EXPECT_EQ("Digest realm=\"r\"", head.challenge);
    EXPECT_TRUE(head.deflate);
    EXPECT_TRUE(head.chunked);
    EXPECT_EQ(-2, parseHttpAnswerHead("HTTX/1.1 200 OK\r\n\r\n", 19, head));
    EXPECT_EQ(-2, parseHttpAnswerHead("HTTP/1.1 2x0 OK\r\n\r\n", 19, head));

    const struct {
        const char* line;
        long long size;
    } sizes[] = {{"1a", 26}, {"0", 0},    {"FF;ext=1", 255}, {"zz", -1},
                 {"", -1},   {"1 2", -1}, {"80000000", -1}};
    for (const auto& s : sizes)
        EXPECT_EQ(s.size, parseChunkSizeLine(s.line, static_cast<int>(std::string(s.line).size()))) << s.line;
}

TEST_F(HttpClientPeer, TheRegistryReusesFreeClientsAndDropsOnlyItsShare) {
    XCHttpClientManager manager;
    int result = 0;
    XCHttpClientManager::ClientPtr first =
        manager.get(result, "127.0.0.1", s_port, "/chunked", nullptr, nullptr);
    ASSERT_TRUE(first);
    EXPECT_EQ(200, result);
    nextRequest();
    // The first is still held: a second request gets a client of its own.
    XCHttpClientManager::ClientPtr second =
        manager.get(result, "127.0.0.1", s_port, "/mixedcase", nullptr, nullptr);
    ASSERT_TRUE(second);
    EXPECT_NE(first.get(), second.get());
    nextRequest();
    EXPECT_EQ(2u, manager.size());
    // Once its holder read the body and let it go, a client is reused.
    EXPECT_EQ("hello", clientBody(*second));
    XCHttpClient* const secondClient = second.get();
    second.reset();
    second = manager.get(result, "127.0.0.1", s_port, "/mixedcase", nullptr, nullptr);
    EXPECT_EQ(secondClient, second.get());
    nextRequest();

    // A security reload empties the registry while the client is in use:
    // the holder reads its body to the end on a client that is still whole.
    manager.removeClients(nullptr);
    EXPECT_EQ(0u, manager.size());
    EXPECT_EQ("hello world", clientBody(*first));
    EXPECT_EQ("hello", clientBody(*second));

    // A failed request leaves nothing registered.
    XCHttpClientManager::ClientPtr failed =
        manager.get(result, "127.0.0.1", s_port, "/nohead", nullptr, nullptr);
    EXPECT_FALSE(failed);
    EXPECT_EQ(-2, result);
    nextRequest();
    EXPECT_EQ(0u, manager.size());
}

} // namespace
