#include <gtest/gtest.h>

#include <string>

#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCDoStreamingHttpRequest.h"
#include "support/PeerProcess.h"
#include "support/WaitUntil.h"

namespace {

class StreamingPeer : public ::testing::Test {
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

    // Runs a forwarder to its end.
    static void runToEnd(XCDoStreamingHttpRequest& request) {
        request.setTimeouts(2000, 3000);
        ASSERT_EQ(0, request.start());
        ASSERT_TRUE(waitUntil([&] { return request.isFinished(); }, 20000));
    }
    static std::string partNumber(XCDoStreamingHttpRequest& request) {
        XmlNode* root = request.getDocument().getRoot();
        XCWString n;
        if (root)
            root->getAttribute(n, L"n", L"");
        return XCString(n.data()).data();
    }

    static PeerProcess* s_peer;
    static int s_port;
};

PeerProcess* StreamingPeer::s_peer = nullptr;
int StreamingPeer::s_port = 0;

TEST_F(StreamingPeer, KeepsTheLastPartWithQuotedOrPlainBoundaries) {
    const char* targets[] = {"/stream?parts=3", "/stream?parts=3&quoted=1", "/stream?parts=3&boundary=b-1"};
    for (const char* target : targets) {
        SCOPED_TRACE(target);
        XCDoStreamingHttpRequest request("127.0.0.1", s_port, 0, target, nullptr, nullptr, nullptr);
        runToEnd(request);
        EXPECT_EQ(200, request.getStatus());
        EXPECT_TRUE(request.isParsed());
        EXPECT_EQ("3", partNumber(request));
        EXPECT_EQ(1, request.getRequestsSent());
        s_peer->readLine();
    }
}

TEST_F(StreamingPeer, AMissingOrOverLongBoundaryOrAnErrorStatusEndsWithoutRetry) {
    const std::string longBoundary(128, 'x');
    const std::string targets[] = {"/stream?boundary=none", "/stream?boundary=" + longBoundary, "/notfound"};
    const int statuses[] = {200, 200, 404};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(targets[i]);
        XCDoStreamingHttpRequest request("127.0.0.1", s_port, 1, targets[i].c_str(), nullptr, nullptr,
                                         nullptr);
        runToEnd(request);
        EXPECT_EQ(statuses[i], request.getStatus());
        EXPECT_FALSE(request.isParsed());
        EXPECT_EQ(1, request.getRequestsSent());
        s_peer->readLine();
    }
}

TEST_F(StreamingPeer, APutIsSentOnceAndASlowAnswerAwaitedOnTheSameConnection) {
    XmlDocument body;
    body.createRoot(L"sendCommand")->setText(L"RESET_COUNTER");
    XCDoStreamingHttpRequest request("127.0.0.1", s_port, 1, "/stream?parts=2&delay=1500", &body, nullptr,
                                     nullptr);
    runToEnd(request);
    EXPECT_EQ(200, request.getStatus());
    EXPECT_EQ("2", partNumber(request));
    EXPECT_EQ(1, request.getRequestsSent());
    EXPECT_EQ("REQ PUT /stream?parts=2&delay=1500 - - -", s_peer->readLine());
}

TEST_F(StreamingPeer, ADigestChallengeStartsOneMoreAttemptWithAuthInt) {
    XCDoStreamingHttpRequest request("127.0.0.1", s_port, 0, "/stream-401?parts=3", nullptr, "u", "p");
    runToEnd(request);
    EXPECT_EQ(200, request.getStatus());
    EXPECT_EQ("3", partNumber(request));
    EXPECT_EQ(2, request.getRequestsSent());
    EXPECT_EQ("REQ GET /stream-401?parts=3 - - -", s_peer->readLine());
    EXPECT_EQ("REQ GET /stream-401?parts=3 Digest auth-int 1", s_peer->readLine());
}

TEST(StreamingParser, APartThatIsNotXmlFailsTheStream) {
    XCDoStreamingHttpRequest request("127.0.0.1", 1, 0, "/", nullptr, nullptr, nullptr);
    request.resetParser();
    const std::string stream = "HTTP/1.1 200 OK\r\nContent-Type: multipart/mixed; boundary=B\r\n\r\n"
                               "\r\n--B\r\nContent-type: image/png\r\n\r\nxx\r\n--B--";
    EXPECT_FALSE(request.parseStream(stream.data(), static_cast<int>(stream.size())));
    request.resetParser();
    const std::string good =
        "HTTP/1.1 200 OK\r\nContent-Type: multipart/mixed; boundary=B\r\n\r\n"
        "--B\r\nContent-type: text/xml\r\n\r\n<a/>\r\n--B\r\ncontent-type: TEXT/XML\r\n\r\n"
        "<b/>\r\n--B--";
    // Fed a byte at a time, as pieces may come.
    for (char c : good)
        ASSERT_TRUE(request.parseStream(&c, 1));
    EXPECT_TRUE(request.reachedEnd());
}

TEST(StreamingConnect, AFailedConnectUsesUpTheAttempts) {
    XCDoStreamingHttpRequest request("127.0.0.1", 1, 0, "/", nullptr, nullptr, nullptr);
    request.setTimeouts(500, 500);
    ASSERT_EQ(0, request.start());
    ASSERT_TRUE(waitUntil([&] { return request.isFinished(); }, 20000));
    EXPECT_EQ(-1, request.getStatus());
    EXPECT_EQ(0, request.getRequestsSent());
}

} // namespace
