#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <string>

#include <unistd.h>

#include "platform/XCHostPath.h"
#include "platform/XCHostSignal.h"
#include "support/PeerProcess.h"
#include "support/ScratchFolder.h"

// The signal to the display process goes only to a live process that runs
// the named program; the test plays that process (tests/peers).

namespace {

class HostSignalTest : public ::testing::Test {
protected:
    void SetUp() override {
        XCHostPath::setRoot(root.path());
        root.makeDirs("var/run");
        display.reset(new PeerProcess({"/usr/bin/python3", TELVARO_PEERS_DIR "/display_process.py"}));
        ASSERT_EQ(0u, display->readLine(30000).rfind("READY", 0)) << display->errorOutput();
    }
    void TearDown() override {
        display.reset();
        XCHostPath::resetRoot();
    }
    XCHostSignal::Outcome send(const std::string& program = "display_process.py") {
        return XCHostSignal::signalFromPidFile("/var/run/uid.pid", program, SIGUSR1);
    }
    // The next report of the stand-in after a marker signal: "USR1" when the
    // stand-in got SIGUSR1 before it, "USR2" when it got nothing.
    std::string nextReport() {
        ::kill(display->pid(), SIGUSR2);
        return display->readLine(30000);
    }

    ScratchFolder root;
    std::unique_ptr<PeerProcess> display;
};

TEST_F(HostSignalTest, OnlyTheLiveDisplayProcessGetsTheSignal) {
    root.write("var/run/uid.pid", std::to_string(display->pid()) + "\n");
    EXPECT_EQ(XCHostSignal::Signalled, send());
    EXPECT_EQ("USR1", nextReport());
    EXPECT_EQ("USR2", display->readLine(30000));

    // The same process under another program's name is foreign.
    EXPECT_EQ(XCHostSignal::OtherProgram, send("uid"));
    EXPECT_EQ("USR2", nextReport());
}

TEST_F(HostSignalTest, StaleUnreadableAndBadPidFilesSendNothing) {
    // A process that has ended.
    std::unique_ptr<PeerProcess> gone(
        new PeerProcess({"/usr/bin/python3", TELVARO_PEERS_DIR "/display_process.py"}));
    ASSERT_EQ(0u, gone->readLine(30000).rfind("READY", 0));
    const pid_t stale = gone->pid();
    gone.reset();
    root.write("var/run/uid.pid", std::to_string(stale) + "\n");
    EXPECT_EQ(XCHostSignal::NotRunning, send());

    const struct {
        const char* content;
        XCHostSignal::Outcome outcome;
    } cases[] = {{"0\n", XCHostSignal::NotAProcessId},
                 {"-5\n", XCHostSignal::NotAProcessId},
                 {"12abc\n", XCHostSignal::NotAProcessId},
                 {"\n123\n", XCHostSignal::NotAProcessId},
                 {"", XCHostSignal::NotAProcessId}};
    for (const auto& c : cases) {
        root.write("var/run/uid.pid", c.content);
        EXPECT_EQ(c.outcome, send()) << c.content;
    }
    // Our own process id is never signalled.
    root.write("var/run/uid.pid", std::to_string(::getpid()));
    EXPECT_EQ(XCHostSignal::NotAProcessId, send("display_process.py"));

    // A link planted at the pid file, a folder or no file at all.
    root.write("real.pid", std::to_string(display->pid()) + "\n");
    ::unlink(root.at("var/run/uid.pid").c_str());
    ASSERT_EQ(0, ::symlink(root.at("real.pid").c_str(), root.at("var/run/uid.pid").c_str()));
    EXPECT_EQ(XCHostSignal::NoPidFile, send());
    ::unlink(root.at("var/run/uid.pid").c_str());
    EXPECT_EQ(XCHostSignal::NoPidFile, send());
    root.makeDirs("var/run/uid.pid");
    EXPECT_EQ(XCHostSignal::NoPidFile, send());
    EXPECT_EQ("USR2", nextReport());
}

TEST(HostSignalParse, ProcessIdsOnTheFirstLine) {
    const struct {
        const char* text;
        pid_t pid;
    } cases[] = {{"42", 42},  {" 42 \r\nrest", 42}, {"42\n43", 42},      {"", -1},
                 {"4 2", -1}, {"+42", -1},          {"99999999999", -1}, {"2147483648", -1}};
    for (const auto& c : cases)
        EXPECT_EQ(c.pid, XCHostSignal::parseProcessId(c.text)) << c.text;
}

} // namespace
