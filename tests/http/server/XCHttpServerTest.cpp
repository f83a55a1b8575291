// The HTTP server behind a test callback on 127.0.0.1 and a port the system
// chooses, with curl and raw sockets as clients.
#include "http/wire/XCHttpResponse.h"
#include "http/wire/XCHttpRequestHeader.h"
#include "http/server/XCHttpServer.h"
#include "http/server/XCHttpConnectionLoop.h"
#include "foundation/json/XmlToJsonStream.h"
#include "foundation/sys/XCAnswerMemory.h"
#include "http/server/XCParkedAnswer.h"
#include "http/wire/XCMd5.h"
#include "http/wire/XCSocket.h"

#include "foundation/sys/XCLogSystem.h"
#include "foundation/time/XCDateTime.h"
#include "platform/XCClock.h"

#include "HttpTestSupport.h"
#include "support/RunProgram.h"
#include "support/SameText.h"
#include "support/ThreadCount.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <cstdio>
#include <functional>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

const char* const kCurl = "/usr/bin/curl";
// The ceiling of a wait for something that must happen.
const int kEventCeilingMs = 30000;

size_t countOf(const std::string& text, const std::string& what) {
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

// Worker threads that served a request of the stop tests, and those of them
// that have ended completely: the destructor of a thread-local object runs
// after the thread's routine has returned, as the last thing the thread
// does, and takes its time, so that a thread still ending when the stop has
// returned shows.
std::atomic<int> g_threadsMarked{0};
std::atomic<int> g_threadsEnded{0};

struct ThreadEndMark {
    ThreadEndMark() { ++g_threadsMarked; }
    ~ThreadEndMark() {
        XCClock::sleepMs(300);
        ++g_threadsEnded;
    }
};

void markThread() {
    static thread_local ThreadEndMark mark;
    (void)&mark;
}

typedef std::function<int(XCSocket&, XCHttpRequestHeader&)> Handler;
Handler g_handler;
// The handlers running on the server's workers: a test's handler reads
// the test's own variables, which must outlive it.
std::atomic<int> g_handlersRunning{0};

int testCallback(XCSocket& socket, XCHttpRequestHeader& head) {
    struct Running {
        Running() { ++g_handlersRunning; }
        ~Running() { --g_handlersRunning; }
    } running;
    return g_handler(socket, head);
}

// The requests the callback saw, by path.
std::mutex g_seenMutex;
std::vector<std::string> g_seen;

void remember(const XCHttpRequestHeader& head) {
    std::lock_guard<std::mutex> guard(g_seenMutex);
    g_seen.push_back(std::string(head.getPath().data(), head.getPath().length()));
}

std::vector<std::string> seen() {
    std::lock_guard<std::mutex> guard(g_seenMutex);
    return g_seen;
}

std::string query(const XCHttpRequestHeader& head, const std::string& key) {
    const std::string path(head.getPath().data(), head.getPath().length());
    const size_t at = path.find(key + "=");
    if (at == std::string::npos)
        return std::string();
    const size_t end = path.find('&', at);
    return path.substr(at + key.size() + 1,
                       end == std::string::npos ? std::string::npos : end - at - key.size() - 1);
}

std::string pattern(size_t n) {
    std::string text;
    for (size_t i = 0; text.size() < n; ++i)
        text += "line " + std::to_string(i) + " of the answer\n";
    text.resize(n);
    return text;
}

// Reads the body when asked ("read=1"), then answers with the framing of
// "f": length, chunked, deflate, multipart, none, or auto (deflate when the
// client takes it, else chunked). The body names the request and carries
// "n" bytes of pattern.
int echoHandler(XCSocket& socket, XCHttpRequestHeader& head) {
    remember(head);
    std::string body;
    if (query(head, "read") == "1" && head.getContentLength() > 0) {
        body.resize(head.getContentLength());
        size_t got = 0;
        while (got < body.size()) {
            const int n = socket.receive(&body[got], static_cast<int>(body.size() - got), 5000);
            if (n <= 0)
                return 0;
            got += static_cast<size_t>(n);
        }
    }
    const std::string n = query(head, "n");
    const std::string text = "method=" + std::to_string(head.getMethod()) +
                             " path=" + std::string(head.getPath().data()) + " body=" + body + "\n" +
                             pattern(n.empty() ? 0 : std::stoul(n));
    std::string framing = head.getMethod() == 0 ? "none" : query(head, "f");
    if (framing == "auto")
        framing = head.acceptsDeflate() ? "deflate" : "chunked";
    XCHttpResponse response(socket);
    XCString type;
    head.getMimeType(type);
    response.setContentType(type);
    if (framing == "none") {
        response.writeHeader(head.getMethod() == 0 ? 501 : 204, 0);
    } else if (framing == "chunked") {
        response.writeHeader(200, 0x3);
        response.writeText(text.c_str());
    } else if (framing == "deflate") {
        response.writeHeader(200, 0x5);
        response.writeText(text.c_str());
    } else if (framing == "multipart") {
        response.writeHeader(200, 0x201);
        response.beginMultipartPart(0);
        response.writeText("<taskBlock><percentDone>50.00</percentDone></taskBlock>");
        response.beginMultipartPart(static_cast<int>(text.size()));
        response.writeText(text.c_str());
        response.endMultipart();
    } else {
        response.writeHeader(200, 0x8, static_cast<int>(text.size()));
        response.writeText(text.c_str());
    }
    return response.finish();
}

// Holds each request that asks "slow=1" until release is set (at most
// 10 s), counting those it holds, then answers as echoHandler.
Handler holdingSlow(std::atomic<bool>& release, std::atomic<int>& slowRunning) {
    return [&release, &slowRunning](XCSocket& socket, XCHttpRequestHeader& head) {
        if (query(head, "slow") == "1") {
            ++slowRunning;
            const uint64_t start = XCClock::monotonicMs();
            while (!release.load() && XCClock::monotonicMs() - start < 10000)
                XCClock::sleepMs(5);
        }
        return echoHandler(socket, head);
    };
}

// Each connection's one answer is 204 (its body taken, nothing answered);
// then the threads that sent the bodies are joined and the connections
// closed.
void expectNoContentAnswers(const std::vector<int>& fds, std::vector<std::thread>& senders) {
    for (int fd : fds) {
        const std::vector<httptest::Answer> answers =
            httptest::parseAnswers(httptest::readAnswers(fd, 1, kEventCeilingMs));
        EXPECT_EQ(answers.size(), 1u);
        if (!answers.empty()) {
            EXPECT_EQ(answers[0].statusLine, "HTTP/1.1 204 No Content");
        }
    }
    for (std::thread& t : senders)
        t.join();
    for (int fd : fds)
        ::close(fd);
}

class HttpServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::lock_guard<std::mutex> guard(g_seenMutex);
        g_seen.clear();
    }
    void TearDown() override { server.stop(); }

    bool startServer(const Handler& handler, int limit = 4, int readTimeoutMs = 0, int overdueMs = 0) {
        g_handler = handler;
        server.configure(testCallback, "TelvaroTest/2.0", 0, limit);
        server.setTimeouts(readTimeoutMs, overdueMs);
        return server.start(htonl(INADDR_LOOPBACK), true);
    }

    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(server.getPort()) + path;
    }

    // Sends raw bytes on a new connection and reads `count` answers (at most
    // 5 s); the connection is then closed.
    std::string ask(const std::string& bytes, size_t count) {
        const int fd = httptest::connectLoopback(server.getPort());
        EXPECT_GE(fd, 0);
        if (fd < 0)
            return std::string();
        EXPECT_TRUE(httptest::sendAll(fd, bytes));
        const std::string answer = httptest::readAnswers(fd, count, 5000);
        ::close(fd);
        return answer;
    }

    // Sends raw bytes on a new connection and reads until the server closes
    // it or stays silent for idleMs.
    std::string exchange(const std::string& bytes, int idleMs, bool* closed) {
        const int fd = httptest::connectLoopback(server.getPort());
        EXPECT_GE(fd, 0);
        if (fd < 0)
            return std::string();
        EXPECT_TRUE(httptest::sendAll(fd, bytes));
        const std::string answer = httptest::readUntilClosed(fd, idleMs, closed);
        ::close(fd);
        return answer;
    }

    XCHttpServer server;
};

TEST_F(HttpServerTest, CurlSeesServerKeepAliveAndDate) {
    ASSERT_TRUE(startServer(echoHandler));
    ASSERT_GT(server.getPort(), 0);
    EXPECT_EQ(server.getState(), XCHttpServer::RUNNING);
    const ProgramResult curl = runProgram({kCurl, "-sv", "--stderr", "-", url("/services/a.xml?f=length")});
    ASSERT_EQ(curl.exitCode, 0) << curl.output;
    const std::string& out = curl.output;
    EXPECT_NE(out.find("< HTTP/1.1 200 OK"), std::string::npos) << out;
    EXPECT_NE(out.find("< Server: TelvaroTest/2.0"), std::string::npos) << out;
    EXPECT_NE(out.find("< Connection: keep-alive"), std::string::npos) << out;
    EXPECT_NE(out.find("< Content-type: application/xml"), std::string::npos) << out;
    EXPECT_NE(out.find("method=2 path=/services/a.xml?f=length body="), std::string::npos) << out;
    // "Date:" is followed directly by the date.
    const size_t date = out.find("< Date:");
    ASSERT_NE(date, std::string::npos) << out;
    const std::string dateText = out.substr(date + 7, 29);
    XCDateTime parsed;
    ASSERT_TRUE(parseHttpDate(dateText.c_str(), parsed)) << dateText;
    XCDateTime now;
    now.setToNowUtc();
    EXPECT_LT(std::abs(static_cast<long long>(now.toUnixSeconds()) -
                       static_cast<long long>(parsed.toUnixSeconds())),
              5);
}

TEST_F(HttpServerTest, CurlCompressedGetsTheSameBytesDeflated) {
    ASSERT_TRUE(startServer(echoHandler));
    const std::string path = "/big.json?f=auto&n=50000";
    const ProgramResult plain = runProgram({kCurl, "-s", "-i", url(path)});
    const ProgramResult compressed = runProgram({kCurl, "-s", "-i", "--compressed", url(path)});
    ASSERT_EQ(plain.exitCode, 0);
    ASSERT_EQ(compressed.exitCode, 0);

    const size_t plainBody = plain.output.find("\r\n\r\n");
    const size_t compressedBody = compressed.output.find("\r\n\r\n");
    ASSERT_NE(plainBody, std::string::npos);
    ASSERT_NE(compressedBody, std::string::npos);
    const std::string plainHead = plain.output.substr(0, plainBody);
    const std::string compressedHead = compressed.output.substr(0, compressedBody);
    EXPECT_NE(plainHead.find("Transfer-Encoding: chunked"), std::string::npos) << plainHead;
    EXPECT_EQ(plainHead.find("Content-Encoding"), std::string::npos) << plainHead;
    EXPECT_NE(compressedHead.find("Content-Encoding: deflate"), std::string::npos) << compressedHead;
    EXPECT_NE(compressedHead.find("Cache-control: no-cache"), std::string::npos) << compressedHead;

    const std::string expected = "method=2 path=" + path + " body=\n" + pattern(50000);
    EXPECT_EQ(plain.output.substr(plainBody + 4), expected);
    EXPECT_EQ(compressed.output.substr(compressedBody + 4), expected);
}

TEST_F(HttpServerTest, PipelinedRequestsAreAllAnswered) {
    ASSERT_TRUE(startServer(echoHandler));
    const std::string requests = "GET /a?f=length HTTP/1.1\r\nHost: x\r\n\r\n"
                                 "PUT /b?f=chunked&read=1 HTTP/1.1\r\nContent-Length: 11\r\n\r\nhello world"
                                 "POST /c?f=none HTTP/1.1\r\n\r\n"
                                 "GET /d?f=length HTTP/1.1\r\n\r\n";
    const std::string bytes = ask(requests, 4);
    const std::vector<httptest::Answer> answers = httptest::parseAnswers(bytes);
    ASSERT_EQ(answers.size(), 4u) << bytes;
    EXPECT_EQ(answers[0].body, "method=2 path=/a?f=length body=\n");
    EXPECT_EQ(answers[1].body, "method=3 path=/b?f=chunked&read=1 body=hello world\n");
    EXPECT_EQ(answers[2].statusLine, "HTTP/1.1 204 No Content");
    EXPECT_EQ(answers[3].body, "method=2 path=/d?f=length body=\n");
    for (const auto& a : answers)
        EXPECT_TRUE(a.complete);
}

// A body that the answer leaves unread must not be taken for the next
// request; the connection is closed after the answer instead.
TEST_F(HttpServerTest, UnreadBodyClosesTheConnection) {
    ASSERT_TRUE(startServer(echoHandler));
    const std::string smuggled = "GET /smuggled?f=length HTTP/1.1\r\n\r\n";
    const std::string length = std::to_string(smuggled.size());
    const struct {
        const char* what;
        std::string request;
    } cases[] = {
        {"body not read", "POST /x?f=length HTTP/1.1\r\nContent-Length: " + length + "\r\n\r\n" + smuggled},
        {"body read short", "POST /x?f=length HTTP/1.1\r\nContent-Length: " +
                                std::to_string(smuggled.size() + 4) + "\r\n\r\nabcd" + smuggled},
        {"other method", "DELETE /x?f=none HTTP/1.1\r\nContent-Length: " + length + "\r\n\r\n" + smuggled},
        {"chunked request body", "PUT /x?f=length&read=1 HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n" +
                                     std::to_string(smuggled.size()) + "\r\n" + smuggled + "\r\n0\r\n\r\n"},
    };
    for (const auto& c : cases) {
        bool closed = false;
        const std::string bytes = exchange(c.request, 5000, &closed);
        EXPECT_TRUE(closed) << c.what;
        const std::vector<httptest::Answer> answers = httptest::parseAnswers(bytes);
        EXPECT_EQ(answers.size(), 1u) << c.what << "\n" << bytes;
    }
    for (const std::string& path : seen())
        EXPECT_EQ(path.find("smuggled"), std::string::npos) << path;

    // The same body read by the answer keeps the connection.
    const std::string bytes = ask("POST /x?f=length&read=1 HTTP/1.1\r\nContent-Length: " + length +
                                      "\r\n\r\n" + smuggled + "GET /next?f=length HTTP/1.1\r\n\r\n",
                                  2);
    const std::vector<httptest::Answer> answers = httptest::parseAnswers(bytes);
    ASSERT_EQ(answers.size(), 2u) << bytes;
    EXPECT_EQ(answers[1].body, "method=2 path=/next?f=length body=\n");
}

TEST_F(HttpServerTest, UnframedAnswersCloseTheConnection) {
    ASSERT_TRUE(startServer(echoHandler));
    for (const char* framing : {"multipart", "deflate"}) {
        bool closed = false;
        const std::string request =
            std::string("GET /x.xml?f=") + framing +
            " HTTP/1.1\r\nAccept-Encoding: deflate\r\n\r\nGET /second?f=length HTTP/1.1\r\n\r\n";
        const std::string bytes = exchange(request, 5000, &closed);
        EXPECT_TRUE(closed) << framing;
        EXPECT_EQ(bytes.find("/second"), std::string::npos) << framing;
        if (std::string(framing) == "multipart") {
            ASSERT_GE(bytes.size(), 21u);
            EXPECT_EQ(bytes.substr(bytes.size() - 21), "\r\n--simple boundary--");
        }
    }
    // curl reads the multipart stream to its end and is done.
    const ProgramResult curl = runProgram({kCurl, "-s", "-m", "60", url("/x.xml?f=multipart")});
    EXPECT_EQ(curl.exitCode, 0);
    EXPECT_NE(curl.output.find("<taskBlock>"), std::string::npos);
    EXPECT_NE(curl.output.find("\r\n--simple boundary--"), std::string::npos);
}

// An HTTP/1.0 client reads a body it knows (a length, or the end of the
// connection; never chunks) and its connection ends after the answer unless
// it asked for keep-alive and the answer has a length; a client that asks
// for close is told so and the connection ends; a refused head says close.
// A request behind one that ends its connection is never answered.
TEST_F(HttpServerTest, ConnectionEndsAsTheClientAsks) {
    ASSERT_TRUE(startServer(echoHandler));
    const std::string next = "GET /next?f=length HTTP/1.1\r\n\r\n";
    const struct {
        const char* request;
        const char* connection;
        bool chunked;
        bool kept;
    } cases[] = {
        {"GET /a?f=chunked&n=9000 HTTP/1.0\r\n\r\n", "close", false, false},
        {"GET /a?f=length&n=9000 HTTP/1.0\r\n\r\n", "close", false, false},
        {"GET /a.xml?f=multipart HTTP/1.0\r\n\r\n", "close", false, false},
        {"GET /a?f=length&n=9000 HTTP/1.0\r\nConnection: keep-alive\r\n\r\n", "keep-alive", false, true},
        {"GET /a?f=chunked&n=9000 HTTP/1.0\r\nConnection: Keep-Alive\r\n\r\n", "close", false, false},
        {"GET /a?f=length&n=9000 HTTP/1.1\r\nConnection: close\r\n\r\n", "close", false, false},
        {"GET /a?f=chunked&n=9000 HTTP/1.1\r\nConnection: close\r\n\r\n", "close", true, false},
        {"GET /a?f=chunked&n=9000 HTTP/1.1\r\n\r\n", "keep-alive", true, true},
        {"GET /a?f=length&n=9000 HTTP/1.1\r\n\r\n", "keep-alive", false, true},
        {"POST /a?f=length HTTP/1.1\r\nContent-Length: x\r\n\r\n", "close", false, false},
    };
    for (const auto& c : cases) {
        const int fd = httptest::connectLoopback(server.getPort());
        ASSERT_GE(fd, 0);
        ASSERT_TRUE(httptest::sendAll(fd, std::string(c.request) + next));
        std::string bytes;
        if (c.kept) {
            // Both answered; a third request on the same connection proves it
            // is still open.
            bytes = httptest::readAnswers(fd, 2, kEventCeilingMs);
            ASSERT_TRUE(httptest::sendAll(fd, next));
            EXPECT_EQ(httptest::parseAnswers(httptest::readAnswers(fd, 1, kEventCeilingMs)).size(), 1u)
                << c.request;
        } else {
            bool closed = false;
            bytes = httptest::readUntilClosed(fd, kEventCeilingMs, &closed);
            EXPECT_TRUE(closed) << c.request;
        }
        ::close(fd);
        const std::vector<httptest::Answer> answers = httptest::parseAnswers(bytes);
        ASSERT_EQ(answers.size(), c.kept ? 2u : 1u) << c.request << "\n" << bytes;
        const httptest::Answer& a = answers[0];
        EXPECT_EQ(a.header("Connection"), c.connection) << c.request;
        EXPECT_EQ(a.count("Transfer-Encoding"), c.chunked ? 1 : 0) << c.request;
        if (a.statusLine == "HTTP/1.1 200 OK" &&
            std::string(c.request).find("multipart") == std::string::npos) {
            EXPECT_EQ(a.body.size(), a.body.find('\n') + 1 + 9000) << c.request;
        }
    }
    // Only the kept connections had their further requests answered.
    size_t kept = 0;
    for (const auto& c : cases)
        kept += c.kept ? 1 : 0;
    const std::vector<std::string> paths = seen();
    EXPECT_EQ(static_cast<size_t>(std::count(paths.begin(), paths.end(), "/next?f=length")), 2 * kept);
}

// curl as an HTTP/1.0 client, and curl asking for close, read whole bodies
// and see the connection end.
TEST_F(HttpServerTest, CurlHttp10AndCloseReadWholeBodies) {
    ASSERT_TRUE(startServer(echoHandler));
    const std::string path = "/big.json?f=auto&n=50000";
    const std::string expected = "method=2 path=" + path + " body=\n" + pattern(50000);
    const std::vector<std::vector<std::string>> asks = {
        {kCurl, "-s", "-i", "--http1.0", url(path)},
        {kCurl, "-s", "-i", "--http1.0", "--compressed", url(path)},
        {kCurl, "-s", "-i", "-H", "Connection: close", url(path)},
    };
    for (const auto& args : asks) {
        const ProgramResult curl = runProgram(args);
        ASSERT_EQ(curl.exitCode, 0) << args[3];
        const size_t end = curl.output.find("\r\n\r\n");
        ASSERT_NE(end, std::string::npos);
        const std::string head = curl.output.substr(0, end);
        EXPECT_NE(head.find("Connection: close"), std::string::npos) << head;
        EXPECT_EQ(curl.output.substr(end + 4), expected) << head;
    }
    const ProgramResult verbose =
        runProgram({kCurl, "-sv", "--stderr", "-", "-o", "/dev/null", "--http1.0", url("/x?f=chunked")});
    EXPECT_EQ(verbose.output.find("Transfer-Encoding"), std::string::npos) << verbose.output;
}

TEST_F(HttpServerTest, OverlongHeadsAreRefusedAndBrokenOnesDropped) {
    ASSERT_TRUE(startServer(echoHandler));
    // A head of exactly 8192 bytes is read; one byte more without the blank
    // line in the first 8192 bytes is not.
    const std::string start = "GET /limit?f=length HTTP/1.1\r\nX-Pad: ";
    const std::string fits = start + std::string(8192 - start.size() - 4, 'a') + "\r\n\r\n";
    ASSERT_EQ(fits.size(), 8192u);
    const std::string tooLong = start + std::string(8192 - start.size() - 3, 'a') + "\r\n\r\n";

    const std::string answered = ask(fits, 1);
    EXPECT_EQ(httptest::parseAnswers(answered).size(), 1u);
    bool closed = false;

    // A head over the limit is answered before the close: 431, or 414 when
    // not even its request line is whole. A head that does not parse is
    // dropped without an answer.
    const struct {
        std::string request;
        const char* answer;
    } cases[] = {
        {tooLong, "HTTP/1.1 431 Request Header Fields Too Large"},
        {"GET /" + std::string(9000, 'a'), "HTTP/1.1 414 Request-URI Too Large"},
        {"GET /a%00b HTTP/1.1\r\n\r\n", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request.substr(0, 40));
        const std::string bytes = exchange(c.request, 5000, &closed);
        EXPECT_TRUE(closed);
        if (c.answer == nullptr) {
            EXPECT_TRUE(bytes.empty()) << bytes;
            continue;
        }
        const std::vector<httptest::Answer> answers = httptest::parseAnswers(bytes);
        ASSERT_EQ(answers.size(), 1u) << bytes;
        EXPECT_EQ(answers[0].statusLine, c.answer);
        EXPECT_EQ(answers[0].header("Connection"), "close");
        EXPECT_NE(answers[0].body.find("longer than 8192 bytes"), std::string::npos) << answers[0].body;
    }
    EXPECT_EQ(seen().size(), 1u);
}

TEST_F(HttpServerTest, OtherMethodsReachTheCallback) {
    ASSERT_TRUE(startServer(echoHandler));
    bool closed = false;
    const std::string bytes =
        exchange("HEAD /x HTTP/1.1\r\n\r\nGET /y?f=length HTTP/1.1\r\n\r\n", 5000, &closed);
    const std::vector<httptest::Answer> answers = httptest::parseAnswers(bytes);
    ASSERT_EQ(answers.size(), 1u) << bytes;
    EXPECT_EQ(answers[0].statusLine, "HTTP/1.1 501 Not Implemented");
    // The length of a body of another method is not known: the connection
    // ends after the answer.
    EXPECT_TRUE(closed);
}

TEST_F(HttpServerTest, SilentClientsAreClosed) {
    ASSERT_TRUE(startServer(echoHandler, 2, 300));
    // The server closes them: the client's own wait never runs out.
    for (const std::string& request : {std::string(), std::string("GET /half HTTP/1.1\r\n")}) {
        bool closed = false;
        const std::string bytes = exchange(request, 5000, &closed);
        EXPECT_TRUE(closed);
        EXPECT_TRUE(bytes.empty());
    }
    // A kept connection again allows the read time-out for the next head.
    const int fd = httptest::connectLoopback(server.getPort());
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(httptest::sendAll(fd, "GET /1?f=length HTTP/1.1\r\n\r\n"));
    XCClock::sleepMs(150);
    ASSERT_TRUE(httptest::sendAll(fd, "GET /2?f=length HTTP/1.1\r\n\r\n"));
    bool closed = false;
    const std::string bytes = httptest::readUntilClosed(fd, 5000, &closed);
    ::close(fd);
    EXPECT_TRUE(closed);
    EXPECT_EQ(httptest::parseAnswers(bytes).size(), 2u);
}

// A connection the loop closes while its socket is still open elsewhere (a
// child between fork and exec holds every descriptor) leaves no watch behind:
// the hang-up of its shutdown never reaches the loop after the connection is
// freed.
TEST_F(HttpServerTest, AClosedConnectionHeldOpenByAChildIsNoLongerWatched) {
    ASSERT_TRUE(startServer(echoHandler, 2, 300));
    const int fd = httptest::connectLoopback(server.getPort());
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(waitUntil([&] { return server.getOpenConnectionCount() == 1; }, kEventCeilingMs));
    int release[2];
    ASSERT_EQ(0, ::pipe(release));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Holds the server's copy of the accepted socket until released.
        char byte;
        ::close(release[1]);
        while (::read(release[0], &byte, 1) < 0 && errno == EINTR) {
        }
        ::_exit(0);
    }
    ::close(release[0]);
    // Silent past the read time-out: the loop closes and frees it.
    ASSERT_TRUE(waitUntil([&] { return server.getOpenConnectionCount() == 0; }, kEventCeilingMs));
    // Passes of the loop after the close: it still serves others.
    for (int i = 0; i < 3; ++i) {
        bool closed = false;
        const std::string bytes =
            exchange("GET /after?f=length HTTP/1.1\r\nConnection: close\r\n\r\n", 5000, &closed);
        EXPECT_EQ(httptest::parseAnswers(bytes).size(), 1u);
    }
    ::close(release[1]);
    int status = 0;
    EXPECT_EQ(child, ::waitpid(child, &status, 0));
    ::close(fd);
}

TEST_F(HttpServerTest, DigestWithCurl) {
    // A minimal guard in front of the answer: a Digest challenge, then the
    // check of the credentials against the one password.
    ASSERT_TRUE(startServer([](XCSocket& socket, XCHttpRequestHeader& head) {
        remember(head);
        XCHttpResponse response(socket);
        char bodyHash[33];
        md5Hex("", 0, bodyHash);
        const XCHttpAuthorization& a = head.getAuthorization();
        if (a.getScheme() == XCHttpAuthorization::SchemeDigest && a.getUsername().equals("user") &&
            a.verifyResponse("p4ss word", bodyHash, 3)) {
            response.writeHeader(200, 0x8, 7);
            response.writeText("welcome");
        } else {
            response.writeHeader(401, 0x80,
                                 " Digest realm=\"Telvaro\", nonce=\"4f2a9c\", qop=\"auth\", opaque=\"77\"");
        }
        return response.finish();
    }));
    const struct {
        const char* credentials;
        const char* code;
    } cases[] = {
        {"user:p4ss word", "200"},
        {"user:p4ss Word", "401"},
        {"user:p4ss word ", "401"},
        {"other:p4ss word", "401"},
    };
    for (const auto& c : cases) {
        const ProgramResult curl = runProgram({kCurl, "-s", "--digest", "-u", c.credentials, "-w",
                                               "|%{http_code}", url("/services/x.xml?a=1")});
        ASSERT_EQ(curl.exitCode, 0);
        EXPECT_EQ(curl.output, std::string(c.code) == "200" ? "welcome|200" : "Unauthorized\n|401")
            << c.credentials;
    }
    // Basic credentials are never taken for Digest ones.
    const ProgramResult basic =
        runProgram({kCurl, "-s", "--basic", "-u", "user:p4ss word", "-w", "|%{http_code}", url("/x")});
    EXPECT_EQ(basic.output, "Unauthorized\n|401");
}

TEST_F(HttpServerTest, BusyWorkersMakeNewClientsWait) {
    std::atomic<bool> release{false};
    std::atomic<int> slowRunning{0};
    ASSERT_TRUE(startServer(holdingSlow(release, slowRunning), 1));
    const int slow = httptest::connectLoopback(server.getPort());
    ASSERT_GE(slow, 0);
    ASSERT_TRUE(httptest::sendAll(slow, "GET /s?slow=1&f=length HTTP/1.1\r\n\r\n"));
    ASSERT_TRUE(waitUntil([&] { return slowRunning.load() == 1; }, kEventCeilingMs));
    ASSERT_EQ(slowRunning.load(), 1);

    ::testing::internal::CaptureStderr();
    const int waiting = httptest::connectLoopback(server.getPort());
    ASSERT_GE(waiting, 0); // accepted and its head read, not refused
    ASSERT_TRUE(httptest::sendAll(waiting, "GET /w?f=length HTTP/1.1\r\n\r\n"));
    const std::string early = httptest::readUntilClosed(waiting, 400);
    EXPECT_TRUE(early.empty());
    release.store(true);
    const std::string first = httptest::readAnswers(slow, 1, kEventCeilingMs);
    ::close(slow); // frees the one worker
    const std::string later = httptest::readAnswers(waiting, 1, kEventCeilingMs);
    ::close(waiting);
    // Both connections are back with the loop, which sees them closed.
    EXPECT_TRUE(waitUntil([&] { return server.getOpenConnectionCount() == 0; }, kEventCeilingMs));
    EXPECT_TRUE(waitUntil([&] { return !server.isWorkerPoolFull(); }, kEventCeilingMs));
    const std::string messages = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(httptest::parseAnswers(first).size(), 1u);
    const std::vector<httptest::Answer> answers = httptest::parseAnswers(later);
    ASSERT_EQ(answers.size(), 1u) << later;
    EXPECT_EQ(answers[0].body, "method=2 path=/w?f=length body=\n");
    // Filling and freeing the pool are each logged once.
    EXPECT_EQ(countOf(messages, "HTTP SERVER: MAX CONNECTIONS REACHED (1)\r\n"), 1u) << messages;
    EXPECT_EQ(
        countOf(messages,
                "HTTP SERVER: CONNECTIONS AVAILABLE AGAIN (1), requests that waited for a worker: 1\r\n"),
        1u)
        << messages;
}

bool asksLongAnswer(const XCHttpRequestHeader& head) {
    return query(head, "long") == "1";
}

// Lets held handlers go and closes the test's client sockets when the test
// body ends, also on a failed assertion, so that a case that fails ends at
// once rather than after its handlers' ceiling.
// Releases the held handlers at the end of a test and waits until they
// have returned (within the ceiling): a handler still waiting in its loop
// when the test's variables went read them after their end (on a loaded
// 2-core box, a flag read as the byte 48).
struct ReleaseAtEnd {
    std::atomic<bool>& release;
    std::vector<int> fds;
    ~ReleaseAtEnd() {
        release.store(true);
        for (int fd : fds)
            ::close(fd);
        const uint64_t start = XCClock::monotonicMs();
        while (g_handlersRunning.load() > 0 && XCClock::monotonicMs() - start < kEventCeilingMs)
            XCClock::sleepMs(2);
    }
    int keep(int fd) {
        fds.push_back(fd);
        return fd;
    }
};

// Long answers that note their "i" in the order they begin and run until
// released (or the ceiling), and the long heads sent for them as a Digest
// user from an address.
struct HeldLongAnswers {
    std::atomic<bool> release{false};
    std::mutex orderMutex;
    std::vector<std::string> longOrder;
    ReleaseAtEnd atEnd{release, {}};

    Handler handler() {
        return [this](XCSocket& socket, XCHttpRequestHeader& head) {
            if (asksLongAnswer(head)) {
                {
                    std::lock_guard<std::mutex> guard(orderMutex);
                    longOrder.push_back(query(head, "i"));
                }
                const uint64_t start = XCClock::monotonicMs();
                while (!release.load() && XCClock::monotonicMs() - start < kEventCeilingMs)
                    XCClock::sleepMs(2);
            }
            return echoHandler(socket, head);
        };
    }
    std::vector<std::string> order() {
        std::lock_guard<std::mutex> guard(orderMutex);
        return longOrder;
    }
    // The order in groups of the given sizes, each group sorted: the
    // answers of one group were given their places together, and which of
    // their workers notes its answer first is the scheduler's choice.
    std::vector<std::string> orderInGroups(std::initializer_list<size_t> sizes) {
        std::vector<std::string> out = order();
        size_t at = 0;
        for (size_t size : sizes) {
            const size_t end = std::min(out.size(), at + size);
            std::sort(out.begin() + static_cast<std::ptrdiff_t>(at),
                      out.begin() + static_cast<std::ptrdiff_t>(end));
            at = end;
        }
        return out;
    }
    int send(int port, const char* from, const std::string& id, const std::string& user) {
        const int fd = atEnd.keep(httptest::connectLoopback(port, from));
        const std::string target = "/r?long=1&i=" + id + "&f=length";
        EXPECT_TRUE(httptest::sendAll(fd, "GET " + target + " HTTP/1.1\r\nAuthorization: Digest username=\"" +
                                              user + "\", realm=\"Telvaro\", nonce=\"n\", uri=\"" + target +
                                              "\", response=\"0\"\r\n\r\n"));
        return fd;
    }
};

// Long answers take at most half of the workers (2 of 4), and the
// connections of one address half of those places (1): past it their heads
// wait in the queue without a worker while other requests are answered at
// once, and each place that frees goes to the oldest head that may take it.
// A client of one address asking for many long answers leaves the other
// address its place; a kept connection whose next head asks for a long
// answer while others wait for their places queues behind them.
TEST_F(HttpServerTest, LongAnswersTakeHalfTheWorkersAndOthersAreAnsweredBeside) {
    std::atomic<bool> release{false};
    std::atomic<int> longRunning{0};
    std::atomic<int> mostLongRunning{0};
    std::mutex orderMutex;
    std::vector<std::string> longOrder;
    std::set<std::string> releasedIds;
    ReleaseAtEnd atEnd{release, {}};
    server.setLongAnswerTest(&asksLongAnswer);
    ASSERT_TRUE(startServer(
        [&](XCSocket& socket, XCHttpRequestHeader& head) {
            if (asksLongAnswer(head)) {
                {
                    std::lock_guard<std::mutex> guard(orderMutex);
                    longOrder.push_back(query(head, "i"));
                }
                const int now = ++longRunning;
                for (int most = mostLongRunning.load();
                     now > most && !mostLongRunning.compare_exchange_weak(most, now);)
                    ;
                const std::string id = query(head, "i");
                const auto released = [&] {
                    std::lock_guard<std::mutex> guard(orderMutex);
                    return release.load() || releasedIds.count(id) != 0;
                };
                const uint64_t start = XCClock::monotonicMs();
                while (!released() && XCClock::monotonicMs() - start < 20000)
                    XCClock::sleepMs(2);
                --longRunning;
            }
            return echoHandler(socket, head);
        },
        4));
    const auto started = [&](size_t count) {
        return waitUntil(
            [&] {
                std::lock_guard<std::mutex> guard(orderMutex);
                return longOrder.size() >= count;
            },
            kEventCeilingMs);
    };
    const auto releaseOne = [&](const std::string& id) {
        std::lock_guard<std::mutex> guard(orderMutex);
        releasedIds.insert(id);
    };
    const auto askLong = [&](const char* from, const std::string& id) {
        const int fd = httptest::connectLoopback(server.getPort(), from);
        EXPECT_GE(fd, 0);
        EXPECT_TRUE(httptest::sendAll(fd, "GET /r?long=1&i=" + id + "&f=length HTTP/1.1\r\n\r\n"));
        return atEnd.keep(fd);
    };
    const auto otherAnswered = [&] {
        const std::string answer = ask("GET /other?f=length HTTP/1.1\r\n\r\n", 1);
        const std::vector<httptest::Answer> answers = httptest::parseAnswers(answer);
        return answers.size() == 1 && answers[0].body == "method=2 path=/other?f=length body=\n";
    };
    // Six long requests from two addresses, one behind the other.
    const char* const from[] = {"127.0.0.2", "127.0.0.3"};
    std::vector<int> longs;
    for (int i = 0; i < 6; ++i) {
        longs.push_back(askLong(from[i % 2], std::to_string(i)));
        if (i < 2) {
            ASSERT_TRUE(started(static_cast<size_t>(i + 1)));
        }
        // The head is in the queue before the next (a light request after
        // it is answered).
        ASSERT_TRUE(otherAnswered());
    }
    // Two more workers are free for everything else, however long the long
    // answers take.
    for (int round = 0; round < 3; ++round)
        EXPECT_TRUE(otherAnswered());
    EXPECT_EQ(2, longRunning.load());
    EXPECT_FALSE(server.isWorkerPoolFull());
    // Each place that frees goes to the oldest head of its address.
    for (int i = 0; i < 4; ++i) {
        releaseOne(std::to_string(i));
        ASSERT_TRUE(started(static_cast<size_t>(i + 3)));
    }
    release.store(true);
    for (size_t i = 0; i < longs.size(); ++i) {
        const std::string answer = httptest::readAnswers(longs[i], 1, kEventCeilingMs);
        ASSERT_EQ(httptest::parseAnswers(answer).size(), 1u) << i << answer;
    }
    EXPECT_EQ(2, mostLongRunning.load());
    {
        std::lock_guard<std::mutex> guard(orderMutex);
        EXPECT_EQ((std::vector<std::string>{"0", "1", "2", "3", "4", "5"}), longOrder);
        longOrder.clear();
    }

    // One address asks for two long answers, then another for one: the
    // second address takes the free place at once, before the first
    // address's older head, which waits for its own address's place.
    release.store(false);
    mostLongRunning.store(0);
    const int a1 = askLong("127.0.0.2", "a1");
    ASSERT_TRUE(started(1));
    const int a2 = askLong("127.0.0.2", "a2");
    ASSERT_TRUE(otherAnswered());
    const int b1 = askLong("127.0.0.3", "b1");
    ASSERT_TRUE(started(2));
    ASSERT_TRUE(otherAnswered());
    EXPECT_EQ(2, longRunning.load());
    release.store(true);
    for (int fd : {a1, a2, b1})
        EXPECT_EQ(httptest::parseAnswers(httptest::readAnswers(fd, 1, kEventCeilingMs)).size(), 1u);
    {
        std::lock_guard<std::mutex> guard(orderMutex);
        EXPECT_EQ((std::vector<std::string>{"a1", "b1", "a2"}), longOrder);
        longOrder.clear();
    }

    // A kept connection asks for two long answers in a row (pipelined, so
    // that its worker finds the second head at once): while another long
    // head of its address waits for a place, the second goes to the queue
    // behind it rather than keep the place the first one had.
    release.store(false);
    {
        std::lock_guard<std::mutex> guard(orderMutex);
        releasedIds.clear();
    }
    mostLongRunning.store(0);
    const int kept = atEnd.keep(httptest::connectLoopback(server.getPort(), "127.0.0.2"));
    ASSERT_GE(kept, 0);
    ASSERT_TRUE(httptest::sendAll(kept, "GET /r?long=1&i=k1&f=length HTTP/1.1\r\n\r\n"
                                        "GET /r?long=1&i=k2&f=length HTTP/1.1\r\n\r\n"));
    ASSERT_TRUE(started(1));
    const int other = askLong("127.0.0.3", "o");
    ASSERT_TRUE(started(2));
    const int third = askLong("127.0.0.2", "t");
    ASSERT_TRUE(otherAnswered());
    releaseOne("k1");
    ASSERT_TRUE(started(3));
    release.store(true);
    EXPECT_EQ(httptest::parseAnswers(httptest::readAnswers(kept, 2, kEventCeilingMs)).size(), 2u);
    EXPECT_EQ(httptest::parseAnswers(httptest::readAnswers(other, 1, kEventCeilingMs)).size(), 1u);
    EXPECT_EQ(httptest::parseAnswers(httptest::readAnswers(third, 1, kEventCeilingMs)).size(), 1u);
    EXPECT_EQ(2, mostLongRunning.load());
    {
        std::lock_guard<std::mutex> guard(orderMutex);
        EXPECT_EQ((std::vector<std::string>{"k1", "o", "t", "k2"}), longOrder);
    }
}

// One login holds the share of the places one address would, from however
// many addresses it asks: with 4 workers (2 places, 1 a login's) a second
// long head of the same user from another address waits, and another
// user's takes the free place at once.
TEST_F(HttpServerTest, OneLoginFromManyAddressesHoldsOnlyItsShareOfTheLongPlaces) {
    HeldLongAnswers held;
    server.setLongAnswerTest(&asksLongAnswer);
    ASSERT_TRUE(startServer(held.handler(), 4));
    const auto order = [&] { return held.order(); };
    const auto askLong = [&](const char* from, const std::string& id, const std::string& user) {
        const int fd = held.send(server.getPort(), from, id, user);
        return fd;
    };
    const int v1 = askLong("127.0.0.2", "v1", "viewer");
    ASSERT_TRUE(waitUntil([&] { return order().size() == 1; }, kEventCeilingMs));
    const int v2 = askLong("127.0.0.3", "v2", "viewer");
    // The light request is answered once the head before it is queued.
    ASSERT_EQ(httptest::parseAnswers(ask("GET /light?f=length HTTP/1.1\r\n\r\n", 1)).size(), 1u);
    const int d1 = askLong("127.0.0.4", "d1", "demo");
    ASSERT_TRUE(waitUntil([&] { return order().size() == 2; }, kEventCeilingMs));
    EXPECT_EQ((std::vector<std::string>{"v1", "d1"}), order());
    held.release.store(true);
    for (int fd : {v1, v2, d1})
        EXPECT_EQ(httptest::parseAnswers(httptest::readAnswers(fd, 1, kEventCeilingMs)).size(), 1u);
    EXPECT_EQ((std::vector<std::string>{"v1", "d1", "v2"}), order());
}

// The places are shared by the users who hold or wait for them: with 8
// workers (4 places) two users who each ask for three long answers from
// addresses of their own hold one place each (4 over 3 users), and a third
// user's head takes a free place at once however long theirs run; each
// user's waiting heads follow as places free. With one user alone asking,
// that user holds half the places, and a second user's head still finds
// one.
TEST_F(HttpServerTest, EveryUserWhoHoldsNoLongPlaceFindsOneBesideOthersHoldingTheirs) {
    HeldLongAnswers held;
    server.setLongAnswerTest(&asksLongAnswer);
    ASSERT_TRUE(startServer(held.handler(), 8));
    const auto order = [&] { return held.order(); };
    const auto askLong = [&](const char* from, const std::string& id, const std::string& user) {
        const int fd = held.send(server.getPort(), from, id, user);
        // Queued before the next head (a light request after it is
        // answered).
        EXPECT_EQ(httptest::parseAnswers(ask("GET /light?f=length HTTP/1.1\r\n\r\n", 1)).size(), 1u);
        return fd;
    };
    const auto readAll = [&](const std::vector<int>& fds) {
        for (int fd : fds)
            EXPECT_EQ(httptest::parseAnswers(httptest::readAnswers(fd, 1, kEventCeilingMs)).size(), 1u);
    };
    std::vector<int> fds;
    for (int i = 0; i < 3; ++i) {
        fds.push_back(askLong(i == 0 ? "127.0.0.2" : "127.0.0.3", "v" + std::to_string(i), "viewer"));
        fds.push_back(askLong(i == 0 ? "127.0.0.4" : "127.0.0.5", "w" + std::to_string(i), "watcher"));
    }
    fds.push_back(askLong("127.0.0.6", "op", "operator"));
    ASSERT_TRUE(waitUntil([&] { return order().size() == 3; }, kEventCeilingMs)) << order().size();
    // The three took their places without waiting for one another.
    EXPECT_EQ((std::vector<std::string>{"op", "v0", "w0"}), held.orderInGroups({3}));
    held.release.store(true);
    readAll(fds);
    EXPECT_EQ(7u, order().size());

    // One user alone holds half of the places (2 of 4); another user's head
    // then takes one of the two left.
    held.release.store(false);
    {
        std::lock_guard<std::mutex> guard(held.orderMutex);
        held.longOrder.clear();
    }
    fds.clear();
    for (int i = 0; i < 3; ++i)
        fds.push_back(askLong(i % 2 == 0 ? "127.0.0.2" : "127.0.0.3", "a" + std::to_string(i), "viewer"));
    ASSERT_TRUE(waitUntil([&] { return order().size() == 2; }, kEventCeilingMs)) << order().size();
    fds.push_back(askLong("127.0.0.6", "b", "operator"));
    ASSERT_TRUE(waitUntil([&] { return order().size() == 3; }, kEventCeilingMs)) << order().size();
    EXPECT_EQ((std::vector<std::string>{"a0", "a1", "b"}), held.orderInGroups({2, 1}));
    held.release.store(true);
    readAll(fds);
}

// With 16 workers (8 places) a user alone takes half of them (4), a second
// user the places over three (2), a third as many less the last free
// place, which a user who holds a place leaves to one who holds none: a
// fourth user's head takes it at once.
TEST_F(HttpServerTest, AUserWhoHoldsALongPlaceLeavesTheLastFreeOneToAUserWhoHoldsNone) {
    HeldLongAnswers held;
    server.setLongAnswerTest(&asksLongAnswer);
    ASSERT_TRUE(startServer(held.handler(), 16));
    const auto started = [&](size_t count) {
        return waitUntil(
            [&] {
                std::lock_guard<std::mutex> guard(held.orderMutex);
                return held.longOrder.size() >= count;
            },
            kEventCeilingMs);
    };
    int address = 10;
    const auto askLong = [&](const std::string& id, const std::string& user) {
        const std::string from = "127.0.1." + std::to_string(address++);
        const int fd = held.send(server.getPort(), from.c_str(), id, user);
        EXPECT_EQ(httptest::parseAnswers(ask("GET /light?f=length HTTP/1.1\r\n\r\n", 1)).size(), 1u);
        return fd;
    };
    std::vector<int> fds;
    for (int i = 0; i < 5; ++i)
        fds.push_back(askLong("a" + std::to_string(i), "alpha"));
    ASSERT_TRUE(started(4));
    for (int i = 0; i < 3; ++i)
        fds.push_back(askLong("b" + std::to_string(i), "beta"));
    ASSERT_TRUE(started(6));
    for (int i = 0; i < 2; ++i)
        fds.push_back(askLong("c" + std::to_string(i), "gamma"));
    ASSERT_TRUE(started(7));
    fds.push_back(askLong("d", "delta"));
    ASSERT_TRUE(started(8));
    EXPECT_EQ((std::vector<std::string>{"a0", "a1", "a2", "a3", "b0", "b1", "c0", "d"}),
              held.orderInGroups({4, 2, 1, 1}));
    held.release.store(true);
    for (int fd : fds)
        EXPECT_EQ(httptest::parseAnswers(httptest::readAnswers(fd, 1, kEventCeilingMs)).size(), 1u);
}

// A long head that waits because its address holds its share, while a
// place is free, waits for no worker: with every worker busy beside it the
// pool is not full, and a light request that comes then is the one that
// waits for a worker.
TEST_F(HttpServerTest, ALongHeadHeldToItsAddresssShareIsNoHeadWaitingForAWorker) {
    std::atomic<bool> release{false};
    std::atomic<int> held{0};
    ReleaseAtEnd atEnd{release, {}};
    server.setLongAnswerTest(&asksLongAnswer);
    ASSERT_TRUE(startServer(
        [&](XCSocket& socket, XCHttpRequestHeader& head) {
            if (query(head, "hold") == "1") {
                ++held;
                const uint64_t start = XCClock::monotonicMs();
                while (!release.load() && XCClock::monotonicMs() - start < kEventCeilingMs)
                    XCClock::sleepMs(2);
            }
            return echoHandler(socket, head);
        },
        4));
    const auto send = [&](const std::string& target) {
        const int fd = atEnd.keep(httptest::connectLoopback(server.getPort(), "127.0.0.2"));
        EXPECT_TRUE(httptest::sendAll(fd, "GET " + target + " HTTP/1.1\r\n\r\n"));
        return fd;
    };
    // 4 workers: 2 places of long answers, 1 for the address.
    send("/r?long=1&hold=1&f=length");
    ASSERT_TRUE(waitUntil([&] { return held.load() == 1; }, kEventCeilingMs));
    const int waitingLong = send("/r?long=1&i=2&f=length");
    for (int i = 2; i <= 4; ++i) {
        send("/s?hold=1&f=length");
        ASSERT_TRUE(waitUntil([&] { return held.load() == i; }, kEventCeilingMs));
    }
    EXPECT_FALSE(server.isWorkerPoolFull());
    const int light = send("/light?f=length");
    EXPECT_TRUE(waitUntil([&] { return server.isWorkerPoolFull(); }, kEventCeilingMs));
    release.store(true);
    for (int fd : {waitingLong, light})
        EXPECT_EQ(httptest::parseAnswers(httptest::readAnswers(fd, 1, kEventCeilingMs)).size(), 1u);
}

// A long answer's place goes back once the answer is out, not when its
// kept connection leaves the worker that waits a moment (50 ms) for its next
// head: with one place (2 workers), 100 long answers asked one after the
// other from kept connections of 100 addresses took at least 99 such waits
// (5 s), the time a flood of refused long heads held every user's.
TEST_F(HttpServerTest, ALongAnswersPlaceIsFreeWhileItsKeptConnectionWaitsForAHead) {
    server.setLongAnswerTest(&asksLongAnswer);
    ASSERT_TRUE(startServer(echoHandler, 2));
    std::vector<int> kept;
    const uint64_t start = XCClock::monotonicMs();
    for (int i = 0; i < 100; ++i) {
        const std::string address = "127.0.1." + std::to_string(i + 1);
        kept.push_back(httptest::connectLoopback(server.getPort(), address.c_str()));
        ASSERT_GE(kept.back(), 0);
        ASSERT_TRUE(httptest::sendAll(kept.back(),
                                      "GET /r?long=1&i=" + std::to_string(i) + "&f=length HTTP/1.1\r\n\r\n"));
        ASSERT_EQ(httptest::parseAnswers(httptest::readAnswers(kept.back(), 1, kEventCeilingMs)).size(), 1u)
            << i;
    }
    // Half the least the waits took, far above 100 exchanges on a busy box.
    EXPECT_LT(XCClock::monotonicMs() - start, 2500u);
    for (int fd : kept)
        ::close(fd);
}

TEST_F(HttpServerTest, NoWorkersNothingIsAnsweredAndTheFullPoolIsLoggedOnce) {
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(startServer(echoHandler, 0));
    const int fd = httptest::connectLoopback(server.getPort());
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(httptest::sendAll(fd, "GET /x?f=length HTTP/1.1\r\n\r\n"));
    const std::string bytes = httptest::readUntilClosed(fd, 450);
    ::close(fd);
    server.stop();
    const std::string messages = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(countOf(messages, "HTTP SERVER: MAX CONNECTIONS REACHED (0)\r\n"), 1u) << messages;
}

TEST_F(HttpServerTest, OverdueExchangeLosesItsConnection) {
    std::atomic<bool> stuckArrived{false};
    ASSERT_TRUE(startServer(
        [&](XCSocket& socket, XCHttpRequestHeader& head) {
            if (query(head, "stuck") == "1") {
                // The answer waits for a byte the client never sends, until
                // the exchange is overdue.
                stuckArrived.store(true);
                char byte;
                socket.receive(&byte, 1, 60000);
            }
            return echoHandler(socket, head);
        },
        1, 0, 600));
    const int stuck = httptest::connectLoopback(server.getPort());
    ASSERT_GE(stuck, 0);
    ASSERT_TRUE(httptest::sendAll(stuck, "GET /stuck?stuck=1&f=length HTTP/1.1\r\n\r\n"));
    ASSERT_TRUE(waitUntil([&] { return stuckArrived.load(); }, kEventCeilingMs));
    const int after = httptest::connectLoopback(server.getPort());
    ASSERT_GE(after, 0);
    ASSERT_TRUE(httptest::sendAll(after, "GET /after?f=length HTTP/1.1\r\n\r\n"));
    const std::string bytes = httptest::readAnswers(after, 1, kEventCeilingMs);
    ::close(after);
    const std::vector<httptest::Answer> answers = httptest::parseAnswers(bytes);
    ASSERT_EQ(answers.size(), 1u) << bytes;
    EXPECT_EQ(answers[0].body, "method=2 path=/after?f=length body=\n");
    bool stuckClosed = false;
    httptest::readUntilClosed(stuck, kEventCeilingMs, &stuckClosed);
    ::close(stuck);
    EXPECT_TRUE(stuckClosed);
}

// Connections that send nothing, send a head slowly, or stay open after an
// answer hold no worker: with far more of them than workers, other clients
// are answered at once, and the waiting ones are still served when their
// heads come whole.
TEST_F(HttpServerTest, IdleSlowAndKeptConnectionsDoNotShutOthersOut) {
    ASSERT_TRUE(startServer(echoHandler, 2));
    std::vector<int> idle, slow, kept;
    for (int i = 0; i < 40; ++i) {
        idle.push_back(httptest::connectLoopback(server.getPort()));
        ASSERT_GE(idle.back(), 0);
    }
    for (int i = 0; i < 10; ++i) {
        slow.push_back(httptest::connectLoopback(server.getPort()));
        ASSERT_GE(slow.back(), 0);
        ASSERT_TRUE(
            httptest::sendAll(slow.back(), "GET /slow" + std::to_string(i) + "?f=length HTTP/1.1\r\nX-A: "));
    }
    for (int i = 0; i < 6; ++i) {
        kept.push_back(httptest::connectLoopback(server.getPort()));
        ASSERT_GE(kept.back(), 0);
        ASSERT_TRUE(httptest::sendAll(kept.back(), "GET /kept?f=length HTTP/1.1\r\n\r\n"));
        ASSERT_EQ(httptest::parseAnswers(httptest::readAnswers(kept.back(), 1, kEventCeilingMs)).size(), 1u);
    }
    ASSERT_TRUE(waitUntil([&] { return server.getOpenConnectionCount() == 56; }, kEventCeilingMs))
        << server.getOpenConnectionCount();

    // curl, one connection per request: answered while every waiting
    // connection stays open (the server has no read time-out here, so a
    // worker held by one of them would leave curl unanswered), and none of
    // them is closed to make room.
    for (int i = 0; i < 5; ++i) {
        const ProgramResult curl = runProgram({kCurl, "-s", "-m", "60", url("/other?f=length")});
        EXPECT_EQ(curl.output, "method=2 path=/other?f=length body=\n");
    }
    EXPECT_TRUE(waitUntil([&] { return server.getOpenConnectionCount() == 56; }, kEventCeilingMs))
        << server.getOpenConnectionCount();
    // The kept connections go on being served, one after the other.
    for (int fd : kept) {
        ASSERT_TRUE(httptest::sendAll(fd, "GET /again?f=length HTTP/1.1\r\n\r\n"));
        EXPECT_EQ(httptest::parseAnswers(httptest::readAnswers(fd, 1, kEventCeilingMs)).size(), 1u);
    }
    // The slow heads end and are answered.
    for (size_t i = 0; i < slow.size(); ++i) {
        ASSERT_TRUE(httptest::sendAll(slow[i], "b\r\n\r\n"));
        const std::vector<httptest::Answer> answers =
            httptest::parseAnswers(httptest::readAnswers(slow[i], 1, kEventCeilingMs));
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0].body, "method=2 path=/slow" + std::to_string(i) + "?f=length body=\n");
    }
    for (int fd : idle)
        ::close(fd);
    for (int fd : slow)
        ::close(fd);
    for (int fd : kept)
        ::close(fd);
}

// Bodies that come slowly, or stop coming, hold no worker: the loop gathers
// each body before its request goes to a worker. With far more of them than
// workers, other clients (a body of their own included) are answered at
// once; the slow bodies are answered whole when they are complete, and the
// stalled ones are closed without an answer and logged.
TEST_F(HttpServerTest, SlowAndStalledBodiesDoNotShutOthersOut) {
    initLogSystem(L"WARNING", L"CONSOLE", nullptr);
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(startServer(echoHandler, 2, 1500));
    const int kEach = 100;
    const std::string slowBody = "0123456789abcdefghij";
    std::vector<int> slow, stalled;
    for (int i = 0; i < kEach; ++i) {
        slow.push_back(httptest::connectLoopback(server.getPort()));
        ASSERT_GE(slow.back(), 0);
        ASSERT_TRUE(httptest::sendAll(slow.back(), "PUT /slow" + std::to_string(i) +
                                                       "?read=1&f=length HTTP/1.1\r\nContent-Length: " +
                                                       std::to_string(slowBody.size()) + "\r\n\r\n"));
        // From another address: one address holds at most its share of
        // the connections (128 of the 512).
        stalled.push_back(httptest::connectLoopback(server.getPort(), "127.0.0.3"));
        ASSERT_GE(stalled.back(), 0);
        ASSERT_TRUE(httptest::sendAll(stalled.back(), "POST /stalled" + std::to_string(i) +
                                                          "?read=1&f=length HTTP/1.1\r\nContent-Length: "
                                                          "100\r\n\r\nonly ten.."));
    }
    ASSERT_TRUE(waitUntil([&] { return server.getOpenConnectionCount() == 2 * kEach; }, kEventCeilingMs))
        << server.getOpenConnectionCount();

    // The slow bodies come a byte a round, each round well inside the read
    // time-out, while the other clients ask.
    std::atomic<bool> dribbleFailed{false};
    std::thread dribbler([&] {
        for (size_t at = 0; at < slowBody.size(); ++at) {
            XCClock::sleepMs(150);
            for (int fd : slow) {
                if (!httptest::sendAll(fd, slowBody.substr(at, 1)))
                    dribbleFailed.store(true);
            }
        }
    });
    // Workers held by the bodies would keep the others behind the stalled
    // ones, 1.5 s each two at a time: 75 s. The ceiling of an exchange lies
    // far below that and far above any load.
    const int pairCeilingMs = ceilingMs(30000);
    const std::string curlMaxTime = std::to_string(pairCeilingMs / 1000);
    uint64_t slowest = 0;
    for (int i = 0; i < 5; ++i) {
        const uint64_t start = XCClock::monotonicMs();
        const ProgramResult get = runProgram({kCurl, "-s", "-m", curlMaxTime, url("/other?f=length")});
        EXPECT_EQ(get.output, "method=2 path=/other?f=length body=\n");
        const ProgramResult put = runProgram({kCurl, "-s", "-m", curlMaxTime, "-X", "PUT", "--data-binary",
                                              "quick body", url("/put?read=1&f=length")});
        EXPECT_EQ(put.output, "method=3 path=/put?read=1&f=length body=quick body\n");
        slowest = std::max<uint64_t>(slowest, XCClock::monotonicMs() - start);
    }
    EXPECT_LT(slowest, static_cast<uint64_t>(pairCeilingMs));
    dribbler.join();
    EXPECT_FALSE(dribbleFailed.load());

    for (int i = 0; i < kEach; ++i) {
        const std::vector<httptest::Answer> answers =
            httptest::parseAnswers(httptest::readAnswers(slow[i], 1, kEventCeilingMs));
        ASSERT_EQ(answers.size(), 1u) << i;
        EXPECT_EQ(answers[0].body,
                  "method=3 path=/slow" + std::to_string(i) + "?read=1&f=length body=" + slowBody + "\n");
    }
    for (int fd : stalled) {
        bool closed = false;
        EXPECT_TRUE(httptest::readUntilClosed(fd, kEventCeilingMs, &closed).empty());
        EXPECT_TRUE(closed);
    }
    for (const std::string& path : seen())
        EXPECT_EQ(path.find("stalled"), std::string::npos) << path;
    for (int fd : slow)
        ::close(fd);
    for (int fd : stalled)
        ::close(fd);
    EXPECT_TRUE(waitUntil([&] { return server.getOpenConnectionCount() == 0; }, kEventCeilingMs));
    server.stop();
    const std::string log = ::testing::internal::GetCapturedStderr();
    initLogSystem(L"ALERT", L"CONSOLE", nullptr);
    EXPECT_NE(log.find("request bodies stalled"), std::string::npos) << log;
}

// A body past the budget of the bodies gathered at once waits, unread, until
// the bodies before it have gone, and is then answered like the others.
TEST_F(HttpServerTest, BodiesPastTheBudgetWaitTheirTurn) {
    // The budget is 32 MiB: three bodies of 12 MiB do not fit at once.
    ASSERT_TRUE(startServer(echoHandler, 2));
    const size_t length = 12u * 1024u * 1024u;
    std::vector<int> fds;
    for (int i = 0; i < 3; ++i) {
        fds.push_back(httptest::connectLoopback(server.getPort()));
        ASSERT_GE(fds.back(), 0);
        ASSERT_TRUE(httptest::sendAll(fds.back(), "PUT /big" + std::to_string(i) +
                                                      "?read=1&f=none HTTP/1.1\r\nContent-Length: " +
                                                      std::to_string(length) + "\r\n\r\n"));
    }
    const std::string piece(length, 'x');
    std::vector<std::thread> senders;
    for (int fd : fds)
        senders.emplace_back([fd, &piece] { httptest::sendAll(fd, piece); });
    expectNoContentAnswers(fds, senders);
}

// A body that has come whole keeps its room until its request ends, and
// the next body goes on only within the room left: the first body still
// being read is not let past the budget while a whole one holds room, or a
// burst of bodies would all be held at once, each let past in turn as the
// one before it came whole. (Without logins every body is of one kind,
// which takes half of the 32 MiB budget: two bodies of 6 MiB and 4 of a
// third fill it.) The requests are held in their service until the loop
// has filled the room.
TEST_F(HttpServerTest, WholeBodiesKeepTheirRoomUntilTheirRequestsEnd) {
    const size_t kHalfBudget = 16u * 1024u * 1024u;
    const size_t length = 6u * 1024u * 1024u;
    std::mutex mutex;
    int inService = 0, entered = 0, mostAtOnce = 0, letGo = 0;
    const Handler holding = [&](XCSocket& socket, XCHttpRequestHeader& head) {
        {
            std::lock_guard<std::mutex> guard(mutex);
            ++entered;
            mostAtOnce = std::max(mostAtOnce, ++inService);
        }
        const uint64_t start = XCClock::monotonicMs();
        for (;;) {
            {
                std::lock_guard<std::mutex> guard(mutex);
                if (letGo > 0) {
                    --letGo;
                    --inService;
                    break;
                }
            }
            if (XCClock::monotonicMs() - start > static_cast<uint64_t>(kEventCeilingMs)) {
                std::lock_guard<std::mutex> guard(mutex);
                --inService;
                break;
            }
            XCClock::sleepMs(2);
        }
        return echoHandler(socket, head);
    };
    ASSERT_TRUE(startServer(holding, 6));
    const int kBodies = 4;
    std::vector<int> fds;
    for (int i = 0; i < kBodies; ++i) {
        fds.push_back(httptest::connectLoopback(server.getPort()));
        ASSERT_GE(fds.back(), 0);
        ASSERT_TRUE(httptest::sendAll(fds.back(), "PUT /whole" + std::to_string(i) +
                                                      "?read=1&f=none HTTP/1.1\r\nContent-Length: " +
                                                      std::to_string(length) + "\r\n\r\n"));
    }
    const std::string piece(length, 'x');
    const auto state = [&](int wantEntered, int wantInService) {
        std::lock_guard<std::mutex> guard(mutex);
        return entered == wantEntered && inService == wantInService;
    };
    // The first two bodies come one after the other and find room; the
    // others then come together.
    std::vector<std::thread> senders;
    for (int i = 0; i < kBodies; ++i) {
        senders.emplace_back([fd = fds[i], &piece] { httptest::sendAll(fd, piece); });
        if (i < 2) {
            ASSERT_TRUE(waitUntil([&] { return state(i + 1, i + 1); }, kEventCeilingMs)) << i;
        }
    }
    // Two whole bodies in their service, the third holding the rest of the
    // room; then the requests are let go and the others come whole as room
    // is given back, never more than two at once.
    EXPECT_TRUE(
        waitUntil([&] { return state(2, 2) && server.getBodyBytesHeld() == kHalfBudget; }, kEventCeilingMs))
        << server.getBodyBytesHeld();
    {
        std::lock_guard<std::mutex> guard(mutex);
        letGo += kBodies;
    }
    expectNoContentAnswers(fds, senders);
    std::lock_guard<std::mutex> guard(mutex);
    EXPECT_EQ(entered, kBodies);
    EXPECT_EQ(mostAtOnce, 2);
}

// Room for bodies is taken as their bytes come: a body that finds none
// waits, unread, and still ends with the read time-out, since the loop
// takes nothing of it; the body read first goes on beside it and is
// answered once whole. (Without logins every body is of one kind: half of
// the 32 MiB budget, the first body not held back. The second body is sent
// whole and would fit in what the whole budget leaves: it is answered at
// once where bodies without a login may take more than their half.)
TEST_F(HttpServerTest, ABodyWaitingForRoomEndsWithTheReadTimeOut) {
    ASSERT_TRUE(startServer(echoHandler, 2, 1500));
    const size_t length = 16u * 1024u * 1024u;
    const size_t sent = 12u * 1024u * 1024u;
    const int first = httptest::connectLoopback(server.getPort());
    ASSERT_GE(first, 0);
    // Taken whole (but what the socket buffers hold) before the second head
    // comes: the first body is the one read first.
    ASSERT_TRUE(httptest::sendAll(first, "PUT /first?read=1&f=none HTTP/1.1\r\nContent-Length: " +
                                             std::to_string(length) + "\r\n\r\n" + std::string(sent, 'a')));
    const int second = httptest::connectLoopback(server.getPort());
    ASSERT_GE(second, 0);
    // Its client sends all of it; the loop stops taking it at the room
    // left (4 MiB), and the rest waits in the sockets.
    const size_t secondLength = 15u * 1024u * 1024u;
    const std::string secondRequest =
        "PUT /second?read=1&f=none HTTP/1.1\r\nContent-Length: " + std::to_string(secondLength) + "\r\n\r\n" +
        std::string(secondLength, 'b');
    std::thread secondSender([second, &secondRequest] { httptest::sendAll(second, secondRequest); });
    // The first client stays within the read time-out meanwhile.
    std::atomic<bool> stop{false};
    std::atomic<size_t> dribbled{0};
    std::thread dribbler([&] {
        const uint64_t start = XCClock::monotonicMs();
        while (!stop.load() && XCClock::monotonicMs() - start < static_cast<uint64_t>(kEventCeilingMs)) {
            if (!httptest::sendAll(first, "a"))
                return;
            ++dribbled;
            XCClock::sleepMs(200);
        }
    });
    bool closed = false;
    const std::string answer = httptest::readUntilClosed(second, kEventCeilingMs, &closed);
    EXPECT_TRUE(closed);
    EXPECT_TRUE(answer.empty()) << answer.substr(0, 200);
    stop.store(true);
    dribbler.join();
    ::shutdown(second, SHUT_RDWR);
    secondSender.join();
    ::close(second);
    // The first body is still being read: the rest of it is answered.
    ASSERT_TRUE(httptest::sendAll(first, std::string(length - sent - dribbled.load(), 'a')));
    const std::vector<httptest::Answer> answers =
        httptest::parseAnswers(httptest::readAnswers(first, 1, kEventCeilingMs));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].statusLine, "HTTP/1.1 204 No Content");
    ::close(first);
    for (const std::string& path : seen())
        EXPECT_EQ(path.find("second"), std::string::npos) << path;
}

// The write time-out counts from the last byte the client took, not from
// the answer's start: with small buffers on both ends, so that the loop
// sends the answer's rest in many pieces, a client that takes nothing loses
// its connection after the time-out, and one that reads a little at a time,
// for longer than the time-out in all, gets the whole answer on a
// connection that stays open.
TEST_F(HttpServerTest, TheWriteTimeOutCutsAClientThatTakesNothingNotOneThatReadsSlowly) {
    const int kWriteTimeoutMs = 1000;
    const size_t kLength = 70000;
    const Handler smallSendBuffer = [](XCSocket& socket, XCHttpRequestHeader& head) {
        const int size = 4096;
        ::setsockopt(socket.getHandle(), SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
        return echoHandler(socket, head);
    };
    ASSERT_TRUE(startServer(smallSendBuffer, 2, kWriteTimeoutMs));
    const struct {
        const char* what;
        size_t piece; // bytes taken at a time; 0: none
        bool whole;
    } clients[] = {{"a client that takes nothing", 0, false}, {"a client reading slowly", 2048, true}};
    for (const auto& c : clients) {
        SCOPED_TRACE(c.what);
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        ASSERT_GE(fd, 0);
        const int size = 4096;
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<uint16_t>(server.getPort()));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(0, ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to));
        ASSERT_TRUE(
            httptest::sendAll(fd, "GET /slow?f=length&n=" + std::to_string(kLength) + " HTTP/1.1\r\n\r\n"));
        const uint64_t start = XCClock::monotonicMs();
        std::string got;
        bool ended = false;
        while (!ended && XCClock::monotonicMs() - start < static_cast<uint64_t>(kEventCeilingMs)) {
            const std::vector<httptest::Answer> answers = httptest::parseAnswers(got);
            if (!answers.empty() && answers[0].complete)
                break;
            pollfd ready{fd, POLLIN, 0};
            if (c.piece == 0) {
                // Only the end of the connection is looked for: the
                // server resets it, whatever the buffers hold.
                ended = ::poll(&ready, 1, 100) == 1 && (ready.revents & (POLLHUP | POLLERR)) != 0;
                continue;
            }
            if (::poll(&ready, 1, 100) != 1)
                continue;
            char buffer[2048];
            const ssize_t n = ::recv(fd, buffer, std::min(sizeof buffer, c.piece), 0);
            if (n <= 0)
                ended = true;
            else
                got.append(buffer, static_cast<size_t>(n));
            XCClock::sleepMs(50);
        }
        const uint64_t took = XCClock::monotonicMs() - start;
        std::printf("%s: %zu bytes in %llu ms, %s\n", c.what, got.size(),
                    static_cast<unsigned long long>(took), ended ? "cut" : "open");
        EXPECT_EQ(!c.whole, ended);
        const std::vector<httptest::Answer> answers = httptest::parseAnswers(got);
        if (c.whole) {
            ASSERT_EQ(answers.size(), 1u) << got.substr(0, 200);
            EXPECT_EQ(answers[0].statusLine, "HTTP/1.1 200 OK");
            EXPECT_TRUE(answers[0].complete);
            EXPECT_EQ(answers[0].body.substr(answers[0].body.find('\n') + 1), pattern(kLength));
            // The reading outlasted the time-out: it was never the deciding wait.
            EXPECT_GT(took, static_cast<uint64_t>(kWriteTimeoutMs));
        }
        ::close(fd);
    }
}

namespace {

// A connection with a small receive buffer that asks for the path and
// reads nothing, from the loopback address given (null: the system's
// choice); -1 when it cannot.
int stalledReader(int port, const std::string& path, const char* from = nullptr) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int size = 4096;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    if (from != nullptr)
        ::inet_pton(AF_INET, from, &local.sin_addr);
    if (fd < 0 || ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size) != 0 ||
        (from != nullptr && ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) ||
        ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0 ||
        !httptest::sendAll(fd, "GET " + path + " HTTP/1.1\r\n\r\n")) {
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

// Answers past what a connection may keep (no file room at all here), to
// clients that read nothing, on a pool of two workers whose parked answers
// are bounded to three: every one of five answers is begun, the producers
// waiting outside the pool, and a short request is answered beside them;
// the fourth and fifth take the places of the two that kept theirs waiting
// longest (their connections end before the answer does); a parked answer
// whose client then reads comes whole, as it would at once; and a reload's
// turn ends the waits left. A pool whose producers waited with their
// workers began two answers and answered nothing else.
TEST_F(HttpServerTest, AnswersThatWaitForTheirClientsWaitOutsideThePoolWithinTheirBound) {
    const size_t kLength = 2u * 1024u * 1024u;
    const Handler smallSendBuffer = [](XCSocket& socket, XCHttpRequestHeader& head) {
        const int size = 4096;
        ::setsockopt(socket.getHandle(), SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
        return echoHandler(socket, head);
    };
    server.setUnsentFileBytes(1);
    ASSERT_TRUE(startServer(smallSendBuffer, 2));
    XCParkedAnswer::setLimit(3);
    const std::string big = "/big?f=length&n=" + std::to_string(kLength);
    std::vector<int> readers;
    for (int i = 0; i < 5; ++i) {
        readers.push_back(stalledReader(server.getPort(), big + "&i=" + std::to_string(i)));
        ASSERT_GE(readers.back(), 0);
        // Each waits for its client before the next comes: the order of
        // their waits is the order of the readers.
        EXPECT_TRUE(waitUntil([&] { return seen().size() == readers.size(); }, kEventCeilingMs))
            << seen().size() << " of " << readers.size() << " answers begun";
        EXPECT_TRUE(
            waitUntil([&] { return XCParkedAnswer::parkedCount() == std::min(i + 1, 3); }, kEventCeilingMs))
            << XCParkedAnswer::parkedCount();
    }
    const std::vector<httptest::Answer> beside =
        httptest::parseAnswers(ask("GET /short?f=length&n=10 HTTP/1.1\r\n\r\n", 1));
    ASSERT_EQ(1u, beside.size());
    EXPECT_TRUE(beside[0].complete);
    // Of the four first, two were cut (whichever two had waited longest, as
    // their sockets drained), their answers unfinished; the other two come
    // whole as they are read, byte for byte.
    int whole = 0;
    int cut = 0;
    for (size_t i = 0; i < 4; ++i) {
        const std::vector<httptest::Answer> answers =
            httptest::parseAnswers(httptest::readAnswers(readers[i], 1, kEventCeilingMs));
        if (answers.size() == 1u && answers[0].complete) {
            ++whole;
            EXPECT_EQ(pattern(kLength), answers[0].body.substr(answers[0].body.find('\n') + 1)) << i;
        } else {
            ++cut;
        }
    }
    EXPECT_EQ(2, whole);
    EXPECT_EQ(2, cut);
    // The newest is still parked; a reload's turn ends its wait at once.
    EXPECT_TRUE(waitUntil([&] { return XCParkedAnswer::parkedCount() == 1; }, kEventCeilingMs))
        << XCParkedAnswer::parkedCount();
    XCParkedAnswer::endClientWaits();
    bool closed = false;
    const std::vector<httptest::Answer> last =
        httptest::parseAnswers(httptest::readUntilClosed(readers[4], kEventCeilingMs, &closed));
    EXPECT_TRUE(closed);
    EXPECT_TRUE(last.empty() || !last[0].complete);
    EXPECT_TRUE(waitUntil([&] { return XCParkedAnswer::parkedCount() == 0; }, kEventCeilingMs));
    for (int fd : readers)
        ::close(fd);
}

namespace {

// The budget of answers in flight and its wait back to their defaults when
// a test that set them ends.
struct RestoreAnswerBudget {
    ~RestoreAnswerBudget() {
        XCAnswerMemory::setBudget(0);
        XCParkedAnswer::setBudgetWaitMs(0);
    }
};

} // namespace

// Long answers that each hold 1.7 MiB of their own (counted as a record
// set's rows count) for clients that read nothing, every answer parked
// with what it holds, under a budget of 8 MiB for the answers in flight;
// each takes its room as a service does once its login has held. One
// address holds at most half of it: its third answer waits and is refused
// 503 with words. One whose service never asked for its room is cut at its
// first wait for its client instead, never made past the share. A second
// address holds a third of it (the budget over one more than the two
// holders): one answer, its second refused. A third address still finds
// room, for one answer. Then the budget has no room for one more: a fourth
// address's answer does not wait for the budget's holders to read, the
// holder holding most gives way (one of the first address's answers is
// cut) and the newcomer's answer begins. A server without the budget began
// every one of them.
TEST_F(HttpServerTest, AnswersInFlightStayWithinOneBudgetTheHolderHoldingMostGivingWay) {
    const size_t kLength = 2u * 1024u * 1024u;
    const int64_t kHeld = 1700 * 1024;
    const Handler holding = [&](XCSocket& socket, XCHttpRequestHeader& head) {
        const int size = 4096;
        ::setsockopt(socket.getHandle(), SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
        if (query(head, "signin") != "0" && !XCParkedAnswer::roomOnceSignedIn()) {
            XCHttpResponse response(socket);
            response.writeErrorAnswer(503, XCString(XCParkedAnswer::budgetRefusal().c_str()));
            return response.finish();
        }
        XCAnswerMemory::Hold held;
        held.set(static_cast<size_t>(kHeld));
        return echoHandler(socket, head);
    };
    RestoreAnswerBudget restore;
    XCAnswerMemory::setBudget(8u * 1024u * 1024u);
    XCParkedAnswer::setBudgetWaitMs(2000);
    server.setUnsentFileBytes(1);
    server.setLongAnswerTest(&asksLongAnswer);
    ASSERT_TRUE(startServer(holding, 16));
    const int64_t before = XCAnswerMemory::heldNow();
    const std::string big = "/big?long=1&f=chunked&n=" + std::to_string(kLength);
    std::vector<int> readers;
    std::atomic<bool> release{false};
    ReleaseAtEnd atEnd{release, {}};
    enum Outcome { Begins, Refused, CutWithoutRoom };
    // (address, what becomes of its answer), in the order they ask.
    const std::vector<std::pair<const char*, Outcome>> asks = {
        {"127.0.0.2", Begins}, {"127.0.0.2", Begins},  {"127.0.0.2", Refused}, {"127.0.0.2", CutWithoutRoom},
        {"127.0.0.3", Begins}, {"127.0.0.3", Refused}, {"127.0.0.4", Begins},  {"127.0.0.5", Begins}};
    int begun = 0, made = 0;
    for (size_t i = 0; i < asks.size(); ++i) {
        const std::string target =
            big + "&i=" + std::to_string(i) + (asks[i].second == CutWithoutRoom ? "&signin=0" : "");
        const int fd = atEnd.keep(stalledReader(server.getPort(), target, asks[i].first));
        ASSERT_GE(fd, 0);
        readers.push_back(fd);
        if (asks[i].second == Begins) {
            // Begun and parked, the last one in the stead of the one cut.
            ++begun;
            ++made;
            const int parked = begun - (i + 1 == asks.size() ? 1 : 0);
            EXPECT_TRUE(waitUntil(
                [&] {
                    return seen().size() == static_cast<size_t>(made) &&
                           XCParkedAnswer::parkedCount() == parked;
                },
                kEventCeilingMs))
                << i << ": " << seen().size() << " begun, " << XCParkedAnswer::parkedCount() << " parked";
        } else if (asks[i].second == Refused) {
            const std::vector<httptest::Answer> refused =
                httptest::parseAnswers(httptest::readAnswers(fd, 1, kEventCeilingMs));
            ASSERT_EQ(1u, refused.size()) << i;
            EXPECT_EQ("HTTP/1.1 503 Service Unavailable", refused[0].statusLine)
                << i << ": the answers held " << XCAnswerMemory::heldNow() - before << " bytes";
            EXPECT_EQ(XCParkedAnswer::budgetRefusal() + "\n", refused[0].body) << i;
        } else {
            // Its head and first bytes went; its connection ends there.
            ++made;
            const std::vector<httptest::Answer> answers =
                httptest::parseAnswers(httptest::readAnswers(fd, 1, kEventCeilingMs));
            EXPECT_TRUE(answers.empty() || !answers[0].complete) << i;
            EXPECT_EQ(static_cast<size_t>(made), seen().size()) << i;
        }
        // An answer that begins holds its bytes before the one that gives
        // way for it has given its own back: the answers hold the budget
        // once that one has ended.
        EXPECT_TRUE(waitUntil(
            [&] { return XCAnswerMemory::heldNow() - before <= static_cast<int64_t>(8u * 1024u * 1024u); },
            kEventCeilingMs))
            << i << ": the answers held " << XCAnswerMemory::heldNow() - before << " bytes";
    }
    EXPECT_EQ(static_cast<size_t>(made), seen().size());
    // One of the first address's two answers gave way (the one its client
    // had kept waiting longest, which of the two a busy box decides): its
    // connection ended before its answer did; the other comes whole.
    int cut = 0;
    for (int i = 0; i < 2; ++i) {
        const std::vector<httptest::Answer> answers =
            httptest::parseAnswers(httptest::readAnswers(readers[i], 1, kEventCeilingMs));
        if (answers.empty() || !answers[0].complete)
            ++cut;
    }
    EXPECT_EQ(1, cut);
    // The others come whole as they are read.
    const std::vector<httptest::Answer> whole =
        httptest::parseAnswers(httptest::readAnswers(readers.back(), 1, kEventCeilingMs));
    ASSERT_EQ(1u, whole.size());
    EXPECT_TRUE(whole[0].complete) << whole[0].body.size() << " bytes, held " << XCAnswerMemory::heldNow();
    EXPECT_TRUE(pattern(kLength) == whole[0].body.substr(whole[0].body.find('\n') + 1));
}

// Answers that claim room for what they are about to hold (3 MiB each,
// as a graph claims its points' before it reads them) at once from six
// addresses, under a budget of 8 MiB: the claims are judged one after
// another, so two stand together and the others wait (answers that judged
// the budget together, before any held a byte, all went). The client of one
// that waits closes its connection: that answer is made nothing. Once the
// first two end, the others take their turns, never more than two at once,
// and come whole.
TEST_F(HttpServerTest, ClaimsOfAnswersAskedAtOnceAreJudgedOneAfterAnother) {
    const int64_t kClaim = 3 * 1024 * 1024;
    std::atomic<bool> release{false};
    std::atomic<int> entered{0}, standing{0}, most{0}, made{0}, refused{0};
    std::mutex claimedMutex;
    std::set<int> claimed;
    const Handler claiming = [&](XCSocket& socket, XCHttpRequestHeader& head) {
        ++entered;
        XCAnswerMemory::Claim room;
        if (!XCParkedAnswer::claimRoom(room, kClaim)) {
            ++refused;
            XCHttpResponse response(socket);
            response.writeErrorAnswer(503, XCString(XCParkedAnswer::budgetRefusal().c_str()));
            return response.finish();
        }
        {
            std::lock_guard<std::mutex> guard(claimedMutex);
            claimed.insert(std::atoi(query(head, "i").c_str()));
        }
        ++made;
        const int now = ++standing;
        for (int seen = most.load(); now > seen && !most.compare_exchange_weak(seen, now);) {
        }
        const uint64_t start = XCClock::monotonicMs();
        while (!release.load() && XCClock::monotonicMs() - start < kEventCeilingMs)
            XCClock::sleepMs(2);
        --standing;
        return echoHandler(socket, head);
    };
    RestoreAnswerBudget restore;
    XCAnswerMemory::setBudget(8u * 1024u * 1024u);
    XCParkedAnswer::setBudgetWaitMs(kEventCeilingMs);
    ASSERT_TRUE(startServer(claiming, 8));
    ReleaseAtEnd atEnd{release, {}};
    std::vector<int> clients;
    for (int i = 0; i < 6; ++i) {
        const std::string from = "127.0.0." + std::to_string(2 + i);
        clients.push_back(
            stalledReader(server.getPort(), "/claim?f=length&n=10&i=" + std::to_string(i), from.c_str()));
        ASSERT_GE(clients.back(), 0);
    }
    ASSERT_TRUE(waitUntil([&] { return entered.load() == 6 && standing.load() == 2; }, kEventCeilingMs))
        << entered.load() << " begun, " << standing.load() << " claimed";
    // The client of one that waits leaves (which two stand is the
    // scheduler's choice).
    int leaving = 0;
    {
        std::lock_guard<std::mutex> guard(claimedMutex);
        while (claimed.count(leaving) != 0)
            ++leaving;
    }
    ::close(clients[static_cast<size_t>(leaving)]);
    clients.erase(clients.begin() + leaving);
    EXPECT_TRUE(waitUntil([&] { return refused.load() == 1; }, kEventCeilingMs));
    EXPECT_EQ(2, standing.load());
    release.store(true);
    int whole = 0;
    for (int fd : clients) {
        const std::vector<httptest::Answer> answers =
            httptest::parseAnswers(httptest::readAnswers(atEnd.keep(fd), 1, kEventCeilingMs));
        whole +=
            answers.size() == 1 && answers[0].complete && answers[0].statusLine == "HTTP/1.1 200 OK" ? 1 : 0;
    }
    EXPECT_TRUE(waitUntil([&] { return g_handlersRunning.load() == 0; }, kEventCeilingMs));
    EXPECT_EQ(2, most.load());
    EXPECT_EQ(5, whole);
    EXPECT_EQ(5, made.load());
    EXPECT_EQ(1, refused.load());
    EXPECT_EQ(0, XCAnswerMemory::heldNow());
}

// A document converted whole (a JSON answer's, as the HTML5 API's forwards
// convert theirs) claims its room beside what every answer in flight holds,
// as the answers' own claims do: under a budget of 8 MiB, while another
// address's answer holds 6 MiB, a conversion of 3 MiB waits and, that
// answer standing throughout the wait, is refused; once it has ended, the
// same conversion goes at once. Conversions took their room beside each
// other's only, and went beside any answer's holding.
TEST_F(HttpServerTest, AWholeConversionsRoomIsJudgedBesideWhatTheAnswersHold) {
    std::string rows;
    for (int i = 0; rows.size() < 200 * 1024; ++i)
        rows += "<device><id>" + std::to_string(i) + "</id></device>";
    const std::string document = "<devices>" + rows + "</devices>";
    const int64_t gate = XmlToJsonStream::kWholeConversionGate;
    ASSERT_GE(static_cast<int64_t>(document.size()) * XmlToJsonStream::kWholeConversionFactor, gate);
    std::atomic<bool> release{false};
    std::atomic<int> holding{0};
    const Handler handler = [&](XCSocket& socket, XCHttpRequestHeader& head) {
        if (query(head, "hold") == "1") {
            XCAnswerMemory::Hold held;
            held.set(6u * 1024u * 1024u);
            ++holding;
            const uint64_t start = XCClock::monotonicMs();
            while (!release.load() && XCClock::monotonicMs() - start < kEventCeilingMs)
                XCClock::sleepMs(2);
            return echoHandler(socket, head);
        }
        struct Text : XmlToJsonStream::Output {
            std::string json;
            void writeJson(const char* bytes, size_t length) override { json.append(bytes, length); }
        } out;
        XmlToJsonStream stream(out);
        stream.feed(document.data(), document.size());
        const bool converted = stream.finish();
        XCHttpResponse response(socket);
        if (stream.wasRefused()) {
            response.writeErrorAnswer(503, XCString(XCParkedAnswer::budgetRefusal().c_str()));
            return response.finish();
        }
        const std::string text =
            converted && out.json.find("\"device\"") != std::string::npos ? "converted\n" : "broken\n";
        response.writeHeader(200, 0x8, static_cast<int>(text.size()));
        response.writeText(text.c_str());
        return response.finish();
    };
    RestoreAnswerBudget restore;
    XCAnswerMemory::setBudget(8u * 1024u * 1024u);
    XCParkedAnswer::setBudgetWaitMs(500);
    ASSERT_TRUE(startServer(handler, 4));
    ReleaseAtEnd atEnd{release, {}};
    const int holder = atEnd.keep(stalledReader(server.getPort(), "/hold?hold=1&f=length&n=10", "127.0.0.2"));
    ASSERT_GE(holder, 0);
    ASSERT_TRUE(waitUntil([&] { return holding.load() == 1; }, kEventCeilingMs));
    const auto convert = [&] {
        const int fd = atEnd.keep(httptest::connectLoopback(server.getPort(), "127.0.0.3"));
        EXPECT_TRUE(httptest::sendAll(fd, "GET /convert HTTP/1.1\r\n\r\n"));
        const std::vector<httptest::Answer> answers =
            httptest::parseAnswers(httptest::readAnswers(fd, 1, kEventCeilingMs));
        return answers.size() == 1 ? answers[0] : httptest::Answer();
    };
    const httptest::Answer beside = convert();
    EXPECT_EQ("HTTP/1.1 503 Service Unavailable", beside.statusLine);
    EXPECT_EQ(XCParkedAnswer::budgetRefusal() + "\n", beside.body);
    release.store(true);
    const std::vector<httptest::Answer> held =
        httptest::parseAnswers(httptest::readAnswers(holder, 1, kEventCeilingMs));
    ASSERT_EQ(1u, held.size());
    EXPECT_TRUE(waitUntil([&] { return XCAnswerMemory::heldNow() == 0; }, kEventCeilingMs));
    const httptest::Answer alone = convert();
    EXPECT_EQ("HTTP/1.1 200 OK", alone.statusLine);
    EXPECT_EQ("converted\n", alone.body);
}

namespace {

std::atomic<int> g_refusals{0};

// A request that asks so stands for one whose Digest login held; one that
// asks for a refusal has its answer held back for a pause the test outlasts,
// as a failed login's is.
int loginOrRefusalHandler(XCSocket& socket, XCHttpRequestHeader& head) {
    if (query(head, "login") == "1")
        head.setAnswerUse(XCHttpRequestHeader::AnswerUseFirst);
    if (query(head, "refuse") == "1") {
        socket.deferSends(XCClock::monotonicMs() + kEventCeilingMs);
        ++g_refusals;
    }
    return echoHandler(socket, head);
}

// One request on the connection and its answer.
bool answeredOn(int fd, const std::string& target) {
    if (!httptest::sendAll(fd, "GET " + target + "&f=length HTTP/1.1\r\n\r\n"))
        return false;
    const std::vector<httptest::Answer> answers =
        httptest::parseAnswers(httptest::readAnswers(fd, 1, kEventCeilingMs));
    return answers.size() == 1u && answers[0].body.find(target) != std::string::npos;
}

bool closedByServer(int fd) {
    bool closed = false;
    const std::string bytes = httptest::readUntilClosed(fd, kEventCeilingMs, &closed);
    return closed && bytes.empty();
}

} // namespace

TEST_F(HttpServerTest, PastTheOpenLimitTheLongestWaitingConnectionIsClosed) {
    server.setOpenConnectionLimit(4);
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(startServer(echoHandler, 1));
    // Each is answered once and kept: idle between requests, none silent
    // since its accept.
    std::vector<int> idle;
    const auto keptIdle = [&] {
        const int fd = httptest::connectLoopback(server.getPort());
        EXPECT_GE(fd, 0);
        idle.push_back(fd);
        return answeredOn(fd, "/idle?n=1");
    };
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(keptIdle());
        ASSERT_TRUE(waitUntil([&] { return server.getOpenConnectionCount() == i + 1; }, kEventCeilingMs));
    }
    for (int i = 0; i < 2; ++i) {
        const ProgramResult curl = runProgram({kCurl, "-s", "-m", "60", url("/new?f=length")});
        EXPECT_EQ(curl.output, "method=2 path=/new?f=length body=\n");
        // curl's own connection ends after its answer.
        ASSERT_TRUE(waitUntil([&] { return server.getOpenConnectionCount() == 3; }, kEventCeilingMs));
        ASSERT_TRUE(keptIdle());
        ASSERT_TRUE(waitUntil([&] { return server.getOpenConnectionCount() == 4; }, kEventCeilingMs));
    }
    // The two that waited longest made room; the others are still open.
    for (size_t i = 0; i < idle.size(); ++i) {
        bool closed = false;
        httptest::readUntilClosed(idle[i], i < 2 ? kEventCeilingMs : 300, &closed);
        EXPECT_EQ(closed, i < 2) << i;
        ::close(idle[i]);
    }
    server.stop();
    const std::string messages = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(countOf(messages, "HTTP SERVER: OPEN CONNECTIONS LIMIT REACHED (4)"), 1u) << messages;
}

// Past the open limit the connection idle longest gives way, though older
// connections hold a head still coming and a body being gathered: those
// requests go on and are answered, and so is the newer idle one.
TEST_F(HttpServerTest, PastTheOpenLimitTheLongestIdleGivesWayAndNoRequestInProgressIsCut) {
    server.setOpenConnectionLimit(4);
    ASSERT_TRUE(startServer(echoHandler, 1));
    const auto open = [&](int count) {
        const int fd = httptest::connectLoopback(server.getPort());
        EXPECT_TRUE(waitUntil([&] { return server.getOpenConnectionCount() == count; }, kEventCeilingMs));
        return fd;
    };
    const int head = open(1);
    ASSERT_TRUE(httptest::sendAll(head, "GET /head?f=length HTTP/1.1\r\nX-Slow: a"));
    const int body = open(2);
    ASSERT_TRUE(
        httptest::sendAll(body, "PUT /body?f=length&read=1 HTTP/1.1\r\nContent-Length: 10\r\n\r\n01234"));
    // Two kept-alive connections, idle after an answer each; the first has
    // been idle longer.
    int kept[2];
    for (int i = 0; i < 2; ++i) {
        kept[i] = open(3 + i);
        ASSERT_TRUE(httptest::sendAll(kept[i], "GET /kept?f=length HTTP/1.1\r\n\r\n"));
        ASSERT_EQ(httptest::parseAnswers(httptest::readAnswers(kept[i], 1, kEventCeilingMs)).size(), 1u) << i;
    }
    const ProgramResult curl = runProgram({kCurl, "-s", "-m", "60", url("/new?f=length")});
    EXPECT_EQ(curl.output, "method=2 path=/new?f=length body=\n");

    bool closed = false;
    httptest::readUntilClosed(kept[0], kEventCeilingMs, &closed);
    EXPECT_TRUE(closed) << "the connection idle longest";
    // The others are served on.
    const struct {
        int fd;
        const char* rest;
        const char* answered;
    } goOn[] = {
        {head, "\r\n\r\n", "method=2 path=/head?f=length body=\n"},
        {body, "56789", "method=3 path=/body?f=length&read=1 body=0123456789\n"},
        {kept[1], "GET /again?f=length HTTP/1.1\r\n\r\n", "method=2 path=/again?f=length body=\n"},
    };
    for (const auto& c : goOn) {
        ASSERT_TRUE(httptest::sendAll(c.fd, c.rest)) << c.answered;
        const std::vector<httptest::Answer> answers =
            httptest::parseAnswers(httptest::readAnswers(c.fd, 1, kEventCeilingMs));
        ASSERT_EQ(answers.size(), 1u) << c.answered;
        EXPECT_SAME_TEXT(answers[0].body, c.answered);
    }
    for (int fd : {head, body, kept[0], kept[1]})
        ::close(fd);
}

// Past the open limit a connection without a login gives way before a
// signed-in user's, however long that one has been idle: the one idle
// longest, whatever its address or how many its address holds. A new
// connection that has sent nothing gives way before any idle one or a head
// under way, and a connection holding a paused refusal before a head under
// way.
TEST_F(HttpServerTest, PastTheOpenLimitConnectionsWithoutALoginGiveWayBeforeSignedInOnes) {
    server.setOpenConnectionLimit(6);
    g_refusals.store(0);
    ASSERT_TRUE(startServer(loginOrRefusalHandler, 1));
    std::vector<int> fds;
    const auto open = [&](const char* from) {
        fds.push_back(httptest::connectLoopback(server.getPort(), from));
        EXPECT_GE(fds.back(), 0) << from;
        return fds.back();
    };
    const auto closeAndWait = [&](std::initializer_list<int> closing, int left) {
        for (int fd : closing)
            ::shutdown(fd, SHUT_RDWR);
        return waitUntil([&] { return server.getOpenConnectionCount() == left; }, kEventCeilingMs);
    };
    // The operator's kept connection, idle longest, then kept connections
    // without a login: two of 127.0.0.3, then three of 127.0.0.2.
    const int op = open("127.0.0.9");
    ASSERT_TRUE(answeredOn(op, "/op?login=1"));
    const int b[2] = {open("127.0.0.3"), open("127.0.0.3")};
    const int a[3] = {open("127.0.0.2"), open("127.0.0.2"), open("127.0.0.2")};
    for (int fd : {b[0], b[1], a[0], a[1], a[2]})
        ASSERT_TRUE(answeredOn(fd, "/kept?n=1"));
    // The one worker answers this after it gave the others back.
    ASSERT_TRUE(answeredOn(op, "/op?n=1"));
    ASSERT_TRUE(waitUntil([&] { return server.getOpenConnectionCount() == 6; }, kEventCeilingMs));
    // A new one: the one idle longest without a login makes room, though
    // 127.0.0.2 holds more.
    const int fresh = open("127.0.0.4");
    ASSERT_TRUE(answeredOn(fresh, "/fresh?n=1"));
    ASSERT_TRUE(answeredOn(op, "/op?again=1"));
    ASSERT_TRUE(answeredOn(a[0], "/a0?again=1"));
    EXPECT_TRUE(closedByServer(b[0]));

    // Three heads under way (127.0.0.2's is the oldest) and two new silent
    // connections, the operator's second and one more: the silent ones go
    // first for newcomers, the older first, however young; the heads go on.
    ASSERT_TRUE(closeAndWait({b[1], a[1]}, 4));
    for (int fd : {a[2], fresh, a[0]})
        ASSERT_TRUE(httptest::sendAll(fd, "GET /part"));
    const int second = open("127.0.0.9");
    ASSERT_TRUE(waitUntil([&] { return server.getOpenConnectionCount() == 5; }, kEventCeilingMs));
    const int filler = open("127.0.0.6");
    ASSERT_TRUE(waitUntil([&] { return server.getOpenConnectionCount() == 6; }, kEventCeilingMs));
    const int intruder = open("127.0.0.5");
    ASSERT_TRUE(answeredOn(intruder, "/intruder?n=1"));
    EXPECT_TRUE(closedByServer(second));
    // The intruder, answered, is idle between its requests: the other
    // silent one goes first, however young.
    const int late = open("127.0.0.7");
    ASSERT_TRUE(answeredOn(late, "/late?n=1"));
    EXPECT_TRUE(closedByServer(filler));
    ASSERT_TRUE(answeredOn(op, "/op?kept=1"));

    // The connections without a login hold paused refusals, beside the
    // operator's and a head under way: a right login on a new connection
    // is answered, the oldest paused refusal closed for it, and the head
    // goes on.
    ASSERT_TRUE(closeAndWait({a[0]}, 5));
    ASSERT_TRUE(httptest::sendAll(fresh, "?refuse=1&f=length HTTP/1.1\r\n\r\n"));
    ASSERT_TRUE(waitUntil([&] { return g_refusals.load() == 1; }, kEventCeilingMs));
    for (int fd : {intruder, late})
        ASSERT_TRUE(httptest::sendAll(fd, "GET /r?refuse=1&f=length HTTP/1.1\r\n\r\n"));
    ASSERT_TRUE(waitUntil([&] { return g_refusals.load() == 3; }, kEventCeilingMs));
    ASSERT_TRUE(httptest::sendAll(open("127.0.0.8"), "GET /r?refuse=1&f=length HTTP/1.1\r\n\r\n"));
    ASSERT_TRUE(waitUntil([&] { return g_refusals.load() == 4; }, kEventCeilingMs));
    // The one worker answers this after the refusals: they are back with
    // the loop, paused.
    ASSERT_TRUE(answeredOn(op, "/op?login=1"));
    ASSERT_TRUE(waitUntil([&] { return server.getOpenConnectionCount() == 6; }, kEventCeilingMs));
    const int right = open("127.0.0.9");
    ASSERT_TRUE(answeredOn(right, "/right?login=1"));
    ASSERT_TRUE(answeredOn(op, "/op?last=1"));
    EXPECT_TRUE(closedByServer(fresh));
    ASSERT_TRUE(httptest::sendAll(a[2], "?n=1&f=length HTTP/1.1\r\n\r\n"));
    EXPECT_EQ(httptest::parseAnswers(httptest::readAnswers(a[2], 1, kEventCeilingMs)).size(), 1u);
    for (int fd : fds)
        ::close(fd);
}

// Past the open limit a client answered more than once without a login,
// idle between its requests (a flood asking back to back), gives way
// before a connection that has sent nothing yet, however young that one
// is, and before one idle after its first answer (a Digest client between
// its challenge and its login): both are answered after the newcomer.
TEST_F(HttpServerTest, PastTheOpenLimitAClientAskingAgainWithoutALoginGivesWayFirst) {
    server.setOpenConnectionLimit(3);
    ASSERT_TRUE(startServer(echoHandler, 1));
    // The one worker answers a helper's request only after it gave the
    // connection it answered before back to the loop.
    const auto givenBack = [&](const char* target) {
        const int helper = httptest::connectLoopback(server.getPort(), "127.0.0.8");
        EXPECT_TRUE(answeredOn(helper, target));
        ::close(helper);
    };
    const int again = httptest::connectLoopback(server.getPort(), "127.0.0.4");
    for (const char* target : {"/again?n=1", "/again?n=2"}) {
        ASSERT_TRUE(answeredOn(again, target));
        givenBack("/helper?n=1");
    }
    const int once = httptest::connectLoopback(server.getPort(), "127.0.0.3");
    ASSERT_TRUE(answeredOn(once, "/once?n=1"));
    givenBack("/helper?n=2");
    ASSERT_TRUE(waitUntil([&] { return server.getOpenConnectionCount() == 2; }, kEventCeilingMs));
    const int silent = httptest::connectLoopback(server.getPort(), "127.0.0.5");
    ASSERT_TRUE(waitUntil([&] { return server.getOpenConnectionCount() == 3; }, kEventCeilingMs));
    const int newcomer = httptest::connectLoopback(server.getPort(), "127.0.0.9");
    ASSERT_TRUE(answeredOn(newcomer, "/newcomer?n=1"));
    EXPECT_TRUE(closedByServer(again)) << "the client asking again";
    ::close(newcomer);
    ASSERT_TRUE(waitUntil([&] { return server.getOpenConnectionCount() == 2; }, kEventCeilingMs));
    EXPECT_TRUE(answeredOn(silent, "/silent?n=1")) << "the silent one was closed";
    EXPECT_TRUE(answeredOn(once, "/once?n=2")) << "the one after its first answer was closed";
    for (int fd : {again, once, silent})
        ::close(fd);
}

namespace {

// Making room, the loop waits (a loop busy beside its workers) until the
// one worker has answered and given back the held head, once.
std::atomic<bool>* g_releaseWhileMakingRoom = nullptr;
XCHttpServer* g_serverMakingRoom = nullptr;

void releaseAndWaitForTheGiveBack() {
    std::atomic<bool>* release = g_releaseWhileMakingRoom;
    if (release == nullptr || release->load())
        return;
    release->store(true);
    waitUntil([] { return g_serverMakingRoom->getGivenBackWaitingCount() > 0; }, kEventCeilingMs);
}

} // namespace

// Past the open limit, a connection its worker gives back while the loop
// makes room is in the choice: a client asking again without a login,
// answered while the loop was busy, gives way before a connection whose
// client has not spoken yet (an operator whose head is on its way), as it
// does when the loop had taken it in before; one its worker closed makes
// the room itself. Either way the held head's answer reaches its client
// and the silent connection is answered once it speaks.
TEST_F(HttpServerTest, PastTheOpenLimitAConnectionGivenBackWhileRoomIsMadeIsInTheChoice) {
    const struct {
        const char* name;
        const char* header; // of the held head
    } cases[] = {{"kept after its answer", ""}, {"closed after its answer", "Connection: close\r\n"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.setOpenConnectionLimit(2);
        std::atomic<bool> release{false};
        std::atomic<int> slowRunning{0};
        g_releaseWhileMakingRoom = &release;
        g_serverMakingRoom = &server;
        server.setBeforeMakingRoom(releaseAndWaitForTheGiveBack);
        ASSERT_TRUE(startServer(holdingSlow(release, slowRunning), 1));
        {
            ReleaseAtEnd atEnd{release, {}};
            const int again = atEnd.keep(httptest::connectLoopback(server.getPort(), "127.0.0.4"));
            ASSERT_TRUE(answeredOn(again, "/again?n=1"));
            // The one worker answers a helper's request only after it gave
            // the connection it answered before back to the loop: the next
            // head goes through the loop's queue.
            const int helper = httptest::connectLoopback(server.getPort(), "127.0.0.8");
            ASSERT_TRUE(answeredOn(helper, "/helper?n=1"));
            ::close(helper);
            ASSERT_TRUE(waitUntil([&] { return server.getOpenConnectionCount() == 1; }, kEventCeilingMs));
            ASSERT_TRUE(httptest::sendAll(again, std::string("GET /again?slow=1&f=length HTTP/1.1\r\n") +
                                                     c.header + "\r\n"));
            ASSERT_TRUE(waitUntil([&] { return slowRunning.load() == 1; }, kEventCeilingMs));
            const int silent = atEnd.keep(httptest::connectLoopback(server.getPort(), "127.0.0.5"));
            ASSERT_TRUE(waitUntil([&] { return server.getOpenConnectionCount() == 2; }, kEventCeilingMs));
            const int newcomer = atEnd.keep(httptest::connectLoopback(server.getPort(), "127.0.0.9"));
            EXPECT_TRUE(answeredOn(newcomer, "/newcomer?n=1"));
            // The held head's answer came before the close.
            bool closed = false;
            const std::string rest = httptest::readUntilClosed(again, kEventCeilingMs, &closed);
            EXPECT_TRUE(closed) << "the client asking again";
            EXPECT_EQ(httptest::parseAnswers(rest).size(), 1u) << rest;
            EXPECT_TRUE(answeredOn(silent, "/silent?n=1")) << "the silent one was closed";
        }
        server.stop();
        server.setBeforeMakingRoom(nullptr);
        g_releaseWhileMakingRoom = nullptr;
    }
}

// Past the open limit, with the one worker busy, a head without a login
// sent after a first answer (a client asking again) gives way before a
// connection that has sent nothing yet, while a head that brings a login
// after its first answer (a Digest client's login after its challenge)
// stays: it, the silent one and the newcomer are answered.
TEST_F(HttpServerTest, PastTheOpenLimitAHeadWithoutALoginAfterAFirstAnswerGivesWayFirst) {
    server.setOpenConnectionLimit(4);
    std::atomic<bool> release{false};
    std::atomic<int> slowRunning{0};
    ASSERT_TRUE(startServer(holdingSlow(release, slowRunning), 1));
    ReleaseAtEnd atEnd{release, {}};
    const int plain = atEnd.keep(httptest::connectLoopback(server.getPort(), "127.0.0.3"));
    const int login = atEnd.keep(httptest::connectLoopback(server.getPort(), "127.0.0.4"));
    for (int fd : {plain, login})
        ASSERT_TRUE(answeredOn(fd, "/first?n=1"));
    // The worker takes the slow one after it gave both back.
    const int slow = atEnd.keep(httptest::connectLoopback(server.getPort(), "127.0.0.5"));
    ASSERT_TRUE(httptest::sendAll(slow, "GET /slow?slow=1&f=length HTTP/1.1\r\n\r\n"));
    ASSERT_TRUE(waitUntil([&] { return slowRunning.load() == 1; }, kEventCeilingMs));
    ASSERT_TRUE(httptest::sendAll(plain, "GET /plain?f=length HTTP/1.1\r\n\r\n"));
    ASSERT_TRUE(waitUntil([&] { return server.isWorkerPoolFull(); }, kEventCeilingMs));
    ASSERT_TRUE(httptest::sendAll(
        login, "GET /login?f=length HTTP/1.1\r\nAuthorization: Digest username=\"ana\"\r\n\r\n"));
    const int silent = atEnd.keep(httptest::connectLoopback(server.getPort(), "127.0.0.6"));
    ASSERT_TRUE(waitUntil([&] { return server.getOpenConnectionCount() == 4; }, kEventCeilingMs));
    const int newcomer = atEnd.keep(httptest::connectLoopback(server.getPort(), "127.0.0.9"));
    ASSERT_TRUE(httptest::sendAll(newcomer, "GET /newcomer?f=length HTTP/1.1\r\n\r\n"));
    EXPECT_TRUE(closedByServer(plain)) << "the head without a login";
    release.store(true);
    ASSERT_TRUE(httptest::sendAll(silent, "GET /silent?f=length HTTP/1.1\r\n\r\n"));
    for (const auto& c : {std::make_pair(slow, "/slow?slow=1"), std::make_pair(login, "/login?"),
                          std::make_pair(newcomer, "/newcomer?"), std::make_pair(silent, "/silent?")}) {
        const std::vector<httptest::Answer> answers =
            httptest::parseAnswers(httptest::readAnswers(c.first, 1, kEventCeilingMs));
        ASSERT_EQ(answers.size(), 1u) << c.second;
        EXPECT_NE(answers[0].body.find(c.second), std::string::npos) << answers[0].body;
    }
}

// Past the open limit with every other connection signed in or dribbling
// its head (a slow-loris of one address), a new connection of that same
// address takes the place of the head coming longest; the signed-in one is
// kept, and the other heads are answered once they come whole.
TEST_F(HttpServerTest, PastTheOpenLimitTheHeadComingLongestGoesBeforeASignedInOne) {
    server.setOpenConnectionLimit(6);
    ASSERT_TRUE(startServer(loginOrRefusalHandler, 1));
    const int op = httptest::connectLoopback(server.getPort(), "127.0.0.9");
    ASSERT_TRUE(answeredOn(op, "/op?login=1"));
    // The one worker answers this after it gave the signed-in one back to
    // the loop, where it may be closed.
    const int other = httptest::connectLoopback(server.getPort(), "127.0.0.8");
    ASSERT_TRUE(answeredOn(other, "/other?n=1"));
    ::close(other);
    ASSERT_TRUE(waitUntil([&] { return server.getOpenConnectionCount() == 1; }, kEventCeilingMs));
    std::vector<int> dribbling;
    for (int i = 0; i < 5; ++i) {
        dribbling.push_back(httptest::connectLoopback(server.getPort(), "127.0.0.3"));
        ASSERT_TRUE(httptest::sendAll(dribbling.back(), "GET /part"));
        ASSERT_TRUE(waitUntil([&] { return server.getOpenConnectionCount() == i + 2; }, kEventCeilingMs));
    }
    const int newcomer = httptest::connectLoopback(server.getPort(), "127.0.0.3");
    EXPECT_TRUE(answeredOn(newcomer, "/newcomer?n=1"));
    EXPECT_TRUE(closedByServer(dribbling[0]));
    EXPECT_TRUE(answeredOn(op, "/op?again=1")) << "the signed-in connection was cut";
    for (size_t i = 1; i < dribbling.size(); ++i) {
        ASSERT_TRUE(httptest::sendAll(dribbling[i], "?n=1&f=length HTTP/1.1\r\n\r\n"));
        EXPECT_EQ(httptest::parseAnswers(httptest::readAnswers(dribbling[i], 1, kEventCeilingMs)).size(), 1u)
            << i;
    }
    for (int fd : dribbling)
        ::close(fd);
    for (int fd : {op, newcomer})
        ::close(fd);
}

// Past the open limit with every connection's request taken by the one
// worker or queued for it (a flood that sends its next request as soon as
// it is answered), a new connection is let in: the head queued longest
// gives way, the others are answered.
TEST_F(HttpServerTest, PastTheOpenLimitAQueuedHeadOfABusierAddressMakesRoomForANewClient) {
    server.setOpenConnectionLimit(3);
    std::atomic<bool> release{false};
    std::atomic<int> slowRunning{0};
    ASSERT_TRUE(startServer(holdingSlow(release, slowRunning), 1));
    ReleaseAtEnd atEnd{release, {}};
    const int slow = atEnd.keep(httptest::connectLoopback(server.getPort(), "127.0.0.3"));
    ASSERT_TRUE(httptest::sendAll(slow, "GET /slow?slow=1&f=length HTTP/1.1\r\n\r\n"));
    ASSERT_TRUE(waitUntil([&] { return slowRunning.load() == 1; }, kEventCeilingMs));
    const int first = atEnd.keep(httptest::connectLoopback(server.getPort(), "127.0.0.3"));
    ASSERT_TRUE(httptest::sendAll(first, "GET /first?f=length HTTP/1.1\r\n\r\n"));
    ASSERT_TRUE(waitUntil([&] { return server.isWorkerPoolFull(); }, kEventCeilingMs));
    const int second = atEnd.keep(httptest::connectLoopback(server.getPort(), "127.0.0.3"));
    ASSERT_TRUE(httptest::sendAll(second, "GET /second?f=length HTTP/1.1\r\n\r\n"));
    ASSERT_TRUE(waitUntil([&] { return server.getOpenConnectionCount() == 3; }, kEventCeilingMs));
    const int newcomer = atEnd.keep(httptest::connectLoopback(server.getPort(), "127.0.0.9"));
    ASSERT_TRUE(httptest::sendAll(newcomer, "GET /newcomer?f=length HTTP/1.1\r\n\r\n"));
    EXPECT_TRUE(closedByServer(first)) << "the head queued longest";
    release.store(true);
    for (const auto& c : {std::make_pair(slow, "/slow?slow=1"), std::make_pair(second, "/second?"),
                          std::make_pair(newcomer, "/newcomer?")}) {
        const std::vector<httptest::Answer> answers =
            httptest::parseAnswers(httptest::readAnswers(c.first, 1, kEventCeilingMs));
        ASSERT_EQ(answers.size(), 1u) << c.second;
        EXPECT_NE(answers[0].body.find(c.second), std::string::npos) << answers[0].body;
    }
}

// Past the open limit with every other connection new and silent (a
// flood's, opened that moment) or signed in: the silent one accepted first
// gives way for a newcomer, whatever its address, the newcomer's, or how
// many either holds, and before an idle signed-in one; with only a
// signed-in one left the newcomer, whose login is not known yet, is
// closed at once.
struct NewcomerAmongNewOnes {
    const char* name;
    const char* signedIn;            // the address of an idle signed-in connection opened first; null: none
    std::vector<const char*> opened; // the new silent connections, oldest first
    const char* newcomer;
    int givesWay; // the index in opened of the one closed; -1: the newcomer
};

void PrintTo(const NewcomerAmongNewOnes& row, std::ostream* out) {
    *out << row.name;
}

class HttpServerNewcomerTest : public HttpServerTest,
                               public ::testing::WithParamInterface<NewcomerAmongNewOnes> {};

TEST_P(HttpServerNewcomerTest, PastTheOpenLimitTheSilentOneAcceptedFirstGivesWay) {
    const NewcomerAmongNewOnes& row = GetParam();
    // With no silent one the other signed-in connection below stays open.
    const bool onlySignedIn = row.signedIn != nullptr && row.opened.empty();
    const int limit =
        static_cast<int>(row.opened.size()) + (row.signedIn != nullptr ? 1 : 0) + (onlySignedIn ? 1 : 0);
    server.setOpenConnectionLimit(limit);
    ASSERT_TRUE(startServer(loginOrRefusalHandler, 1));
    std::vector<int> fds;
    int signedIn = -1;
    if (row.signedIn != nullptr) {
        signedIn = httptest::connectLoopback(server.getPort(), row.signedIn);
        fds.push_back(signedIn);
        ASSERT_TRUE(answeredOn(signedIn, "/op?login=1"));
        // The one worker answers this after it gave the signed-in one back
        // to the loop, where it may be closed.
        const int other = httptest::connectLoopback(server.getPort(), "127.0.0.8");
        ASSERT_TRUE(answeredOn(other, onlySignedIn ? "/other?login=1" : "/other?n=1"));
        if (onlySignedIn)
            fds.push_back(other);
        else
            ::close(other);
        ASSERT_TRUE(waitUntil([&] { return server.getOpenConnectionCount() == static_cast<int>(fds.size()); },
                              kEventCeilingMs));
    }
    std::vector<int> opened;
    for (const char* from : row.opened) {
        opened.push_back(httptest::connectLoopback(server.getPort(), from));
        fds.push_back(opened.back());
        ASSERT_GE(opened.back(), 0) << from;
        // Each is in the loop before the next: the order of their accepts.
        const int count = static_cast<int>(fds.size());
        ASSERT_TRUE(waitUntil([&] { return server.getOpenConnectionCount() == count; }, kEventCeilingMs));
    }
    const int newcomer = httptest::connectLoopback(server.getPort(), row.newcomer);
    fds.push_back(newcomer);
    // Either way the case ends at once when the newcomer's lot is wrong.
    if (row.givesWay < 0) {
        ASSERT_FALSE(answeredOn(newcomer, "/newcomer?n=1"))
            << "the newcomer of " << row.newcomer << " was let in";
    } else {
        ASSERT_TRUE(answeredOn(newcomer, "/newcomer?n=1"))
            << "the newcomer of " << row.newcomer << " was closed";
    }
    for (size_t i = 0; i < opened.size(); ++i) {
        bool closed = false;
        const bool givesWay = static_cast<int>(i) == row.givesWay;
        httptest::readUntilClosed(opened[i], givesWay ? kEventCeilingMs : 300, &closed);
        EXPECT_EQ(givesWay, closed) << "new connection " << i << " of " << row.opened[i];
        if (!givesWay) {
            EXPECT_TRUE(answeredOn(opened[i], "/late?n=1")) << "new connection " << i;
        }
    }
    if (signedIn >= 0) {
        EXPECT_TRUE(answeredOn(signedIn, "/op?again=1")) << "the signed-in connection was cut";
    }
    for (int fd : fds)
        ::close(fd);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, HttpServerNewcomerTest,
    ::testing::Values(
        NewcomerAmongNewOnes{"FloodOfOneAddress",
                             nullptr,
                             {"127.0.0.3", "127.0.0.3", "127.0.0.3", "127.0.0.3"},
                             "127.0.0.9",
                             0},
        NewcomerAmongNewOnes{"TheFirstThoughAnotherAddressHoldsMore",
                             nullptr,
                             {"127.0.0.5", "127.0.0.3", "127.0.0.3", "127.0.0.3"},
                             "127.0.0.9",
                             0},
        NewcomerAmongNewOnes{
            "OneEach", nullptr, {"127.0.0.3", "127.0.0.5", "127.0.0.6", "127.0.0.7"}, "127.0.0.9", 0},
        NewcomerAmongNewOnes{"OfTheNewcomersOwnAddress",
                             nullptr,
                             {"127.0.0.3", "127.0.0.3", "127.0.0.5", "127.0.0.5"},
                             "127.0.0.3",
                             0},
        NewcomerAmongNewOnes{"ThoughTheNewcomersAddressHoldsMore",
                             nullptr,
                             {"127.0.0.6", "127.0.0.5", "127.0.0.5", "127.0.0.5"},
                             "127.0.0.5",
                             0},
        NewcomerAmongNewOnes{
            "BeforeAnIdleSignedInOne", "127.0.0.7", {"127.0.0.3", "127.0.0.3", "127.0.0.3"}, "127.0.0.9", 0},
        NewcomerAmongNewOnes{"NeverTheSignedInOne", "127.0.0.7", {}, "127.0.0.7", -1}),
    [](const ::testing::TestParamInfo<NewcomerAmongNewOnes>& info) { return std::string(info.param.name); });

// A head whose body length cannot be told is answered 400, in words that
// say why, and ends its connection: no byte behind it is read as a request.
TEST_F(HttpServerTest, UnclearBodyLengthIsRefused) {
    ASSERT_TRUE(startServer(echoHandler));
    const std::string smuggled = "GET /smuggled?f=length HTTP/1.1\r\n\r\n";
    const char* const lengths[] = {
        "Content-Length: -1\r\n",
        "Content-Length: x\r\n",
        "Content-Length: 0\r\nContent-Length: 35\r\n",
        "Content-Length: 35\r\nTransfer-Encoding: chunked\r\n",
        "Content-Length : 35\r\n",
        "X-Note: a\r\n Content-Length: 35\r\n",
    };
    for (const char* lines : lengths) {
        for (const char* method : {"GET", "POST"}) {
            bool closed = false;
            const std::string bytes =
                exchange(std::string(method) + " /x?f=length&read=1 HTTP/1.1\r\n" + lines + "\r\n" + smuggled,
                         kEventCeilingMs, &closed);
            EXPECT_TRUE(closed) << lines;
            const std::vector<httptest::Answer> answers = httptest::parseAnswers(bytes);
            ASSERT_EQ(answers.size(), 1u) << lines << bytes;
            EXPECT_EQ(answers[0].statusLine, "HTTP/1.1 400 Bad Request") << lines;
            EXPECT_EQ(answers[0].header("Content-Type"), "text/plain; charset=utf-8") << lines;
            EXPECT_EQ(answers[0].body,
                      "The request head does not tell where its body ends: a Content-Length that "
                      "is not one number, one beside a Transfer-Encoding, a blank before a colon "
                      "or a folded line\n")
                << lines;
        }
    }
    EXPECT_TRUE(seen().empty());
}

TEST_F(HttpServerTest, ThrowingCallbackEndsOnlyItsConnection) {
    ASSERT_TRUE(startServer(
        [](XCSocket& socket, XCHttpRequestHeader& head) -> int {
            if (query(head, "throw") == "1")
                throw std::runtime_error("handler failure");
            return echoHandler(socket, head);
        },
        1));
    bool closed = false;
    EXPECT_TRUE(exchange("GET /t?throw=1 HTTP/1.1\r\n\r\n", 5000, &closed).empty());
    EXPECT_TRUE(closed);
    const std::vector<httptest::Answer> answers =
        httptest::parseAnswers(ask("GET /ok?f=length HTTP/1.1\r\n\r\n", 1));
    ASSERT_EQ(answers.size(), 1u);
}

TEST_F(HttpServerTest, StopEndsKeptConnectionsAndRestartServesAgain) {
    ASSERT_TRUE(startServer(echoHandler, 2));
    const int port = server.getPort();
    const int kept = httptest::connectLoopback(port);
    ASSERT_GE(kept, 0);
    ASSERT_TRUE(httptest::sendAll(kept, "GET /k?f=length HTTP/1.1\r\n\r\n"));
    EXPECT_EQ(httptest::parseAnswers(httptest::readAnswers(kept, 1, 5000)).size(), 1u);

    // A stop that waited for the kept connection would sit out its 60 s read
    // time-out; the ceiling lies far below that and far above any load.
    const uint64_t start = XCClock::monotonicMs();
    server.stop();
    EXPECT_LT(XCClock::monotonicMs() - start, static_cast<uint64_t>(ceilingMs(30000)));
    EXPECT_EQ(server.getState(), XCHttpServer::STOPPED);
    bool closed = false;
    httptest::readUntilClosed(kept, 2000, &closed);
    ::close(kept);
    EXPECT_TRUE(closed);
    const int refused = httptest::connectLoopback(port);
    EXPECT_LT(refused, 0);
    if (refused >= 0)
        ::close(refused);

    // A new start listens on the same port with a fresh pool.
    ASSERT_TRUE(server.start(htonl(INADDR_LOOPBACK), true));
    EXPECT_EQ(server.getPort(), port);
    EXPECT_TRUE(server.start(htonl(INADDR_LOOPBACK), true)); // already running
    const ProgramResult curl = runProgram({kCurl, "-s", url("/again?f=length")});
    EXPECT_EQ(curl.output, "method=2 path=/again?f=length body=\n");
}

// A stop that comes while workers end their exchanges, with heads queued
// behind them, frees each connection once and touches none after its worker
// let it go.
TEST_F(HttpServerTest, StopWhileWorkersEndFreesEachConnectionOnce) {
    static std::atomic<bool> stopping;
    static std::atomic<int> inside;
    const Handler holdUntilStop = [](XCSocket& socket, XCHttpRequestHeader& head) {
        ++inside;
        while (!stopping.load())
            std::this_thread::yield();
        return echoHandler(socket, head);
    };
    for (int round = 0; round < 10; ++round) {
        stopping.store(false);
        inside.store(0);
        ASSERT_TRUE(startServer(holdUntilStop, 8));
        std::vector<int> clients;
        for (int i = 0; i < 100; ++i) {
            clients.push_back(httptest::connectLoopback(server.getPort()));
            ASSERT_GE(clients.back(), 0);
            ASSERT_TRUE(
                httptest::sendAll(clients.back(), "GET /k?f=length HTTP/1.1\r\nConnection: close\r\n\r\n"));
        }
        ASSERT_TRUE(waitUntil([&] { return inside.load() == 8; }, kEventCeilingMs));
        stopping.store(true);
        server.stop();
        EXPECT_EQ(server.getState(), XCHttpServer::STOPPED);
        for (int fd : clients)
            ::close(fd);
    }
}

// A request that waits for a byte its client never sends, until the stop
// shuts the connection down (or far longer than any test runs).
int holdUntilShutDown(XCSocket& socket) {
    char byte;
    socket.receive(&byte, 1, 600000);
    return 0;
}

// The stop returns once the listener and every worker have ended: with
// clients holding kept-alive connections and a request being served, the
// process is back to its threads of before the start, and every worker
// thread that served has ended completely.
TEST_F(HttpServerTest, StopJoinsEveryWorkerWithKeptConnectionsAndARequestInFlight) {
    const int threadsBefore = baselineThreadCount();
    ASSERT_GT(threadsBefore, 0);
    std::atomic<bool> inFlight{false};
    ASSERT_TRUE(startServer(
        [&](XCSocket& socket, XCHttpRequestHeader& head) {
            markThread();
            if (query(head, "hold") == "1") {
                inFlight = true;
                return holdUntilShutDown(socket);
            }
            return echoHandler(socket, head);
        },
        4));
    std::vector<int> clients;
    for (int i = 0; i < 3; ++i) {
        clients.push_back(httptest::connectLoopback(server.getPort()));
        ASSERT_GE(clients.back(), 0);
        ASSERT_TRUE(httptest::sendAll(clients.back(), "GET /k?f=length HTTP/1.1\r\n\r\n"));
        ASSERT_EQ(httptest::parseAnswers(httptest::readAnswers(clients.back(), 1, kEventCeilingMs)).size(),
                  1u);
    }
    clients.push_back(httptest::connectLoopback(server.getPort()));
    ASSERT_GE(clients.back(), 0);
    ASSERT_TRUE(httptest::sendAll(clients.back(), "GET /h?hold=1 HTTP/1.1\r\n\r\n"));
    ASSERT_TRUE(waitUntil([&] { return inFlight.load(); }, kEventCeilingMs));
    EXPECT_GT(processThreadCount(), threadsBefore);

    server.stop();
    EXPECT_EQ(g_threadsEnded.load(), g_threadsMarked.load());
    EXPECT_LE(settledThreadCount(threadsBefore), threadsBefore);
    for (int fd : clients) {
        bool closed = false;
        httptest::readUntilClosed(fd, kEventCeilingMs, &closed);
        EXPECT_TRUE(closed);
        ::close(fd);
    }
}

// A worker lent for a loop-back call stays the server's after its loan has
// ended: a stop while it still serves a request ends that request and joins
// the worker too.
TEST_F(HttpServerTest, StopJoinsALentWorkerStillServingAfterItsLoan) {
    const int threadsBefore = baselineThreadCount();
    ASSERT_GT(threadsBefore, 0);
    std::atomic<bool> lent{false};
    std::atomic<bool> holding{false};
    std::atomic<bool> loanEnded{false};
    ASSERT_TRUE(startServer(
        [&](XCSocket& socket, XCHttpRequestHeader& head) {
            markThread();
            if (query(head, "loan") == "1") {
                {
                    XCHttpServerWorkerLoan loan(server.getPort());
                    EXPECT_TRUE(loan.isActive());
                    lent = true;
                    waitUntil([&] { return holding.load(); }, kEventCeilingMs);
                }
                loanEnded = true;
            } else if (query(head, "hold") == "1") {
                holding = true;
                return holdUntilShutDown(socket);
            }
            return echoHandler(socket, head);
        },
        1));
    const int caller = httptest::connectLoopback(server.getPort());
    ASSERT_GE(caller, 0);
    ASSERT_TRUE(httptest::sendAll(caller, "GET /l?loan=1&f=length HTTP/1.1\r\n\r\n"));
    ASSERT_TRUE(waitUntil([&] { return lent.load(); }, kEventCeilingMs));
    // The one pool worker serves the caller: the lent worker takes this one.
    const int held = httptest::connectLoopback(server.getPort());
    ASSERT_GE(held, 0);
    ASSERT_TRUE(httptest::sendAll(held, "GET /h?hold=1 HTTP/1.1\r\n\r\n"));
    ASSERT_TRUE(waitUntil([&] { return loanEnded.load(); }, kEventCeilingMs));
    EXPECT_EQ(httptest::parseAnswers(httptest::readAnswers(caller, 1, kEventCeilingMs)).size(), 1u);
    EXPECT_EQ(0, XCHttpServerWorkerLoan::activeCount());
    EXPECT_TRUE(holding.load());

    server.stop();
    EXPECT_EQ(g_threadsEnded.load(), g_threadsMarked.load());
    EXPECT_LE(settledThreadCount(threadsBefore), threadsBefore);
    ::close(held);
    ::close(caller);
}

TEST_F(HttpServerTest, UnthreadedStartRunsInTheCallerUntilStopped) {
    g_handler = echoHandler;
    server.configure(testCallback, "TelvaroTest/2.0", 0, 1);
    std::atomic<int> result{-1};
    std::thread caller([&] { result.store(server.start(htonl(INADDR_LOOPBACK), false) ? 1 : 0); });
    for (int i = 0; i < 500 && server.getState() != XCHttpServer::RUNNING; ++i)
        XCClock::sleepMs(5);
    ASSERT_EQ(server.getState(), XCHttpServer::RUNNING);
    const ProgramResult curl = runProgram({kCurl, "-s", url("/inline?f=length")});
    EXPECT_EQ(curl.output, "method=2 path=/inline?f=length body=\n");
    EXPECT_EQ(result.load(), -1); // still running in the caller
    server.stop();
    caller.join();
    EXPECT_EQ(result.load(), 1);
    EXPECT_EQ(server.getState(), XCHttpServer::STOPPED);
}

TEST_F(HttpServerTest, PortInUseFailsToStart) {
    ASSERT_TRUE(startServer(echoHandler, 1));
    XCHttpServer second;
    second.configure(testCallback, "second", server.getPort(), 1);
    EXPECT_FALSE(second.start(htonl(INADDR_LOOPBACK), true));
    EXPECT_EQ(second.getState(), XCHttpServer::STOPPED);
    // The first server goes on serving.
    const ProgramResult curl = runProgram({kCurl, "-s", url("/still?f=length")});
    EXPECT_EQ(curl.output, "method=2 path=/still?f=length body=\n");
}

} // namespace

// A worker lent for a loop-back call serves another client's kept
// connection; the loan ends while that request runs. The retiring worker
// hands the connection back, so the next request the client sent already is
// answered on it, and the first answer did not announce a close.
TEST_F(HttpServerTest, ARetiringWorkerGivesItsKeptConnectionBack) {
    std::atomic<bool> lent{false};
    std::atomic<bool> keptInside{false};
    std::atomic<bool> nextSent{false};
    std::atomic<bool> loanEnded{false};
    auto waitFor = [](const std::atomic<bool>& flag) {
        return waitUntil([&] { return flag.load(); }, kEventCeilingMs);
    };
    ASSERT_TRUE(startServer(
        [&](XCSocket& socket, XCHttpRequestHeader& head) {
            const std::string path(head.getPath().data(), head.getPath().length());
            if (path.rfind("/loan", 0) == 0) {
                {
                    XCHttpServerWorkerLoan loan(server.getPort());
                    lent = true;
                    waitFor(keptInside);
                    waitFor(nextSent);
                }
                loanEnded = true;
            } else if (path.rfind("/kept", 0) == 0) {
                keptInside = true;
                waitFor(loanEnded);
            }
            return echoHandler(socket, head);
        },
        1));
    const int caller = httptest::connectLoopback(server.getPort());
    ASSERT_GE(caller, 0);
    ASSERT_TRUE(httptest::sendAll(caller, "GET /loan?f=length HTTP/1.1\r\n\r\n"));
    ASSERT_TRUE(waitFor(lent));
    // The one pool worker serves the caller: the lent worker takes this one.
    const int kept = httptest::connectLoopback(server.getPort());
    ASSERT_GE(kept, 0);
    ASSERT_TRUE(httptest::sendAll(kept, "GET /kept?f=length HTTP/1.1\r\n\r\n"));
    ASSERT_TRUE(waitFor(keptInside));
    ASSERT_TRUE(httptest::sendAll(kept, "GET /next?f=length HTTP/1.1\r\n\r\n"));
    nextSent = true;
    const std::string bytes = httptest::readAnswers(kept, 2, kEventCeilingMs);
    const std::vector<httptest::Answer> answers = httptest::parseAnswers(bytes);
    const std::vector<httptest::Answer> callerAnswers =
        httptest::parseAnswers(httptest::readAnswers(caller, 1, kEventCeilingMs));
    ::close(kept);
    ::close(caller);
    ASSERT_EQ(answers.size(), 2u) << bytes;
    EXPECT_EQ(answers[0].body, "method=2 path=/kept?f=length body=\n");
    EXPECT_NE(answers[0].header("Connection"), "close") << bytes;
    EXPECT_EQ(answers[1].body, "method=2 path=/next?f=length body=\n");
    ASSERT_EQ(callerAnswers.size(), 1u);
    EXPECT_EQ(callerAnswers[0].body, "method=2 path=/loan?f=length body=\n");
}

// A request that calls its own server back (a loop-back call, with its
// loan of a worker) while every pool worker is busy: the inner request is
// served by the lent worker, waits for none, and the pool is not reported
// full, so one client's forwarded requests do not read as the server
// turning clients away.
TEST_F(HttpServerTest, ALoopBackCallWithItsLentWorkerDoesNotFillThePool) {
    ASSERT_TRUE(startServer(
        [&](XCSocket& socket, XCHttpRequestHeader& head) {
            const std::string path(head.getPath().data(), head.getPath().length());
            if (path.rfind("/outer", 0) == 0) {
                XCHttpServerWorkerLoan loan(server.getPort());
                const int inner = httptest::connectLoopback(server.getPort());
                if (inner >= 0) {
                    httptest::sendAll(inner, "GET /inner?f=length HTTP/1.1\r\n\r\n");
                    httptest::readAnswers(inner, 1, kEventCeilingMs);
                    ::close(inner);
                }
            }
            return echoHandler(socket, head);
        },
        1));
    ::testing::internal::CaptureStderr();
    const int caller = httptest::connectLoopback(server.getPort());
    ASSERT_GE(caller, 0);
    ASSERT_TRUE(httptest::sendAll(caller, "GET /outer?f=length HTTP/1.1\r\n\r\n"));
    const std::vector<httptest::Answer> answers =
        httptest::parseAnswers(httptest::readAnswers(caller, 1, kEventCeilingMs));
    ::close(caller);
    EXPECT_TRUE(waitUntil([&] { return server.getOpenConnectionCount() == 0; }, kEventCeilingMs));
    const bool full = server.isWorkerPoolFull();
    const std::string messages = ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].body, "method=2 path=/outer?f=length body=\n");
    EXPECT_FALSE(full);
    EXPECT_EQ(countOf(messages, "MAX CONNECTIONS REACHED"), 0u) << messages;
}

namespace {

bool forwardsBack(const XCHttpRequestHeader& head) {
    return std::string(head.getPath().data(), head.getPath().length()).rfind("/outer", 0) == 0;
}

void noteMost(std::atomic<int>& most, int now) {
    int seen = most.load();
    while (now > seen && !most.compare_exchange_weak(seen, now)) {
    }
}

// Forwards asked at once: the clients' addresses and Digest logins (empty:
// none), the i-th forward from the i-th of each, round.
struct ForwardFlood {
    const char* name;
    std::vector<const char*> from;
    std::vector<std::string> logins;
};

void PrintTo(const ForwardFlood& row, std::ostream* out) {
    *out << row.name;
}

class HttpServerForwardFloodTest : public HttpServerTest,
                                   public ::testing::WithParamInterface<ForwardFlood> {};

} // namespace

// Forwards (/outer) call the server back as the loop-back calls do: a
// lent worker each, the inner connection listed before its head is sent,
// and an inner request that asks for a long answer, held until released.
// However many are asked at once, the forwards in progress, the lent
// workers and the process's threads stay within the places of long answers
// (half of the pool); the other forwards wait in the loop's queue without a
// thread while another address's request is answered beside them; an
// inner request never waits behind its forward's place, even with every
// place held by forwards; and every forward is answered once released.
TEST_P(HttpServerForwardFloodTest, ForwardsAskedAtOnceLendWorkersOnlyWithinThePlacesOfLongAnswers) {
    const ForwardFlood& row = GetParam();
    const int kPool = 4;
    const int kFlood = 24;
    const int places = XCHttpConnectionLoop::longAnswerPlacesOf(kPool);
    std::atomic<bool> release{false};
    std::atomic<int> forwards{0};
    std::atomic<int> mostForwards{0};
    std::atomic<int> mostLoans{0};
    std::atomic<int> mostThreads{0};
    std::atomic<int> innersHeld{0};
    ReleaseAtEnd atEnd{release, {}};
    // The threads before the server's: its pool and listener thread come on
    // top of them.
    const int threadsBefore = baselineThreadCount();
    server.setLongAnswerTest(&asksLongAnswer);
    server.setForwardTest(&forwardsBack);
    ASSERT_TRUE(startServer(
        [&](XCSocket& socket, XCHttpRequestHeader& head) {
            const std::string path(head.getPath().data(), head.getPath().length());
            if (forwardsBack(head)) {
                noteMost(mostForwards, ++forwards);
                {
                    XCHttpServerWorkerLoan loan(server.getPort());
                    noteMost(mostLoans, XCHttpServerWorkerLoan::activeCount());
                    noteMost(mostThreads, processThreadCount());
                    XCParkedAnswer::LoopbackCall call;
                    const int inner = httptest::connectLoopback(server.getPort());
                    struct sockaddr_in local;
                    socklen_t length = sizeof local;
                    if (inner >= 0 &&
                        ::getsockname(inner, reinterpret_cast<struct sockaddr*>(&local), &length) == 0) {
                        call.noteConnection(ntohs(local.sin_port));
                        httptest::sendAll(inner, "GET /inner?long=1&f=length HTTP/1.1\r\n\r\n");
                        httptest::readAnswers(inner, 1, kEventCeilingMs);
                    }
                    if (inner >= 0)
                        ::close(inner);
                }
                --forwards;
            } else if (path.rfind("/inner", 0) == 0) {
                // Without a bound every forward is taken at once: then the
                // inner requests go on as well.
                ++innersHeld;
                const uint64_t start = XCClock::monotonicMs();
                while (!release.load() && forwards.load() < kFlood &&
                       XCClock::monotonicMs() - start < kEventCeilingMs)
                    XCClock::sleepMs(2);
                --innersHeld;
            }
            return echoHandler(socket, head);
        },
        kPool));
    std::vector<int> flood;
    for (int i = 0; i < kFlood; ++i) {
        const std::string target = "/outer?i=" + std::to_string(i) + "&f=length";
        const std::string& login = row.logins[static_cast<size_t>(i) % row.logins.size()];
        const int fd = atEnd.keep(httptest::connectLoopback(server.getPort(), row.from[i % row.from.size()]));
        ASSERT_GE(fd, 0);
        ASSERT_TRUE(
            httptest::sendAll(fd, "GET " + target + " HTTP/1.1\r\n" +
                                      (login.empty() ? std::string()
                                                     : "Authorization: Digest username=\"" + login +
                                                           "\", realm=\"Telvaro\", nonce=\"n\", uri=\"" +
                                                           target + "\", response=\"0\"\r\n") +
                                      "\r\n"));
        flood.push_back(fd);
    }
    // Every forward in progress, or the first inner request held and every
    // other forward's head queued.
    ASSERT_TRUE(waitUntil(
        [&] {
            return forwards.load() >= kFlood ||
                   (innersHeld.load() >= 1 && server.getQueuedHeadCount() + forwards.load() >= kFlood);
        },
        kEventCeilingMs));
    const int other = atEnd.keep(httptest::connectLoopback(server.getPort(), "127.0.0.9"));
    ASSERT_TRUE(httptest::sendAll(other, "GET /plain?f=length HTTP/1.1\r\n\r\n"));
    const std::vector<httptest::Answer> beside =
        httptest::parseAnswers(httptest::readAnswers(other, 1, kEventCeilingMs));
    ASSERT_EQ(beside.size(), 1u);
    EXPECT_EQ(beside[0].body, "method=2 path=/plain?f=length body=\n");
    EXPECT_LT(forwards.load(), kFlood);
    EXPECT_LE(mostForwards.load(), places);
    EXPECT_LE(mostLoans.load(), places);
    EXPECT_LE(mostThreads.load() - threadsBefore, kPool + 1 + places);
    release.store(true);
    for (int i = 0; i < kFlood; ++i) {
        const std::vector<httptest::Answer> answers =
            httptest::parseAnswers(httptest::readAnswers(flood[static_cast<size_t>(i)], 1, kEventCeilingMs));
        ASSERT_EQ(answers.size(), 1u) << i;
        EXPECT_EQ(answers[0].body, "method=2 path=/outer?i=" + std::to_string(i) + "&f=length body=\n");
    }
    EXPECT_LE(mostLoans.load(), places);
    EXPECT_TRUE(waitUntil([] { return XCHttpServerWorkerLoan::activeCount() == 0; }, kEventCeilingMs));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, HttpServerForwardFloodTest,
    ::testing::Values(ForwardFlood{"OneAddressWithoutALogin", {"127.0.0.2"}, {""}},
                      ForwardFlood{"OneLoginFromManyAddresses",
                                   {"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5"},
                                   {"viewer"}},
                      ForwardFlood{"TwoUsersHoldingEveryPlace", {"127.0.0.2", "127.0.0.3"}, {"v1", "v2"}}));

// Once the connection loop has ended, an idle worker's wait for a
// connection ends only with its stop (wakeWorkers), not at once, so it does
// not spin until it is stopped.
// The descriptors a limit leaves: room kept for the rest of the daemon,
// the connections within two thirds of what is left and within the open
// limit, the files of unsent rests what they leave, never past the limit.
TEST(HttpServerDescriptors, TheOpenLimitAndTheUnsentFilesShareTheDescriptorLimit) {
    const struct {
        uint64_t limit;
        int openLimit;
        int connections;
        int files;
    } cases[] = {
        {1024, 512, 512, 384},  // a Debian default: 128 kept
        {4096, 512, 512, 3072}, // the service unit's: 512 kept
        {160, 512, 64, 32},     // 64 kept
        {20, 512, 6, 4},        // below twice the least kept: half kept
        {1024, 100, 100, 796},  // a smaller open limit asked for
        {RLIM_INFINITY, 512, 512, XCSocket::kUnsentFilesAny},
    };
    for (const auto& c : cases) {
        const XCHttpServer::DescriptorBudget budget = XCHttpServer::descriptorBudget(c.limit, c.openLimit);
        EXPECT_EQ(c.connections, budget.openLimit) << c.limit << " " << c.openLimit;
        EXPECT_EQ(c.files, budget.unsentFiles) << c.limit << " " << c.openLimit;
        if (c.limit != RLIM_INFINITY) {
            EXPECT_LE(static_cast<uint64_t>(budget.openLimit + budget.unsentFiles), c.limit - c.limit / 8);
        }
    }
}

TEST(HttpConnectionLoopEnd, AnIdleWorkerWaitsForItsStop) {
    XCHttpConnectionLoop::Settings settings;
    settings.workerCount = 1;
    XCHttpConnectionLoop loop(settings);
    XCSocket listening;
    ASSERT_TRUE(listening.listen(0, htonl(INADDR_LOOPBACK), true));
    ASSERT_TRUE(loop.open(listening));
    const std::atomic<int> state{1};
    loop.run(state, 1); // ends at once
    std::atomic<bool> stopAsked{false};
    std::atomic<bool> returned{false};
    bool returnedAfterStop = false;
    std::thread worker([&] {
        const uint64_t generation = loop.wakeGeneration();
        EXPECT_EQ(nullptr, loop.take(60000, generation));
        returnedAfterStop = stopAsked.load();
        returned = true;
    });
    // Time for a wait that ends at once to show.
    XCClock::sleepMs(200);
    stopAsked = true;
    loop.wakeWorkers();
    EXPECT_TRUE(waitUntil([&] { return returned.load(); }, kEventCeilingMs));
    worker.join();
    EXPECT_TRUE(returnedAfterStop);
    listening.close();
}
