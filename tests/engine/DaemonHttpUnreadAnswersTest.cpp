// The real daemon's HTTP server under clients that pipeline requests and do
// not read the answers: no worker waits for them, others are answered, a
// client that takes nothing loses its connection by the write time-out, and
// one that reads slowly gets every answer whole and in order.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "engine/DaemonFixture.h"
#include "engine/DaemonHttpSupport.h"
#include "platform/XCClock.h"
#include "support/RunProgram.h"
#include "support/WaitUntil.h"

namespace {

const int kUnreadCeilingMs = 30000;
const int kUnreadPipelined = 300;
const char* const kUnreadPath = "/html5/js/logger.js";

// A connection from the address that sends count pipelined GETs of the
// paths (taken in turn) at once, with a small receive buffer so that the
// daemon's sends soon find no room; -1 (a test failure) when it cannot.
int openPipelined(int port, const char* from, int count, const std::vector<std::string>& paths) {
    // The buffer is made small before the connection, so that the window
    // the daemon is told never exceeds it.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int small = 4096;
    sockaddr_in source{};
    source.sin_family = AF_INET;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small) != 0 ||
        ::inet_pton(AF_INET, from, &source.sin_addr) != 1 ||
        ::bind(fd, reinterpret_cast<sockaddr*>(&source), sizeof source) != 0 ||
        ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ADD_FAILURE() << "no connection from " << from;
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    std::string requests;
    for (int i = 0; i < count; ++i)
        requests += "GET " + paths[static_cast<size_t>(i) % paths.size()] + " HTTP/1.1\r\nHost: x\r\n\r\n";
    if (!daemonSendAll(fd, requests)) {
        ADD_FAILURE() << "requests not sent from " << from;
        ::close(fd);
        return -1;
    }
    return fd;
}

// The daemon has ended the connection (a reset or the end of its stream),
// told without reading what waits on it.
bool endedByDaemon(int fd) {
    pollfd p{fd, POLLRDHUP, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

// One answer read from the connection: its status line and its body (a
// chunked body put together); false when the connection ends (or nothing
// comes within the ceiling) before the answer is whole.
struct AnswerReader {
    int fd;
    std::string in;
    bool fill() {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, kUnreadCeilingMs) <= 0)
            return false;
        char buffer[65536];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            return false;
        in.append(buffer, static_cast<size_t>(n));
        return true;
    }
    bool line(std::string& out) {
        size_t end;
        while ((end = in.find("\r\n")) == std::string::npos)
            if (!fill())
                return false;
        out = in.substr(0, end);
        in.erase(0, end + 2);
        return true;
    }
    bool bytes(size_t n, std::string& out) {
        while (in.size() < n)
            if (!fill())
                return false;
        out.append(in, 0, n);
        in.erase(0, n);
        return true;
    }
    bool answer(std::string& status, std::string& body) {
        body.clear();
        if (!line(status))
            return false;
        bool chunked = false;
        size_t length = 0;
        for (std::string header; line(header) && !header.empty();) {
            if (header == "Transfer-Encoding: chunked")
                chunked = true;
            if (header.rfind("Content-Length: ", 0) == 0)
                length = std::strtoul(header.c_str() + 16, nullptr, 10);
        }
        if (!chunked)
            return bytes(length, body);
        for (;;) {
            std::string size;
            if (!line(size))
                return false;
            const size_t n = std::strtoul(size.c_str(), nullptr, 16);
            std::string crlf;
            if (!bytes(n, body) || !bytes(2, crlf) || crlf != "\r\n")
                return false;
            if (n == 0)
                return true;
        }
    }
};

// The daemon's side of the connections of its port whose bytes waiting to
// be read and to be taken by the client fit (ss). An ss that cannot run or
// fails ends the test at once, saying so: its silence is no count.
template <typename Fits> int daemonSideCount(int port, Fits fits) {
    const ProgramResult r = runProgram({"/usr/bin/ss", "-tnH", "sport = :" + std::to_string(port)});
    if (!r.started || r.timedOut || r.exitCode != 0)
        throw std::runtime_error("/usr/bin/ss (iproute2) cannot count the daemon's connections: " +
                                 std::string(!r.started   ? "it did not start"
                                             : r.timedOut ? "it did not finish"
                                                          : "exit status " + std::to_string(r.exitCode)));
    int count = 0;
    size_t at = 0;
    while (at < r.output.size()) {
        size_t end = r.output.find('\n', at);
        if (end == std::string::npos)
            end = r.output.size();
        char state[32] = "";
        long received = 0;
        long queued = 0;
        if (std::sscanf(r.output.substr(at, end - at).c_str(), "%31s %ld %ld", state, &received, &queued) ==
                3 &&
            std::string(state) == "ESTAB" && fits(received, queued))
            ++count;
        at = end + 1;
    }
    return count;
}

// The connections of the daemon's port whose answers wait in the system's
// buffers, at least bytes of them not yet taken by their client.
int unreadHolding(int port, long bytes) {
    return daemonSideCount(port, [bytes](long, long queued) { return queued >= bytes; });
}

// The connections of the daemon's port holding bytes it has not read yet.
int unreadRequests(int port) {
    return daemonSideCount(port, [](long received, long) { return received > 0; });
}

// The daemon's resident memory, in KiB (0 when unknown).
long unreadResidentKiB(pid_t pid) {
    const ProgramResult r = runProgram({"/bin/grep", "^VmRSS:", "/proc/" + std::to_string(pid) + "/status"});
    const size_t digits = r.output.find_first_of("0123456789");
    return digits == std::string::npos ? 0 : std::atol(r.output.c_str() + digits);
}

} // namespace

// 20 connections without a login each pipeline 300 GETs of a client file
// and read nothing, more connections than the daemon has workers (8): each
// is answered until its buffers are full, and a GET from another address is
// answered at once all the same, while every one of the 20 is still open
// (the write time-out, 60 s, has freed nothing).
// What they have not taken stays within the daemon's bound for each.
TEST(DaemonHttpUnreadAnswers, ClientsThatDoNotReadHoldNoWorker) {
    DaemonFixture d;
    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    const long before = unreadResidentKiB(pid);
    std::vector<int> stalled;
    for (int i = 0; i < 20; ++i) {
        const int fd = openPipelined(d.port(), "127.0.0.1", kUnreadPipelined, {kUnreadPath});
        ASSERT_GE(fd, 0);
        stalled.push_back(fd);
    }
    // Each of the 20 has had its answers sent until its buffers are full: a
    // daemon whose workers waited for them would serve only as many as it
    // has workers, and never get this far.
    EXPECT_TRUE(waitUntil([&] { return unreadHolding(d.port(), 1024 * 1024) == 20; }, kUnreadCeilingMs))
        << unreadHolding(d.port(), 1024 * 1024);
    // curl's ceiling stays far below the write time-out: a daemon whose
    // workers waited for the 20 would leave it without an answer.
    const ProgramResult r = runProgram(
        {"/usr/bin/curl", "-s", "-o", "/dev/null", "-w", "%{http_code} %{time_total}", "--max-time", "20",
         "--interface", "127.0.0.2", "http://127.0.0.1:" + std::to_string(d.port()) + "/html5/index.html"});
    const size_t space = r.output.find(' ');
    ASSERT_NE(space, std::string::npos) << r.output;
    EXPECT_EQ(r.output.substr(0, space), "200");
    const double seconds = std::atof(r.output.c_str() + space + 1);
    EXPECT_LT(seconds, 1.0) << r.output;
    const long during = unreadResidentKiB(pid);
    RecordProperty("other_get_seconds", std::to_string(seconds));
    RecordProperty("rss_kib_before", std::to_string(before));
    RecordProperty("rss_kib_during", std::to_string(during));
    std::printf("other GET answered in %.3f s; daemon RSS %ld KiB before, %ld KiB under the 20 connections\n",
                seconds, before, during);
    int open = 0;
    for (int fd : stalled)
        open += endedByDaemon(fd) ? 0 : 1;
    EXPECT_EQ(open, 20);
    for (int fd : stalled)
        ::close(fd);
    EXPECT_EQ(d.stop(pid), 0);
}

// With the write time-out shortened, a connection that pipelines 300 GETs
// and takes nothing is ended by the daemon, and what had come by then is
// whole answers only, fewer than it asked for: the rest was never answered.
// A client that pipelines as many and reads them through a small receive
// buffer, so that answer after answer waits for room, gets every answer
// whole and in order on a connection that stays open.
TEST(DaemonHttpUnreadAnswers, ANonReadingClientEndsByTheWriteTimeOutAndALateReaderGetsAll) {
    DaemonFixture d;
    const pid_t pid = d.startServing({"TELVARO_TEST_HTTP_READ_TIMEOUT_MS=1500"});
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    const std::string logger = d.root().read("usr/share/telvaro/html5/js/logger.js");
    const std::string app = d.root().read("usr/share/telvaro/html5/js/app.js");
    ASSERT_FALSE(logger.empty());
    ASSERT_FALSE(app.empty());

    const uint64_t start = XCClock::monotonicMs();
    const int silent = openPipelined(d.port(), "127.0.0.1", kUnreadPipelined, {kUnreadPath});
    ASSERT_GE(silent, 0);
    EXPECT_TRUE(waitUntil([&] { return endedByDaemon(silent); }, kUnreadCeilingMs));
    std::printf("a client reading nothing was cut after %llu ms (write time-out 1500 ms)\n",
                static_cast<unsigned long long>(XCClock::monotonicMs() - start));
    AnswerReader cut{silent, std::string()};
    int whole = 0;
    std::string status, body;
    while (cut.answer(status, body)) {
        EXPECT_EQ(status, "HTTP/1.1 200 OK");
        EXPECT_EQ(body, logger);
        ++whole;
    }
    EXPECT_LT(whole, kUnreadPipelined);
    ::close(silent);

    // The answers alternate between the two files as the requests did, and
    // one more request is answered after them.
    const int late =
        openPipelined(d.port(), "127.0.0.1", kUnreadPipelined, {kUnreadPath, "/html5/js/app.js"});
    ASSERT_GE(late, 0);
    pollfd first{late, POLLIN, 0};
    ASSERT_EQ(::poll(&first, 1, kUnreadCeilingMs), 1);
    AnswerReader reader{late, std::string()};
    for (int i = 0; i < kUnreadPipelined; ++i) {
        ASSERT_TRUE(reader.answer(status, body)) << "answer " << i;
        EXPECT_EQ(status, "HTTP/1.1 200 OK") << i;
        EXPECT_EQ(body, i % 2 == 0 ? logger : app) << i;
    }
    ASSERT_TRUE(daemonSendAll(late, "GET /html5/js/app.js HTTP/1.1\r\nHost: x\r\n\r\n"));
    ASSERT_TRUE(reader.answer(status, body));
    EXPECT_EQ(body, app);
    ::close(late);
    EXPECT_EQ(d.stop(pid), 0);
}

// Past the open limit (512) a client that takes nothing of its answer gives
// way before connections whose heads are still coming: with one such client
// and 511 half-sent heads (from four addresses, each within its share), a
// GET from a fifth address is answered, the client that does not read is
// the one cut, and every half-sent head stays.
TEST(DaemonHttpUnreadAnswers, PastTheOpenLimitAClientThatDoesNotReadGivesWayBeforeAComingHead) {
    DaemonFixture d;
    d.limitOpenConnections(512);
    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    const int silent = openPipelined(d.port(), "127.0.0.1", kUnreadPipelined, {kUnreadPath});
    ASSERT_GE(silent, 0);
    EXPECT_TRUE(waitUntil([&] { return unreadHolding(d.port(), 1024 * 1024) == 1; }, kUnreadCeilingMs));
    std::vector<int> heads;
    for (const char* from : {"127.0.0.3", "127.0.0.4", "127.0.0.5", "127.0.0.6"}) {
        for (int i = 0; i < (heads.size() < 384 ? 128 : 127); ++i) {
            const int fd = daemonConnect(d.port(), from);
            ASSERT_GE(fd, 0) << from << " " << i;
            ASSERT_TRUE(daemonSendAll(fd, "GET /html5/index.html HTTP/1.1\r\nHost: x\r\nX-Slow: a"));
            heads.push_back(fd);
        }
    }
    ASSERT_EQ(heads.size(), 511u);
    // Every half-sent head has been read (only the pipelined requests of the
    // client that does not read wait), so none counts as idle.
    EXPECT_TRUE(waitUntil([&] { return unreadRequests(d.port()) == 1; }, kUnreadCeilingMs))
        << unreadRequests(d.port());
    const ProgramResult r = runProgram(
        {"/usr/bin/curl", "-s", "-o", "/dev/null", "-w", "%{http_code}", "--max-time", "20", "--interface",
         "127.0.0.7", "http://127.0.0.1:" + std::to_string(d.port()) + "/html5/index.html"});
    EXPECT_EQ(r.output, "200");
    EXPECT_TRUE(waitUntil([&] { return endedByDaemon(silent); }, kUnreadCeilingMs));
    int cut = 0;
    for (int fd : heads)
        cut += endedByDaemon(fd) ? 1 : 0;
    EXPECT_EQ(cut, 0);
    ::close(silent);
    for (int fd : heads)
        ::close(fd);
    EXPECT_EQ(d.stop(pid), 0);
}
