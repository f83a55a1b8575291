#include "platform/XCClock.h"
#include "platform/XCHostPath.h"
#include "platform/XCProcess.h"
#include "support/SameText.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const char* const kPython = "/usr/bin/python3";

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

class ProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(dir_.empty());
        XCHostPath::setRoot("/");
    }
    void TearDown() override { XCHostPath::resetRoot(); }
    void writeScript(const std::string& path, const std::string& text) {
        std::ofstream(path) << text;
        ASSERT_EQ(::chmod(path.c_str(), 0755), 0);
    }
    ScratchFolder folder_;
    const std::string& dir_ = folder_.path();
};

TEST_F(ProcessTest, ExitStatusOfTheProgramIsReturned) {
    const struct {
        const char* script;
        int status;
    } cases[] = {{"exit 0", 0}, {"exit 3", 3}, {"exit 255", 255}};
    for (const auto& c : cases) {
        const XCProcess::Result r = XCProcess::run({"/bin/sh", "-c", c.script});
        EXPECT_TRUE(r.started) << c.script;
        EXPECT_TRUE(r.exited) << c.script;
        EXPECT_FALSE(r.timedOut) << c.script;
        EXPECT_EQ(r.exitCode, c.status) << c.script;
    }
}

TEST_F(ProcessTest, ProgramEndedBySignalIsNotAnExit) {
    const XCProcess::Result r = XCProcess::run({"/bin/sh", "-c", "kill -9 $$"});
    EXPECT_TRUE(r.started);
    EXPECT_FALSE(r.exited);
    EXPECT_EQ(r.signal, 9);
    EXPECT_TRUE(WIFSIGNALED(r.rawStatus));
}

// Every argument reaches the program byte for byte; nothing in it is
// interpreted by a shell.
TEST_F(ProcessTest, ArgumentsArePassedUnchanged) {
    const std::string marker = dir_ + "/ran";
    const std::vector<std::string> args = {
        "two  blanks and a tab\t",
        "quotes ' and \" and \\",
        "$(touch " + marker + ")",
        "`touch " + marker + "`",
        "; touch " + marker,
        "| touch " + marker + " &",
        "*",
        "",
        "line\nbreak",
        "caf\xc3\xa9",
    };
    const std::string out = dir_ + "/out";
    for (const std::string& arg : args) {
        ::unlink(out.c_str());
        const XCProcess::Result r = XCProcess::run(
            {kPython, "-c",
             "import sys\nopen(sys.argv[2], 'wb').write(sys.argv[1].encode('utf-8', 'surrogateescape'))", arg,
             out});
        ASSERT_TRUE(r.exited) << arg;
        EXPECT_EQ(r.exitCode, 0) << arg;
        EXPECT_SAME_TEXT(readFile(out), arg);
        EXPECT_FALSE(exists(marker)) << "ran something from: " << arg;
    }
}

TEST_F(ProcessTest, ArgumentWithNulIsNotRun) {
    const std::string marker = dir_ + "/ran";
    std::string arg("a\0b", 3);
    XCProcess p;
    EXPECT_FALSE(p.start({"/usr/bin/touch", marker, arg}));
    EXPECT_EQ(p.pid(), -1);
    EXPECT_FALSE(exists(marker));
}

// The child sees /dev/null on 0, 1 and 2, and none of this process's other
// descriptors, even when this process runs with its standard input closed.
TEST_F(ProcessTest, ChildGetsNullStandardStreamsAndNoOtherDescriptors) {
    const std::string leak = dir_ + "/leak";
    const int leakFd = ::open(leak.c_str(), O_WRONLY | O_CREAT, 0600); // no O_CLOEXEC on purpose
    ASSERT_GE(leakFd, 3);
    const std::string out = dir_ + "/fds";
    const std::string script = "import os, sys\n"
                               "null = os.stat('/dev/null').st_rdev\n"
                               "res = []\n"
                               "for fd in (0, 1, 2):\n"
                               "    try:\n"
                               "        res.append('null' if os.fstat(fd).st_rdev == null else 'other')\n"
                               "    except OSError:\n"
                               "        res.append('closed')\n"
                               "try:\n"
                               "    os.fstat(int(sys.argv[2])); res.append('leaked')\n"
                               "except OSError:\n"
                               "    res.append('private')\n"
                               "open(sys.argv[1], 'w').write(' '.join(res))\n";

    for (bool stdinClosed : {false, true}) {
        int savedStdin = -1;
        if (stdinClosed) {
            savedStdin = ::dup(0);
            ASSERT_GE(savedStdin, 0);
            ::close(0);
        }
        const XCProcess::Result r = XCProcess::run({kPython, "-c", script, out, std::to_string(leakFd)});
        if (stdinClosed) {
            ASSERT_EQ(::dup2(savedStdin, 0), 0);
            ::close(savedStdin);
        }
        EXPECT_EQ(r.exitCode, 0) << "stdin closed: " << stdinClosed;
        EXPECT_EQ(readFile(out), "null null null private") << "stdin closed: " << stdinClosed;
    }
    ::close(leakFd);
}

TEST_F(ProcessTest, ProgramThatCannotBeRunCountsAsFailed) {
    writeScript(dir_ + "/not-executable", "#!/bin/sh\nexit 0\n");
    ::chmod((dir_ + "/not-executable").c_str(), 0644);
    const std::vector<std::vector<std::string>> cases = {
        {dir_ + "/missing"},
        {dir_ + "/not-executable"},
        {dir_},
    };
    for (const auto& argv : cases) {
        const XCProcess::Result r = XCProcess::run(argv);
        EXPECT_FALSE(r.started) << argv[0];
        EXPECT_FALSE(r.exited) << argv[0];
        EXPECT_EQ(r.exitCode, XCProcess::NOT_RUN_STATUS) << argv[0];
    }
    XCProcess empty;
    EXPECT_FALSE(empty.start({}));
    EXPECT_EQ(empty.wait().exitCode, XCProcess::NOT_RUN_STATUS);
}

// An exit status of 1 from the program itself is told apart from a program
// that was not run.
TEST_F(ProcessTest, ProgramExitingWithOneWasStarted) {
    const XCProcess::Result r = XCProcess::run({"/bin/sh", "-c", "exit 1"});
    EXPECT_TRUE(r.started);
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.exitCode, 1);
}

TEST_F(ProcessTest, UnderARootOnlyProgramsPresentThereRun) {
    const std::string root = dir_ + "/root";
    const std::string marker = dir_ + "/ran";
    ASSERT_EQ(::mkdir(root.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((root + "/sbin").c_str(), 0755), 0);
    writeScript(root + "/sbin/stub", "#!/bin/sh\necho \"$*\" > " + marker + "\nexit 5\n");
    XCHostPath::setRoot(root);

    // Present under the root: runs the stub with its arguments.
    XCProcess::Result r = XCProcess::run({"/sbin/stub", "-uw"});
    EXPECT_TRUE(r.started);
    EXPECT_EQ(r.exitCode, 5);
    EXPECT_EQ(readFile(marker), "-uw\n");
    ::unlink(marker.c_str());

    // Present on the host but not under the root, or not a path under it.
    const std::vector<std::vector<std::string>> refused = {
        {"/usr/bin/touch", marker},
        {"/bin/sh", "-c", "touch " + marker},
        {"touch", marker},
        {"../../usr/bin/touch", marker},
        {"/../../../../../../../../usr/bin/touch", marker},
    };
    for (const auto& argv : refused) {
        XCProcess p;
        EXPECT_FALSE(p.start(argv)) << argv[0];
        r = p.wait();
        EXPECT_FALSE(r.started) << argv[0];
        EXPECT_EQ(r.exitCode, XCProcess::NOT_RUN_STATUS) << argv[0];
    }
    EXPECT_FALSE(exists(marker));
}

TEST_F(ProcessTest, BoundedWaitKillsAndReapsAHangingProgram) {
    XCProcess p;
    ASSERT_TRUE(p.start({"/bin/sleep", "30"}));
    const uint64_t t0 = XCClock::monotonicMs();
    const XCProcess::Result r = p.wait(200);
    const uint64_t took = XCClock::monotonicMs() - t0;
    EXPECT_TRUE(r.timedOut);
    EXPECT_FALSE(r.exited);
    EXPECT_EQ(r.signal, 9);
    // Not before its bound; that it did not wait for the program's own end
    // (30 s) shows in the kill above.
    EXPECT_GE(took, 190u);
    // Reaped: the pid is no child of ours any more.
    int status = 0;
    EXPECT_EQ(::waitpid(p.pid(), &status, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
    // A second wait gives the same result without waiting again.
    EXPECT_TRUE(p.wait(0).timedOut);
}

TEST_F(ProcessTest, BoundedWaitReturnsAsSoonAsTheProgramEnds) {
    // A bound of ten minutes: a wait that sat it out would end the test only
    // after half of it, however slow the machine.
    const uint64_t t0 = XCClock::monotonicMs();
    const XCProcess::Result r = XCProcess::run({"/bin/sh", "-c", "exit 4"}, 600000);
    EXPECT_LT(XCClock::monotonicMs() - t0, 300000u);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 4);
}

TEST_F(ProcessTest, StartWithoutWaitingThenWaitLater) {
    const std::string marker = dir_ + "/later";
    {
        // Start returns at once: a delay of ten minutes would hold a start
        // that waited for it for half of it. The waiting child is killed
        // and reaped by the bounded wait.
        XCProcess waiting;
        const uint64_t t0 = XCClock::monotonicMs();
        ASSERT_TRUE(waiting.start({"/usr/bin/touch", marker}, 600000));
        EXPECT_GT(waiting.pid(), 0);
        EXPECT_LT(XCClock::monotonicMs() - t0, 300000u) << "start must not wait for the delay";
        EXPECT_TRUE(waiting.wait(0).timedOut);
        EXPECT_FALSE(exists(marker)) << "the delay comes before the program runs";
    }
    XCProcess p;
    const uint64_t t0 = XCClock::monotonicMs();
    ASSERT_TRUE(p.start({"/usr/bin/touch", marker}, 2000));
    EXPECT_GT(p.pid(), 0);
    const XCProcess::Result r = p.wait(30000);
    EXPECT_GE(XCClock::monotonicMs() - t0, 1990u);
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(exists(marker));
    EXPECT_TRUE(p.start({"/bin/sh", "-c", "exit 6"})) << "a waited runner can be reused";
    EXPECT_FALSE(p.start({"/bin/true"})) << "one child at a time";
    EXPECT_EQ(p.wait().exitCode, 6);
}

} // namespace
