// The ZModem transfers of XCZModemTransfer over a serial generic line, with
// lrzsz's rz and sz on the other end of a socat pty pair.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "LinePeers.h"
#include "drivers/framework/XCDriverConnectionGRS.h"
#include "drivers/framework/XCZModemTransfer.h"
#include "drivers/lines/XCConnectionRS.h"
#include "foundation/sys/ThreadSupport.h"
#include "support/RunProgram.h"
#include "support/ScratchFolder.h"
#include "support/WaitUntil.h"

namespace {
// A serial generic line on port 2 (the pty's line end) with a short line
// time-out. lrzsz answers at once, but on a busy machine a peer can wait
// seconds for a core, so an answer gets the tests' generous ceiling: only a
// lost answer waits it out (sz's trailing "OO" is sometimes lost as it
// closes its terminal).
struct ZModemLine {
    XCDriverConnectionGRS line;
    XCZModemTransfer transfer{&line};
    ZModemLine() {
        static_cast<XCConnectionRS*>(line.getConnection())->setPort(2);
        line.setTimeOut(100);
        transfer.setAnswerTimeout(ceilingMs(10000));
        transfer.setReceiveStartTime(5000);
    }
};

struct Content {
    const char* name;
    std::string bytes;
};

std::vector<Content> zmodemContents() {
    std::string big;
    uint32_t x = 12345;
    for (int i = 0; i < 2600; ++i) {
        x = x * 1103515245u + 12345u;
        big.push_back(static_cast<char>(x >> 16));
    }
    std::string flow;
    const char pattern[] = {0x11, 0x13, 0x18,       0x18,       0x11,      0x0D,
                            0x13, 0x10, char(0x91), char(0x93), char(0x8D)};
    for (int i = 0; i < 1100; ++i)
        flow.push_back(pattern[i % sizeof(pattern)]);
    return {
        {"empty.bin", ""}, {"small.txt", "Set-up of the analyser\r\n"}, {"big.bin", big}, {"flow.bin", flow}};
}

bool filesIdentical(const std::string& a, const std::string& b) {
    ProgramResult r = runProgram({"/usr/bin/cmp", a, b}, "", 10000);
    return r.started && !r.timedOut && r.exitCode == 0;
}

std::string errorText(const ScratchFolder& folder) {
    return folder.read("peer.err");
}
} // namespace

TEST(ZModemTransfer, AFileSentByTheServerArrivesThroughRz) {
    for (const Content& c : zmodemContents()) {
        SCOPED_TRACE(c.name);
        ScratchFolder work;
        work.write(c.name, c.bytes);
        work.makeDirs("in");
        PtyPair pty;
        ASSERT_TRUE(pty.ready());
        PtyProgram rz(pty.slaveEnd(), work.at("in"), {"/usr/bin/rz", "-b", "-y", "-q"}, work.at("peer.err"));
        ZModemLine z;
        ASSERT_EQ(1, z.line.open());
        FILE* f = std::fopen(work.at(c.name).c_str(), "rb");
        ASSERT_NE(nullptr, f);
        int outcome = z.transfer.sendFile(f, c.name);
        std::fclose(f);
        EXPECT_EQ(XCZModemTransfer::DONE, outcome);
        EXPECT_EQ(0, rz.waitExit(20000)) << errorText(work);
        EXPECT_TRUE(filesIdentical(work.at(c.name), work.at(std::string("in/") + c.name)));
    }
}

TEST(ZModemTransfer, AFileSentWithSzIsReceived) {
    // sz streams by default; with a window it asks for acknowledgements.
    const std::vector<std::string> modes[] = {{}, {"-w", "1024"}};
    for (const std::vector<std::string>& extra : modes) {
        for (const Content& c : zmodemContents()) {
            // The acknowledged subpackets need a file of several.
            if (!extra.empty() && c.bytes.size() < 2048)
                continue;
            SCOPED_TRACE(std::string(c.name) + (extra.empty() ? "" : " with a window"));
            ScratchFolder work;
            work.write(c.name, c.bytes);
            PtyPair pty;
            ASSERT_TRUE(pty.ready());
            ZModemLine z;
            ASSERT_EQ(1, z.line.open());
            std::vector<std::string> argv = {"/usr/bin/sz", "-b", "-vvv"};
            argv.insert(argv.end(), extra.begin(), extra.end());
            argv.push_back(work.at(c.name));
            PtyProgram sz(pty.slaveEnd(), work.path(), argv, work.at("peer.err"));
            // sz announces itself first (its verbose trace names the header
            // it sent); an invitation that crosses the receiver's has a test
            // of its own below.
            ASSERT_TRUE(
                waitUntil([&] { return errorText(work).find("ZRQINIT") != std::string::npos; }, 20000))
                << errorText(work);
            FILE* out = std::fopen(work.at("received.bin").c_str(), "w+b");
            ASSERT_NE(nullptr, out);
            long length = -2;
            int outcome = z.transfer.receiveFile(out, length);
            std::fclose(out);
            EXPECT_EQ(XCZModemTransfer::DONE, outcome);
            EXPECT_EQ(static_cast<long>(c.bytes.size()), length);
            EXPECT_EQ(0, sz.waitExit(20000)) << errorText(work);
            EXPECT_TRUE(filesIdentical(work.at(c.name), work.at("received.bin")));
        }
    }
}

// sz's invitation (ZRQINIT) crosses the receiver's ZRINIT on the line, as
// when both start at the same moment: the relay holds sz's first bytes until
// the ZRINIT has passed to sz, which then sends its file header at once.
// The receiver takes that header: sz sends it once, where a second ZRINIT
// would have it sent again, after a pause of sz's own.
TEST(ZModemTransfer, ASzInvitationThatCrossesTheReceiversIsAnsweredByItsFileHeader) {
    const Content c = zmodemContents()[2];
    ScratchFolder work;
    work.write(c.name, c.bytes);
    PtyPair pty;
    ASSERT_TRUE(pty.ready());
    ZModemLine z;
    ASSERT_EQ(1, z.line.open());
    PtyProgram sz(pty.slaveEnd(), work.path(),
                  {"--hold-first-output", "/usr/bin/sz", "-b", "-vvv", work.at(c.name)}, work.at("peer.err"));
    ASSERT_TRUE(waitUntil([&] { return errorText(work).find("ZRQINIT") != std::string::npos; }, 20000))
        << errorText(work);
    FILE* out = std::fopen(work.at("received.bin").c_str(), "w+b");
    ASSERT_NE(nullptr, out);
    long length = -2;
    const int outcome = z.transfer.receiveFile(out, length);
    std::fclose(out);
    EXPECT_EQ(XCZModemTransfer::DONE, outcome);
    EXPECT_EQ(static_cast<long>(c.bytes.size()), length);
    EXPECT_EQ(0, sz.waitExit(20000)) << errorText(work);
    EXPECT_TRUE(filesIdentical(work.at(c.name), work.at("received.bin")));
    const std::string trace = errorText(work);
    const size_t header = trace.find("zsbhdr: ZFILE");
    ASSERT_NE(std::string::npos, header) << trace;
    EXPECT_EQ(std::string::npos, trace.find("zsbhdr: ZFILE", header + 1)) << "a second file header\n"
                                                                          << trace;
}

namespace {
// The far end of the pty opened raw, for a peer scripted by the test.
class RawPtyEnd {
public:
    explicit RawPtyEnd(const std::string& path) : m_fd(open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK)) {
        termios tio;
        if (m_fd >= 0 && tcgetattr(m_fd, &tio) == 0) {
            cfmakeraw(&tio);
            tcsetattr(m_fd, TCSANOW, &tio);
        }
    }
    ~RawPtyEnd() {
        if (m_fd >= 0)
            close(m_fd);
    }
    bool isOpen() const { return m_fd >= 0; }
    // Reads until the bytes seen so far contain the marker, at most
    // timeoutMs; everything read is kept.
    bool waitFor(const std::string& marker, int timeoutMs) {
        return waitUntil(
            [&] {
                char chunk[512];
                ssize_t got;
                while ((got = read(m_fd, chunk, sizeof(chunk))) > 0)
                    m_seen.append(chunk, static_cast<size_t>(got));
                return m_seen.find(marker) != std::string::npos;
            },
            timeoutMs);
    }
    // Drops what was read so far: waitFor then looks only at what follows.
    void forget() { m_seen.clear(); }
    void send(const std::string& bytes) {
        ASSERT_EQ(static_cast<ssize_t>(bytes.size()), write(m_fd, bytes.data(), bytes.size()));
    }

private:
    int m_fd;
    std::string m_seen;
};

const std::string kZmCancel = std::string(8, '\x18') + std::string(10, '\x08');
} // namespace

TEST(ZModemTransfer, APeerThatCancelsOrFallsSilentEndsTheTransfer) {
    ScratchFolder work;
    work.write("file.bin", std::string(3000, 'x'));
    struct Case {
        const char* what;
        bool sending;
        bool peerCancels;
        int outcome;
        int minMs;
    } cases[] = {
        // A cancel ends the transfer at once (its outcome tells it from the
        // silence); silence after the tries of 300 + 100 ms each (three for a
        // start, one for a receiving start), never before their answer
        // time-outs.
        {"sender, peer cancels", true, true, XCZModemTransfer::CANCELLED, 0},
        {"receiver, peer cancels", false, true, XCZModemTransfer::CANCELLED, 0},
        {"sender, peer silent", true, false, XCZModemTransfer::FAILED, 3 * 300},
        {"receiver, peer silent", false, false, XCZModemTransfer::FAILED, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PtyPair pty;
        ASSERT_TRUE(pty.ready());
        RawPtyEnd peer(pty.slaveEnd());
        ASSERT_TRUE(peer.isOpen());
        ZModemLine z;
        z.transfer.setAnswerTimeout(300);
        z.transfer.setReceiveStartTime(300);
        ASSERT_EQ(1, z.line.open());
        std::thread script;
        if (c.peerCancels)
            script = std::thread([&] {
                // The transfer start ("rz" and ZRQINIT) or the receiver's ZRINIT.
                if (peer.waitFor(c.sending ? "rz\r**\x18"
                                             "B00"
                                           : "**\x18"
                                             "B01",
                                 10000))
                    peer.send(kZmCancel);
            });
        uint32_t begin = getTickCountMs();
        int outcome;
        if (c.sending) {
            FILE* f = std::fopen(work.at("file.bin").c_str(), "rb");
            ASSERT_NE(nullptr, f);
            outcome = z.transfer.sendFile(f, "file.bin");
            std::fclose(f);
        } else {
            FILE* out = std::fopen(work.at("out.bin").c_str(), "w+b");
            ASSERT_NE(nullptr, out);
            long length = 0;
            outcome = z.transfer.receiveFile(out, length);
            std::fclose(out);
        }
        int elapsed = static_cast<int>(tickDiffMs(getTickCountMs(), begin));
        if (script.joinable())
            script.join();
        EXPECT_EQ(c.outcome, outcome);
        EXPECT_GE(elapsed, c.minMs);
        EXPECT_LE(elapsed, c.minMs + ceilingMs(20000)) << "the transfer hung";
        // A transfer that gave up tells the silent peer so.
        if (!c.peerCancels) {
            EXPECT_TRUE(peer.waitFor(kZmCancel, 2000));
        }
    }
}

// A sender that answers the receiver's ZRINIT with an invitation (ZRQINIT)
// and no file header never had that ZRINIT: the receiver, having listened
// for a header first, sends ZRINIT again once the sender invites again, or
// once the answer time has passed in silence.
TEST(ZModemTransfer, AnInvitationWithoutAFileHeaderGetsTheReceiversZrinitAgain) {
    const std::string zrqinit = "**\x18"
                                "B00000000000000\r\x8a\x11";
    const std::string zrinit = "**\x18"
                               "B01";
    const struct {
        const char* what;
        int invitations;
        int minMs;
    } cases[] = {
        {"the sender invites again", 2, 0},
        {"the sender falls silent", 1, 300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PtyPair pty;
        ASSERT_TRUE(pty.ready());
        RawPtyEnd peer(pty.slaveEnd());
        ASSERT_TRUE(peer.isOpen());
        ZModemLine z;
        z.transfer.setAnswerTimeout(300);
        z.transfer.setReceiveStartTime(ceilingMs(10000));
        ASSERT_EQ(1, z.line.open());
        ScratchFolder work;
        FILE* out = std::fopen(work.at("out.bin").c_str(), "w+b");
        ASSERT_NE(nullptr, out);
        bool invitedAgain = false;
        int elapsed = -1;
        std::thread script([&] {
            if (!peer.waitFor(zrinit, ceilingMs(20000)))
                return;
            peer.forget();
            const uint32_t begin = getTickCountMs();
            for (int i = 0; i < c.invitations; ++i)
                peer.send(zrqinit);
            invitedAgain = peer.waitFor(zrinit, ceilingMs(20000));
            elapsed = static_cast<int>(tickDiffMs(getTickCountMs(), begin));
            peer.send(kZmCancel);
        });
        long length = 0;
        const int outcome = z.transfer.receiveFile(out, length);
        script.join();
        std::fclose(out);
        EXPECT_TRUE(invitedAgain);
        EXPECT_EQ(XCZModemTransfer::CANCELLED, outcome);
        EXPECT_GE(elapsed, c.minMs);
    }
}
