// The daemon stopped by SIGTERM while every family of its threads is busy:
// HTTP clients on kept-alive connections with answers still being sent, a
// line polling the pymodbus slave, the event check workers over the polled
// variable, a calculated-variables group, a discriminator and the system
// variables. The daemon must end in order, with exit code 0, and report
// that no thread but the main one was left.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/DaemonFixture.h"
#include "engine/DaemonHttpSupport.h"
#include "support/PeerProcess.h"
#include "support/RunProgram.h"
#include "support/ThreadCount.h"
#include "support/WaitUntil.h"

namespace {

const int kCeilingMs = 60000;
const char kThreadsLine[] = "threads still running besides the main one: ";

// The threads the daemon has besides the main one once its own have ended:
// ThreadSanitizer's runtime starts a thread of its own with the process's
// first thread, built into the daemon as into this test.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define DAEMON_STOP_THREAD_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_THREAD__)
#define DAEMON_STOP_THREAD_SANITIZER 1
#endif
#if defined(DAEMON_STOP_THREAD_SANITIZER)
const char kThreadsLeft[] = "1\n";
#else
const char kThreadsLeft[] = "0\n";
#endif

// Reads until the bytes hold the head of an answer and as much body as it
// announces.
bool readOneAnswer(int fd, std::string& out) {
    out.clear();
    char buffer[4096];
    for (;;) {
        const size_t end = out.find("\r\n\r\n");
        if (end != std::string::npos) {
            const size_t at = out.find("Content-Length: ");
            const size_t length = at == std::string::npos ? 0 : std::stoul(out.substr(at + 16));
            if (out.size() >= end + 4 + length)
                return true;
        }
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            return false;
        out.append(buffer, static_cast<size_t>(n));
    }
}

void writeStopApplication(const DaemonFixture& d, int port) {
    d.root().write("mnt/f1/Cfg/default.xcfg",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
                   "<program>Telvaro</program><version>4.29.0</version></information><commSystem>"
                   "<device><id>L1</id><driver>COM_MBTCP</driver><name>Line</name>"
                   "<address>127.0.0.1</address><socket>" +
                       std::to_string(port) +
                       "</socket><socketCfg>30718</socketCfg><childDevices><childDevice><id>D1</id>"
                       "<driver>GMODBUS</driver><name>Meter</name><stNum>1</stNum><variables>"
                       "<variable><id>V</id><type>NUMERIC</type><registers>1</registers>"
                       "<initAddress>20</initAddress></variable>"
                       "</variables></childDevice></childDevices></device>"
                       "</commSystem><deviceGroups/><viewSetups/><unitSetups/><preferences/></main>");
    d.root().write("mnt/f1/Cfg/default.xcal",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?><main><variablesGroup><id>G1</id>"
                   "<name>Plant</name><variables>"
                   "<variable><name>Twice</name><value>[Meter.V]*2</value></variable>"
                   "</variables></variablesGroup></main>");
    d.root().write("mnt/f1/Cfg/DI1.Tariffs.xdct",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?><discriminator><id>DI1</id><name>Tariffs</name>"
                   "<type>SLOTS</type><hourTypes>"
                   "<hour><id>1</id><name>Peak</name><color>FF8000</color></hour>"
                   "<hour><id>2</id><name>Valley</name><color>00FF00</color></hour></hourTypes>"
                   "<dayTypes><day><id>W</id><name>Workday</name><color>0000FF</color>"
                   "<slot><id>1</id><from>00:00</from><to>12:00</to></slot>"
                   "<slot><id>2</id><from>12:00</from><to>24:00</to></slot></day></dayTypes>"
                   "</discriminator>");
    // Two groups: two check workers besides the one of the events without
    // a group.
    d.root().write(
        "mnt/f1/Cfg/default.xeve",
        "<main><eventsGroups>"
        "<eventsGroup><id>A1A1A1A1-0000-0000-0000-000000000001</id><name>Plant</name></eventsGroup>"
        "<eventsGroup><id>B2B2B2B2-0000-0000-0000-000000000002</id><name>Other</name></eventsGroup>"
        "</eventsGroups><events>"
        "<event><id>0F0F0F0F-1111-2222-3333-444455556666</id><name>Over</name>"
        "<condition>[Meter.V]&gt;20</condition><record>T</record>"
        "<eventsGroups><id>A1A1A1A1-0000-0000-0000-000000000001</id></eventsGroups></event>"
        "<event><id>1E1E1E1E-1111-2222-3333-444455556666</id><name>Low</name>"
        "<condition>[Meter.V]&lt;5</condition>"
        "<eventsGroups><id>B2B2B2B2-0000-0000-0000-000000000002</id></eventsGroups></event>"
        "<event><id>2D2D2D2D-1111-2222-3333-444455556666</id><name>Never</name>"
        "<condition>[Meter.V]&gt;1000000</condition></event>"
        "</events></main>");
    d.root().write("mnt/f1/Cfg/default.xtmt", "<main><days/><weeks/><calendars/></main>");
}

std::string deviceState(const DaemonFixture& d, const std::string& id) {
    return runProgram({"/usr/bin/curl", "-s", "--max-time", "10",
                       "http://127.0.0.1:" + std::to_string(d.port()) +
                           "/services/devices/deviceState.xml?id=" + id})
        .output;
}

} // namespace

TEST(DaemonStop, SigtermUnderLoadEndsEveryThreadAndExitsCleanly) {
    DaemonFixture d;
    std::unique_ptr<PeerProcess> slave;
    const int slavePort = daemonStartTcpSlave(slave, {"/usr/bin/python3", modbusSlaveScript(), "--tcp"});
    ASSERT_GT(slavePort, 0);
    writeStopApplication(d, slavePort);
    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();

    // Register 20 holds 0x1000 + 20 = 4116: the line polls, the "Over"
    // event is active and the calculated group follows the meter.
    std::string meter, group, events;
    EXPECT_TRUE(waitUntil(
        [&] {
            meter = deviceState(d, "D1");
            return meter.find("4116") != std::string::npos;
        },
        kCeilingMs))
        << meter << d.stderrText();
    EXPECT_TRUE(waitUntil(
        [&] {
            group = deviceState(d, "G1");
            return group.find("8232") != std::string::npos;
        },
        kCeilingMs))
        << group;

    // Kept-alive connections with an answered request each, and
    // connections whose pipelined requests are answered into a client that
    // reads nothing, so that their workers are inside an answer at the
    // stop.
    std::vector<int> clients;
    for (int i = 0; i < 6; ++i) {
        const int fd = daemonConnect(d.port());
        ASSERT_GE(fd, 0);
        clients.push_back(fd);
        ASSERT_TRUE(daemonSendAll(fd, "GET /html5/index.html HTTP/1.1\r\nHost: x\r\n\r\n"));
        std::string answer;
        ASSERT_TRUE(readOneAnswer(fd, answer));
        EXPECT_EQ(answer.rfind("HTTP/1.1 200 ", 0), 0u) << answer;
    }
    std::string pipelined;
    for (int i = 0; i < 400; ++i)
        pipelined += "GET /html5/index.html HTTP/1.1\r\nHost: x\r\n\r\n";
    for (int i = 0; i < 4; ++i) {
        const int fd = daemonConnect(d.port());
        ASSERT_GE(fd, 0);
        clients.push_back(fd);
        ASSERT_TRUE(daemonSendAll(fd, pipelined));
    }
    // A client that keeps asking on new connections while the stop comes,
    // a device's state (answered after the line's poll thread) and a file.
    std::atomic<bool> stopAsking{false};
    std::atomic<int> asked{0};
    std::thread asking([&] {
        const int port = d.port();
        while (!stopAsking.load()) {
            const int fd = daemonConnect(port);
            if (fd < 0)
                break; // the daemon no longer listens
            std::string answer;
            if (daemonSendAll(fd, "GET /services/devices/deviceState.xml?id=D1 HTTP/1.1\r\nHost: x\r\n\r\n"
                                  "GET /html5/index.html HTTP/1.1\r\nHost: x\r\n\r\n") &&
                readOneAnswer(fd, answer))
                ++asked;
            ::close(fd);
        }
    });
    EXPECT_TRUE(waitUntil([&] { return asked.load() > 0; }, kCeilingMs));

    const int status = d.stop(pid, 120000);
    stopAsking = true;
    asking.join();
    for (int fd : clients)
        ::close(fd);
    ASSERT_NE(status, -1) << "the daemon did not end after SIGTERM\n" << d.stderrText();
    EXPECT_TRUE(WIFEXITED(status)) << status << "\n" << d.stderrText();
    EXPECT_EQ(WEXITSTATUS(status), 0) << d.stderrText();
    const std::string text = d.stderrText();
    const size_t at = text.find(kThreadsLine);
    ASSERT_NE(at, std::string::npos) << text;
    // Under qemu's user-mode emulation the daemon's own list of threads also
    // holds the emulator's thread and, for a moment, the host threads of
    // guest threads it has joined: the count there is not the daemon's.
    if (!underEmulation()) {
        EXPECT_EQ(text.substr(at + sizeof kThreadsLine - 1, 2), kThreadsLeft) << text;
    }
}
