// The real daemon's HTTP server under connections that wait: idle ones,
// ones that send their head slowly and kept-alive ones, with curl as the
// client that must still be answered.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/DaemonFixture.h"
#include "engine/DaemonHttpSupport.h"
#include "engine/SecurityFiles.h"
#include "platform/XCClock.h"
#include "support/PeerProcess.h"
#include "support/RunProgram.h"
#include "support/WaitUntil.h"

namespace {

const int kCeilingMs = 30000;

// Reads until the peer closes (closed = true) or nothing comes for idleMs.
std::string readUntilClosed(int fd, int idleMs, bool& closed) {
    std::string out;
    closed = false;
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, idleMs) <= 0)
            return out;
        char buffer[4096];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) {
            closed = true;
            return out;
        }
        out.append(buffer, static_cast<size_t>(n));
    }
}

// Reads until the bytes hold a whole head and Content-Length body.
std::string readOneAnswer(int fd, int timeoutMs) {
    std::string out;
    const uint64_t start = XCClock::monotonicMs();
    while (XCClock::monotonicMs() - start < static_cast<uint64_t>(timeoutMs)) {
        const size_t end = out.find("\r\n\r\n");
        if (end != std::string::npos) {
            const size_t at = out.find("Content-Length: ");
            const size_t length =
                at == std::string::npos ? 0 : std::strtoul(out.c_str() + at + 16, nullptr, 10);
            if (out.size() >= end + 4 + length)
                return out;
        }
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 200) <= 0)
            continue;
        char buffer[4096];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            return out;
        out.append(buffer, static_cast<size_t>(n));
    }
    return out;
}

std::string statusField(int pid, const std::string& name) {
    const ProgramResult r =
        runProgram({"/bin/grep", "^" + name + ":", "/proc/" + std::to_string(pid) + "/status"});
    const size_t colon = r.output.find(':');
    if (colon == std::string::npos)
        return std::string();
    const size_t from = r.output.find_first_not_of(" \t", colon + 1);
    return r.output.substr(from, r.output.find_first_of(" \n", from) - from);
}

// The daemon started and answering HTTP.
pid_t startAnswering(DaemonFixture& d) {
    const pid_t pid = d.startServing();
    EXPECT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    return pid;
}

} // namespace

// Far more waiting connections than the daemon has workers (8): clients are
// answered all the same, the thread count stays, and the waiting ones are
// served when their heads come whole.
TEST(DaemonHttpConnections, WaitingConnectionsShutNoClientOut) {
    DaemonFixture d;
    const pid_t pid = startAnswering(d);
    const std::string threads = statusField(pid, "Threads");
    ASSERT_FALSE(threads.empty());

    std::vector<int> idle, slow, kept;
    for (int i = 0; i < 40; ++i) {
        idle.push_back(daemonConnect(d.port()));
        ASSERT_GE(idle.back(), 0);
    }
    for (int i = 0; i < 12; ++i) {
        slow.push_back(daemonConnect(d.port()));
        ASSERT_GE(slow.back(), 0);
        ASSERT_TRUE(daemonSendAll(slow.back(), "GET /html5/index.html HTTP/1.1\r\nHost: x\r\nX-Slow: a"));
    }
    for (int i = 0; i < 12; ++i) {
        kept.push_back(daemonConnect(d.port()));
        ASSERT_GE(kept.back(), 0);
        ASSERT_TRUE(daemonSendAll(kept.back(), "GET /services/nothing/here.xml HTTP/1.1\r\n\r\n"));
        EXPECT_EQ(readOneAnswer(kept.back(), kCeilingMs).rfind("HTTP/1.1 404 ", 0), 0u);
    }
    // The slow ones go on dribbling while curl asks. curl's ceiling stays
    // below the daemon's read time-out (60 s): a worker held by a slow head
    // would free only then, so a daemon that gave them workers would leave
    // curl without an answer.
    const std::string base = "http://127.0.0.1:" + std::to_string(d.port());
    for (int i = 0; i < 6; ++i) {
        for (int fd : slow)
            ASSERT_TRUE(daemonSendAll(fd, "b"));
        const ProgramResult r =
            runProgram({"/usr/bin/curl", "-s", "-o", "/dev/null", "-w", "%{http_code}", "--max-time", "45",
                        base + (i % 2 == 0 ? "/html5/index.html" : "/services/nothing/here.xml")});
        EXPECT_EQ(r.output, i % 2 == 0 ? "200" : "404");
    }
    EXPECT_EQ(statusField(pid, "Threads"), threads);

    for (int fd : kept) {
        ASSERT_TRUE(daemonSendAll(fd, "GET /html5/index.html HTTP/1.1\r\n\r\n"));
        EXPECT_EQ(readOneAnswer(fd, kCeilingMs).rfind("HTTP/1.1 200 ", 0), 0u);
    }
    for (int fd : slow) {
        ASSERT_TRUE(daemonSendAll(fd, "\r\n\r\n"));
        EXPECT_EQ(readOneAnswer(fd, kCeilingMs).rfind("HTTP/1.1 200 ", 0), 0u);
    }
    for (int fd : idle)
        ::close(fd);
    for (int fd : slow)
        ::close(fd);
    for (int fd : kept)
        ::close(fd);
    EXPECT_EQ(d.stop(pid), 0);
    // Every worker was busy at no moment: the pool message never came.
    EXPECT_EQ(d.stderrText().find("MAX CONNECTIONS REACHED"), std::string::npos) << d.stderrText();
}

// A request whose body length cannot be told is refused with 400 and its
// connection closed: the bytes behind its head are never answered as a
// request of their own.
TEST(DaemonHttpConnections, UnclearBodyLengthGets400AndTheConnectionEnds) {
    DaemonFixture d;
    const pid_t pid = startAnswering(d);
    const std::string smuggled = "GET /html5/index.html HTTP/1.1\r\n\r\n";
    const char* const lines[] = {
        "Content-Length: -1\r\n",
        "Content-Length: 12abc\r\n",
        "Content-Length: 0\r\nContent-Length: 33\r\n",
        "Transfer-Encoding: chunked\r\nContent-Length: 33\r\n",
    };
    for (const char* line : lines) {
        for (const char* method : {"GET", "PUT", "POST"}) {
            const int fd = daemonConnect(d.port());
            ASSERT_GE(fd, 0);
            ASSERT_TRUE(daemonSendAll(fd, std::string(method) + " /services/nothing/here.xml HTTP/1.1\r\n" +
                                              line + "\r\n" + smuggled));
            bool closed = false;
            const std::string answer = readUntilClosed(fd, kCeilingMs, closed);
            ::close(fd);
            EXPECT_TRUE(closed) << method << " " << line;
            EXPECT_EQ(answer.rfind("HTTP/1.1 400 Bad Request\r\n", 0), 0u) << method << " " << line << answer;
            EXPECT_EQ(answer.find("HTTP/1.1", 1), std::string::npos) << method << " " << line << answer;
        }
    }
    EXPECT_EQ(d.stop(pid), 0);
}

namespace {

// A request whose head announces far more body than ever comes: one byte of
// it, then nothing.
const char* const kStalledUpload = "POST /services/events/producer.xml HTTP/1.1\r\nHost: x\r\n"
                                   "Content-Length: 16000000\r\n\r\nx";

// The connections the daemon has not closed: one it closed reads as the
// end of the stream (or an error) at once.
int stillOpen(const std::vector<int>& fds) {
    int open = 0;
    for (int fd : fds) {
        pollfd p{fd, POLLIN, 0};
        char byte;
        if (::poll(&p, 1, 0) == 0 || ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) > 0)
            ++open;
    }
    return open;
}

// Opens count connections from the source address, each sending the
// stalled upload; false (a test failure) when one cannot be made.
bool openStalled(int port, const char* from, int count, std::vector<int>& fds) {
    for (int i = 0; i < count; ++i) {
        const int fd = daemonConnect(port, from);
        if (fd < 0 || !daemonSendAll(fd, kStalledUpload)) {
            ADD_FAILURE() << "connection " << i << " from " << from;
            if (fd >= 0)
                ::close(fd);
            return false;
        }
        fds.push_back(fd);
    }
    return true;
}

// The status of a GET from another client's address, with a ceiling far
// below the read time-out the stalled connections would end by.
std::string getFrom(int port, const char* from) {
    return runProgram({"/usr/bin/curl", "-s", "-o", "/dev/null", "-w", "%{http_code}", "--max-time", "20",
                       "--interface", from, "http://127.0.0.1:" + std::to_string(port) + "/html5/index.html"})
        .output;
}

} // namespace

// One client sends 530 uploads that stall after their head: its address
// holds only its share of the daemon's 512 connections (a quarter), the
// rest are closed at once, and a GET from another address is answered
// while they are held. Four such addresses fill the open limit: a GET from
// a fifth is still answered, a stalled body making room for it.
TEST(DaemonHttpConnections, StalledUploadsHoldTheirShareAndOthersAreAnswered) {
    DaemonFixture d;
    d.limitOpenConnections(512);
    const pid_t pid = startAnswering(d);
    const int kShare = 512 / 4;
    std::vector<int> attacker;
    ASSERT_TRUE(openStalled(d.port(), "127.0.0.1", 530, attacker));
    // Without the share the open limit would keep about 510 of them, until
    // the read time-out (60 s) ends them.
    EXPECT_TRUE(waitUntil([&] { return stillOpen(attacker) <= kShare; }, kCeilingMs)) << stillOpen(attacker);
    EXPECT_EQ(stillOpen(attacker), kShare);
    EXPECT_EQ(getFrom(d.port(), "127.0.0.2"), "200");

    std::vector<int> others;
    for (const char* from : {"127.0.0.3", "127.0.0.4", "127.0.0.5"}) {
        std::vector<int> fds;
        ASSERT_TRUE(openStalled(d.port(), from, kShare + 2, fds));
        EXPECT_TRUE(waitUntil([&] { return stillOpen(fds) <= kShare; }, kCeilingMs)) << from;
        others.insert(others.end(), fds.begin(), fds.end());
    }
    EXPECT_EQ(stillOpen(attacker) + stillOpen(others), 512);
    // Every connection is a stalled body: one of them gives way.
    EXPECT_EQ(getFrom(d.port(), "127.0.0.2"), "200");
    EXPECT_EQ(stillOpen(attacker) + stillOpen(others), 511);
    for (int fd : attacker)
        ::close(fd);
    for (int fd : others)
        ::close(fd);
    EXPECT_EQ(d.stop(pid), 0);
    EXPECT_NE(d.stderrText().find("OPEN CONNECTIONS LIMIT REACHED (512)"), std::string::npos)
        << d.stderrText();
}

// A body that stalls ends with the read time-out (shortened here) beside
// slow uploads that go on sending: the stalled ones are closed, the slow
// ones never cut. (A body waiting for room is closed so as well:
// HttpServerTest.ABodyWaitingForRoomEndsWithTheReadTimeOut.)
TEST(DaemonHttpConnections, AStalledBodyEndsWithTheReadTimeOutWhereverItWaits) {
    DaemonFixture d;
    const pid_t pid = d.startServing({"TELVARO_TEST_HTTP_READ_TIMEOUT_MS=1500"});
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    std::vector<int> slow;
    ASSERT_TRUE(openStalled(d.port(), "127.0.0.1", 2, slow));
    std::atomic<bool> stop{false};
    std::atomic<bool> slowCut{false};
    // A byte each 200 ms, well inside the time-out, until the test ends
    // (bounded by the ceiling).
    std::thread sender([&] {
        const uint64_t start = XCClock::monotonicMs();
        while (!stop.load() && XCClock::monotonicMs() - start < static_cast<uint64_t>(kCeilingMs)) {
            for (int fd : slow) {
                if (!daemonSendAll(fd, "y"))
                    slowCut.store(true);
            }
            XCClock::sleepMs(200);
        }
    });
    // Answered only after the loop has read the heads that came before.
    EXPECT_EQ(getFrom(d.port(), "127.0.0.2"), "200");
    std::vector<int> stalled;
    EXPECT_TRUE(openStalled(d.port(), "127.0.0.1", 3, stalled));
    EXPECT_TRUE(waitUntil([&] { return stillOpen(stalled) == 0; }, kCeilingMs)) << stillOpen(stalled);
    stop.store(true);
    sender.join();
    // The slow ones were never cut: the room stayed theirs.
    EXPECT_FALSE(slowCut.load());
    EXPECT_EQ(stillOpen(slow), 2);
    for (int fd : slow)
        ::close(fd);
    for (int fd : stalled)
        ::close(fd);
    EXPECT_EQ(d.stop(pid), 0);
}

// The engine file's maxHTTPConnections is the number of workers the daemon
// answers with; a value that counts no worker, more than the server takes
// (256) or text after its digits, gives the default (8), named once on standard error with
// what the server runs instead, and the daemon answers all the same.
TEST(DaemonHttpConnections, TheEngineFileSetsTheWorkers) {
    const struct {
        const char* value;
        int leastThreads;
        int mostThreads;
        bool named;
    } cases[] = {{"40", 40, 1000, false}, {"0", 1, 250, true},     {"many", 1, 250, true},
                 {"300", 1, 250, true},   {"40abc", 1, 250, true}, {"4 0", 1, 250, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        DaemonFixture d;
        std::string engine = d.root().read("mnt/f1/engine.xml");
        const size_t at = engine.find("<folders>");
        ASSERT_NE(at, std::string::npos) << engine;
        engine.insert(at, std::string("<maxHTTPConnections>") + c.value + "</maxHTTPConnections>");
        d.root().write("mnt/f1/engine.xml", engine);
        const pid_t pid = startAnswering(d);
        const std::string threads = statusField(pid, "Threads");
        ASSERT_FALSE(threads.empty());
        EXPECT_GE(std::atoi(threads.c_str()), c.leastThreads);
        EXPECT_LE(std::atoi(threads.c_str()), c.mostThreads);
        const ProgramResult r =
            runProgram({"/usr/bin/curl", "-s", "-o", "/dev/null", "-w", "%{http_code}", "--max-time", "60",
                        "http://127.0.0.1:" + std::to_string(d.port()) + "/html5/index.html"});
        EXPECT_EQ(r.output, "200");
        const std::string named =
            std::string("maxHTTPConnections \"") + c.value +
            "\" of /mnt/f1/engine.xml is not a number of HTTP workers from 1 to 256: the "
            "server runs 8 workers\n";
        const std::string errors = d.stderrText();
        const size_t first = errors.find(named);
        EXPECT_EQ(first != std::string::npos, c.named) << errors;
        if (first != std::string::npos) {
            EXPECT_EQ(errors.find(named, first + 1), std::string::npos) << "named once: " << errors;
        }
        EXPECT_EQ(d.stop(pid), 0);
    }
}

// The room of a body comes from what its head shows: a login that covers
// its body ("auth-int") cannot be verified before the body is read, so its
// body takes the half of the budget kept for bodies without a login, while
// a login its head shows to hold takes the other half. With a body without
// a login holding its half (kept coming, a byte at a time), a body under a
// login that covers it waits for room and ends with the read time-out
// (shortened here), and one under a login that holds from its head is
// answered at once. Both are answered while nothing holds the room.
TEST(DaemonHttpConnections, ABodyUnderALoginThatCoversItTakesTheRoomOfBodiesWithoutALogin) {
    DaemonFixture d;
    daemonWriteEngineWithUser(d);
    // An upload of the editing area, stored on the second volume.
    d.root().write("usr/bin/firmware_update", "#!/bin/sh\nexit 0\n", 0755);
    ASSERT_EQ(0, ::mkdir(d.at("mnt/f2").c_str(), 0755));
    const pid_t pid = d.startServing({"TELVARO_TEST_HTTP_READ_TIMEOUT_MS=1500"});
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    const std::string url =
        "http://127.0.0.1:" + std::to_string(d.port()) + "/services/system/firmware.upgrade";
    const std::string body =
        "--b\r\nContent-Disposition: form-data; name=\"file\"; filename=\"f.tar\"\r\n\r\n" +
        std::string(96u << 10, 'x') + "\r\n--b--\r\n";
    // The status the daemon answered the login's upload with; empty when it
    // ended the connection without an answer. The body is more than the
    // room left beside a held half (64 KiB) and less than the system's
    // buffers take, so that its client waits for the answer, not to send.
    const auto upload = [&](const char* qop) {
        const ProgramResult r =
            runProgram({"/usr/bin/env", std::string("DIGEST_QOP=") + qop, "/usr/bin/python3",
                        std::string(TELVARO_PEERS_DIR) + "/digest_auth_int_put.py", url, "admin", "secret",
                        "multipart/form-data; boundary=b"},
                       body, 60000);
        return r.exitCode == 0 ? r.output : std::string();
    };
    for (const char* qop : {"auth-int", "auth"})
        EXPECT_FALSE(upload(qop).empty()) << qop << " with the room free";

    // 16 MiB announced on a path no service takes (read and dropped): all
    // but 64 KiB of it sent, then a byte each 200 ms.
    const int holder = daemonConnect(d.port());
    ASSERT_GE(holder, 0);
    const size_t length = 16u << 20;
    ASSERT_TRUE(daemonSendAll(
        holder, "PUT /services/nothing/here.xml HTTP/1.1\r\nHost: x\r\nContent-Length: " +
                    std::to_string(length) + "\r\n\r\n" + std::string(length - (64u << 10), 'y')));
    std::atomic<bool> stop{false};
    std::atomic<bool> holderCut{false};
    std::thread dribbler([&] {
        const uint64_t start = XCClock::monotonicMs();
        while (!stop.load() && XCClock::monotonicMs() - start < static_cast<uint64_t>(kCeilingMs)) {
            if (!daemonSendAll(holder, "y"))
                holderCut.store(true);
            XCClock::sleepMs(200);
        }
    });
    const struct {
        const char* qop;
        bool answered;
    } cases[] = {{"auth", true}, {"auth-int", false}};
    for (const auto& c : cases) {
        const uint64_t start = XCClock::monotonicMs();
        const std::string status = upload(c.qop);
        std::printf("%s beside a held half: '%s' after %llu ms\n", c.qop, status.c_str(),
                    static_cast<unsigned long long>(XCClock::monotonicMs() - start));
        EXPECT_EQ(c.answered, !status.empty()) << c.qop << ": " << status;
    }
    stop.store(true);
    dribbler.join();
    // The body without a login kept its room all along.
    EXPECT_FALSE(holderCut.load());
    ::close(holder);
    EXPECT_EQ(d.stop(pid), 0);
}

// A flood of failed logins (a new made-up name at each try) keeps nearly
// every connection the daemon holds open waiting on a paused refusal; a
// right login on a new connection is answered within a second all the
// same, a paused refusal giving way to it, every time. Under a descriptor
// limit of 160 (64 connections open) from 16 addresses as many connections
// as the limit, and with 512 open from 128 addresses as many. (Past the
// limit each of the flood's new connections takes a paused refusal's
// place: the floods past it are OperatorsAreAnsweredBesideFloodsOf...)
TEST(DaemonHttpConnections, ARightLoginIsAnsweredBesideAFloodOfPausedRefusals) {
    const struct {
        int open; // the daemon's open-connection limit
        int connections;
        int perAddress;
    } cases[] = {{64, 64, 4}, {512, 512, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.connections);
        DaemonFixture d;
        writeSecurityFiles(d.root(), "T");
        d.limitOpenConnections(c.open);
        const pid_t pid = d.startServing();
        ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
        const std::string target = "/services/user/devices.xml";
        {
            PeerProcess flood({"/usr/bin/python3", TELVARO_PEERS_DIR "/refusal_flood.py",
                               std::to_string(d.port()), std::to_string(c.connections),
                               std::to_string(c.perAddress), "20", target});
            // Every connection of the flood sends once before it is ready: beside the
            // other tests on 2 busy cores 1,200 of them took more than a minute to
            // get there. Until then it says how far it got (its error output).
            ASSERT_EQ("ready", flood.readLine(180000)) << flood.errorOutput();
            // The daemon holds as many connections as its limit lets it.
            EXPECT_TRUE(waitUntil([&] { return DaemonFixture::openDescriptors(pid) >= c.open; }, 30000))
                << DaemonFixture::openDescriptors(pid);
            std::printf("descriptors of the daemon under the flood: %d\n",
                        DaemonFixture::openDescriptors(pid));
            std::vector<double> times;
            for (int i = 0; i < 30; ++i) {
                const ProgramResult r =
                    runProgram({"/usr/bin/curl", "-s", "-o", "/dev/null", "-w", "%{http_code} %{time_total}",
                                "--max-time", "10", "--interface", "127.0.0.2", "--digest", "-u", "ana:pw",
                                "http://127.0.0.1:" + std::to_string(d.port()) + target},
                               "", 20000);
                std::printf("a right login beside %d connections of the flood: %s\n", c.connections,
                            r.output.c_str());
                EXPECT_EQ("200", r.output.substr(0, 3)) << i << " " << r.output;
                const size_t space = r.output.find(' ');
                times.push_back(space != std::string::npos ? std::atof(r.output.c_str() + space + 1) : 1e9);
            }
            // Two exchanges (the challenge and the answer) on a new
            // connection each: within 1 s, the slowest within a few where
            // the machine itself is busy (the sanitizers, the flood's own
            // processes and other tests on 2 cores).
            std::sort(times.begin(), times.end());
            EXPECT_LT(times[times.size() / 2], 1.0);
            EXPECT_LT(times.back(), 5.0);
            flood.stop();
        }
        EXPECT_EQ(0, d.stop(pid)) << d.stderrText();
    }
}

namespace {

// What the operators got beside a flood: every answer's status and time.
struct OperatorTries {
    int tried = 0;
    std::vector<double> times;
    std::string failures;
};

// curl's line per answer: its status, its time and the connections it
// opened (0 when it went on a kept one). Every answer must be a 200; on a
// kept connection none after the first may have opened one.
void tallyAnswers(const std::string& lines, const char* who, bool kept, size_t expected,
                  OperatorTries& tries) {
    std::istringstream in(lines);
    size_t index = 0;
    for (std::string line; std::getline(in, line); ++index) {
        int status = 0;
        double seconds = 1e9;
        int connects = -1;
        std::sscanf(line.c_str(), "%d %lf %d", &status, &seconds, &connects);
        ++tries.tried;
        tries.times.push_back(seconds);
        if (status != 200 || (kept && index > 0 && connects != 0))
            tries.failures += std::string(who) + " answer " + std::to_string(index) + ": " + line + "\n";
    }
    if (index != expected)
        tries.failures += std::string(who) + ": " + std::to_string(index) + " answers of " +
                          std::to_string(expected) + "\n";
}

// One round of the operators: a fresh connection from 127.0.0.4, a kept
// signed-in connection from 127.0.0.6 asking four times, a request every
// 250 ms (the first signs it in), and 20 operators behind 127.0.0.5 (an
// office behind its router) asking at once on connections of their own.
void operatorsAsk(int port, OperatorTries& tries) {
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/services/user/devices.xml";
    const std::vector<std::string> curl = {
        "/usr/bin/curl", "-s", "-w",    "%{http_code} %{time_total} %{num_connects}\n", "--max-time", "20",
        "--digest",      "-u", "ana:pw"};
    std::vector<std::string> fresh = curl;
    fresh.insert(fresh.end(), {"--interface", "127.0.0.4", "-o", "/dev/null", url});
    tallyAnswers(runProgram(fresh, "", 30000).output, "fresh connection", false, 1, tries);
    std::vector<std::string> kept = curl;
    kept.insert(kept.end(), {"--interface", "127.0.0.6", "--rate", "240/m"});
    std::vector<std::string> office = curl;
    office.insert(office.end(), {"--interface", "127.0.0.5", "--no-progress-meter", "--parallel",
                                 "--parallel-immediate", "--parallel-max", "20"});
    for (int i = 0; i < 20; ++i) {
        for (std::vector<std::string>* each : {&kept, &office}) {
            if (each == &kept && i >= 4)
                continue;
            each->insert(each->end(), {"-o", "/dev/null", url});
        }
    }
    tallyAnswers(runProgram(kept, "", 30000).output, "kept signed-in connection", true, 4, tries);
    tallyAnswers(runProgram(office, "", 30000).output, "office", false, 20, tries);
}

} // namespace

// Floods of connections that say nothing, and one that asks back to back
// without a login, past the open limit (256 here, its shapes scaled down
// from the service's): a churn of silent connections from a fresh address
// each time, dropped by the flood after 0.8 s (about 1.4 times the limit
// open at once), the same from a pool of 350 addresses and from 75
// addresses holding 4 each, and 150 addresses × 2 asking status.xml back
// to back. Beside each, the operators' fresh connections, a kept signed-in
// one and an office of 20 behind one address are answered every time
// (each round within 1 s),
// none of the kept connection's answers on another connection, and a head
// that stalls still ends with the read time-out. Under the limit (a churn
// of half of it) the limit is never reached.
TEST(DaemonHttpConnections, OperatorsAreAnsweredBesideFloodsOfSilentConnections) {
    const int kOpen = 256;
    const int kReadTimeoutMs = 4000;
    const std::string peers = TELVARO_PEERS_DIR;
    const struct {
        const char* name;
        std::vector<std::string> flood; // after the port
        bool pastTheLimit;
    } shapes[] = {
        {"a fresh address each time", {"silent_flood.py", "360", "800", "0", "1"}, true},
        {"a pool of 350 addresses", {"silent_flood.py", "350", "800", "350", "1"}, true},
        {"75 addresses x 4", {"silent_flood.py", "300", "800", "75", "4"}, true},
        {"150 addresses x 2 back to back",
         {"refusal_flood.py", "300", "2", "20", "/services/system/status.xml", "none"},
         true},
        {"under the limit", {"silent_flood.py", "128", "800", "0", "1"}, false},
    };
    for (const auto& shape : shapes) {
        SCOPED_TRACE(shape.name);
        DaemonFixture d;
        writeSecurityFiles(d.root(), "T");
        d.limitOpenConnections(kOpen);
        const pid_t pid =
            d.startServing({"TELVARO_TEST_HTTP_READ_TIMEOUT_MS=" + std::to_string(kReadTimeoutMs)});
        ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
        std::vector<std::string> argv = {"/usr/bin/python3", peers + "/" + shape.flood[0],
                                         std::to_string(d.port())};
        argv.insert(argv.end(), shape.flood.begin() + 1, shape.flood.end());
        PeerProcess flood(argv);
        ASSERT_EQ("ready", flood.readLine(180000)) << flood.errorOutput();
        const std::string reached = "OPEN CONNECTIONS LIMIT REACHED (" + std::to_string(kOpen) + ")";
        if (shape.pastTheLimit) {
            ASSERT_TRUE(waitUntil([&] { return DaemonFixture::openDescriptors(pid) >= kOpen; }, 60000))
                << DaemonFixture::openDescriptors(pid);
        }
        // A head that stalls ends with the read time-out, unanswered; under
        // the limit nothing makes it give way before.
        const int stalled = daemonConnect(d.port(), "127.0.0.7");
        ASSERT_GE(stalled, 0);
        ASSERT_TRUE(daemonSendAll(stalled, "GET /html5/index.html HTTP/1.1\r\nX-Slow: a"));
        const uint64_t stalledAt = XCClock::monotonicMs();
        bool closed = false;
        const std::string answer = readUntilClosed(stalled, kReadTimeoutMs + 10000, closed);
        const uint64_t stalledFor = XCClock::monotonicMs() - stalledAt;
        EXPECT_TRUE(closed && answer.empty()) << answer;
        EXPECT_LT(stalledFor, static_cast<uint64_t>(kReadTimeoutMs + 3000));
        if (!shape.pastTheLimit) {
            EXPECT_GE(stalledFor, static_cast<uint64_t>(kReadTimeoutMs - 500));
        }
        // Every answer of every round is a 200, and each round is answered
        // within 1 s: a round slower than that (another test's processes on
        // the same 2 cores) is asked again, up to three times, and its
        // fastest counts.
        OperatorTries tries;
        double slowestRound = 0;
        for (int round = 0; round < 6; ++round) {
            double fastest = 1e9;
            for (int attempt = 0; attempt < 3 && fastest >= 1.0; ++attempt) {
                const size_t from = tries.times.size();
                operatorsAsk(d.port(), tries);
                if (tries.times.size() > from)
                    fastest =
                        std::min(fastest, *std::max_element(tries.times.begin() + from, tries.times.end()));
            }
            slowestRound = std::max(slowestRound, fastest);
        }
        EXPECT_EQ("", tries.failures);
        std::sort(tries.times.begin(), tries.times.end());
        std::printf("%s: %d answers, median %.3f s, slowest %.3f s, descriptors of the daemon %d\n",
                    shape.name, tries.tried, tries.times[tries.times.size() / 2], tries.times.back(),
                    DaemonFixture::openDescriptors(pid));
        EXPECT_LT(slowestRound, 1.0);
        if (!shape.pastTheLimit) {
            EXPECT_EQ(std::string::npos, d.stderrText().find(reached)) << d.stderrText();
        }
        ::close(stalled);
        flood.stop();
        EXPECT_EQ(0, d.stop(pid)) << d.stderrText();
    }
}

// Making room past the open limit costs the same however many connections
// are open: beside each flood the operators (a fresh connection signing
// in, a kept signed-in one and an office of 20 behind one address) are
// answered as fast at an open limit of 4,096 as at one of 597, in the same
// run. Each flood comes at the same rate at both limits and keeps about
// 1.4 times the limit open: a churn of silent connections, one of half-open
// logins (each asks once without a login, takes its challenge and says
// nothing more), and 150 addresses x 2 asking back to back without a login
// beside the silent churn. (A walk of every open connection to make room
// made the operators' median 8 to 150 times slower at 4,096: about 3 s.)
TEST(DaemonHttpConnections, PastTheOpenLimitOperatorsAreAnsweredAsFastAtAnyLimit) {
    const std::string peers = TELVARO_PEERS_DIR;
    const int kRatePerSecond = 600;
    const struct {
        const char* name;
        const char* path; // the silent churn's first request (empty: none)
        bool backToBack;
    } shapes[] = {
        {"silent churn", "", false},
        {"half-open logins", "/services/user/devices.xml", false},
        {"asking back to back without a login", "", true},
    };
    for (const auto& shape : shapes) {
        SCOPED_TRACE(shape.name);
        double median[2] = {0, 0};
        const int limits[2] = {597, 4096};
        for (int at = 0; at < 2; ++at) {
            const int open = limits[at];
            SCOPED_TRACE(open);
            DaemonFixture d;
            writeSecurityFiles(d.root(), "T");
            d.limitOpenConnections(open);
            const pid_t pid = d.startServing();
            ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
            const int churn = open * 14 / 10;
            std::vector<std::string> argv = {"/usr/bin/python3",
                                             peers + "/silent_flood.py",
                                             std::to_string(d.port()),
                                             std::to_string(churn),
                                             std::to_string(churn * 1000 / kRatePerSecond),
                                             "0",
                                             "1"};
            if (*shape.path != '\0')
                argv.push_back(shape.path);
            PeerProcess flood(argv);
            ASSERT_EQ("ready", flood.readLine(180000)) << flood.errorOutput();
            std::unique_ptr<PeerProcess> asking;
            if (shape.backToBack) {
                asking.reset(new PeerProcess({"/usr/bin/python3", peers + "/refusal_flood.py",
                                              std::to_string(d.port()), "300", "2", "20",
                                              "/services/system/status.xml", "none"}));
                ASSERT_EQ("ready", asking->readLine(180000)) << asking->errorOutput();
            }
            ASSERT_TRUE(waitUntil([&] { return DaemonFixture::openDescriptors(pid) >= open; }, 120000))
                << DaemonFixture::openDescriptors(pid);
            OperatorTries tries;
            for (int round = 0; round < 3; ++round)
                operatorsAsk(d.port(), tries);
            EXPECT_EQ("", tries.failures.substr(0, 200)) << d.stderrText().substr(0, 3000);
            ASSERT_FALSE(tries.times.empty());
            std::sort(tries.times.begin(), tries.times.end());
            median[at] = tries.times[tries.times.size() / 2];
            std::printf("%s at an open limit of %d: %d answers, median %.3f s, slowest %.3f s, descriptors "
                        "of the daemon %d\n",
                        shape.name, open, tries.tried, median[at], tries.times.back(),
                        DaemonFixture::openDescriptors(pid));
            EXPECT_NE(std::string::npos,
                      d.stderrText().find("OPEN CONNECTIONS LIMIT REACHED (" + std::to_string(open) + ")"))
                << d.stderrText();
            if (asking)
                asking->stop();
            flood.stop();
            EXPECT_EQ(0, d.stop(pid)) << d.stderrText();
        }
        // A few milliseconds at 597: the ratio and a quarter second allow
        // for the machine's noise (on fresh 2-core boxes, 28 ms at 597 and
        // 92 ms at 4,096 in one run, 17 ms and 100 ms in another), not for
        // a cost that grows with the connections (8 to 150 times, seconds
        // at 4,096).
        EXPECT_LT(median[1], 4.0 * median[0] + 0.25)
            << median[0] << " s at 597, " << median[1] << " s at 4096";
    }
}

namespace {

// The connections waiting in the listening socket on port for their accept
// (its receive queue in /proc/net/tcp); -1 when it is not found.
int acceptQueue(int port) {
    const ProgramResult r = runProgram({"/bin/cat", "/proc/net/tcp"});
    std::istringstream in(r.output);
    char wanted[8];
    std::snprintf(wanted, sizeof wanted, ":%04X", port);
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues;
        fields >> slot >> local >> remote >> state >> queues;
        if (state == "0A" && local.size() > 5 && local.substr(local.size() - 5) == wanted)
            return static_cast<int>(std::strtoul(queues.c_str() + queues.find(':') + 1, nullptr, 16));
    }
    return -1;
}

} // namespace

// Past the open limit, a client that has taken its Digest challenge and
// sends its login at once is kept, even while its login head still waits
// unread in its socket as a new connection needs room: it is no client
// asking again without a login. The daemon is held (SIGSTOP) while the new
// connection comes, 140 silent connections send a byte and the login head
// comes behind them, so that the loop's next wait hands it the new
// connection and 127 of those bytes, and the login head is still unread as
// it makes room; silent connections older than all of them are there to
// give way.
TEST(DaemonHttpConnections, PastTheOpenLimitALoginSentAtOnceAfterItsChallengeIsKept) {
    const int kOpen = 256;
    DaemonFixture d;
    writeSecurityFiles(d.root(), "T");
    d.limitOpenConnections(kOpen);
    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    const auto from = [](int i) { return "127.0.9." + std::to_string(1 + i / 50); };
    std::vector<int> sockets;
    // Past the limit with silent connections, 50 an address (within an
    // address's share of 64).
    for (int i = 0; i < kOpen + 44; ++i) {
        const int fd = daemonConnect(d.port(), from(i).c_str());
        ASSERT_GE(fd, 0);
        sockets.push_back(fd);
    }
    ASSERT_TRUE(waitUntil([&] { return acceptQueue(d.port()) == 0; }, kCeilingMs)) << acceptQueue(d.port());
    ASSERT_TRUE(waitUntil(
        [&] { return d.stderrText().find("OPEN CONNECTIONS LIMIT REACHED (256)") != std::string::npos; },
        kCeilingMs))
        << d.stderrText();
    // The operator's challenge.
    const std::string target = "/services/user/devices.xml";
    const int login = daemonConnect(d.port(), "127.0.0.4");
    ASSERT_GE(login, 0);
    ASSERT_TRUE(daemonSendAll(login, "GET " + target + " HTTP/1.1\r\nHost: x\r\n\r\n"));
    const std::string challenge = readOneAnswer(login, kCeilingMs);
    ASSERT_EQ(0u, challenge.find("HTTP/1.1 401")) << challenge;
    // 140 more silent connections from other addresses, each taking the
    // place of one of the first.
    std::vector<int> speaking;
    for (int i = 0; i < 140; ++i) {
        const int fd = daemonConnect(d.port(), ("127.0.10." + std::to_string(1 + i / 50)).c_str());
        ASSERT_GE(fd, 0);
        speaking.push_back(fd);
    }
    ASSERT_TRUE(waitUntil([&] { return acceptQueue(d.port()) == 0; }, kCeilingMs)) << acceptQueue(d.port());
    // The worker that answered the challenge looks for its next head for
    // 50 ms, and a connection accepted in the last 100 ms is one whose head
    // may be on its way: both are over before the daemon is held.
    const uint64_t settled = XCClock::monotonicMs() + 500;
    ASSERT_TRUE(waitUntil([&] { return XCClock::monotonicMs() >= settled; }, kCeilingMs));
    ASSERT_EQ(0, ::kill(pid, SIGSTOP));
    struct Resumed {
        pid_t pid;
        ~Resumed() { ::kill(pid, SIGCONT); }
    } resumed{pid};
    const int newcomer = daemonConnect(d.port(), "127.0.0.8");
    ASSERT_GE(newcomer, 0);
    for (int fd : speaking)
        ASSERT_TRUE(daemonSendAll(fd, "G"));
    ASSERT_TRUE(daemonSendAll(login, "GET " + target + " HTTP/1.1\r\nHost: x\r\n" +
                                         digestAuthorization("ana", "pw", target,
                                                             challengeParameter(challenge, "nonce"),
                                                             challengeParameter(challenge, "opaque"), 1) +
                                         "\r\n"));
    ASSERT_EQ(0, ::kill(pid, SIGCONT));
    const std::string answer = readOneAnswer(login, kCeilingMs);
    EXPECT_EQ(0u, answer.find("HTTP/1.1 200")) << answer;
    for (int fd : sockets)
        ::close(fd);
    for (int fd : speaking)
        ::close(fd);
    ::close(newcomer);
    ::close(login);
    EXPECT_EQ(0, d.stop(pid)) << d.stderrText();
}
