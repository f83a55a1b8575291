#include "foundation/sys/Diagnostics.h"
#include "foundation/sys/HostProcess.h"
#include "foundation/sys/ProgramDirectories.h"

#include "foundation/time/XCDateTime.h"
#include "platform/XCClock.h"
#include "platform/XCHostPath.h"
#include "support/SameText.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string narrow(const XCWString& s) {
    std::string out;
    for (int32_t i = 0; i < s.length(); ++i)
        out.push_back(static_cast<char>(s.data()[i]));
    return out;
}

class HostServices : public ::testing::Test {
protected:
    void TearDown() override {
        XCHostPath::resetRoot();
        XCClock::setWallSource(nullptr);
    }
    ScratchFolder dir;
};

TEST_F(HostServices, ProgramDirectoriesFollowWhatExists) {
    // Without a root: the test program's own folder.
    char self[4096];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(n, 0);
    std::string expected(self, static_cast<size_t>(n));
    expected.resize(expected.rfind('/') + 1);
    EXPECT_EQ(narrow(getExecutableDirectory()), expected);

    XCHostPath::setRoot(dir.path());
    EXPECT_EQ(narrow(getExecutableDirectory()), "./");
    EXPECT_EQ(narrow(getShareDirectory()), "./");
    EXPECT_EQ(narrow(getZoneinfoDirectory()), "./zoneinfo/");

    dir.makeDirs("proc/" + std::to_string(::getpid()));
    ASSERT_EQ(
        ::symlink("/opt/telvaro/bin/telvaro", dir.at("proc/" + std::to_string(::getpid()) + "/exe").c_str()),
        0);
    EXPECT_EQ(narrow(getExecutableDirectory()), "/opt/telvaro/bin/");
    EXPECT_EQ(narrow(getShareDirectory()), "/opt/telvaro/bin/");
    EXPECT_EQ(narrow(getZoneinfoDirectory()), "/opt/telvaro/bin/zoneinfo/");

    dir.makeDirs("usr/local/share/telvaro");
    EXPECT_EQ(narrow(getShareDirectory()), "/usr/local/share/telvaro/");
    dir.write("usr/share/telvaro", "a file, not a folder");
    EXPECT_EQ(narrow(getShareDirectory()), "/usr/local/share/telvaro/");
    ::unlink(dir.at("usr/share/telvaro").c_str());
    dir.makeDirs("usr/share/telvaro");
    EXPECT_EQ(narrow(getShareDirectory()), "/usr/share/telvaro/");
    dir.makeDirs("usr/share/zoneinfo");
    EXPECT_EQ(narrow(getZoneinfoDirectory()), "/usr/share/zoneinfo/");
}

TEST_F(HostServices, SpawnedProgramsReportTheirEnd) {
    struct Case {
        std::vector<std::string> argv;
        int result;
    } cases[] = {
        {{"/bin/sh", "-c", "exit 3"}, 3},
        {{"/bin/sh", "-c", "exit 0"}, 0},
        {{"/bin/sh", "-c", "exit 255"}, 255},
        // Standard input, output and error are open on /dev/null.
        {{"/bin/sh", "-c",
          "for f in 0 1 2; do [ \"$(readlink /proc/$$/fd/$f)\" = /dev/null ] || exit 9; done; exit 5"},
         5},
        // Killed by a signal: the raw wait status.
        {{"/bin/sh", "-c", "kill -9 $$"}, 9},
        {{"/nonexistent/program"}, 1},
        {{}, 1},
        // No shell sees the argument.
        {{"/bin/echo", "$(exit 4)"}, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(spawnProcess(c.argv, true, 0), c.result) << (c.argv.empty() ? "" : c.argv.back());
}

TEST_F(HostServices, SpawnWithoutWaitAndWithDelay) {
    const int pid = spawnProcess({"/bin/sh", "-c", "exit 6"}, false, 0);
    ASSERT_GT(pid, 1);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 6);

    const uint64_t start = XCClock::monotonicMs();
    EXPECT_EQ(spawnProcess({"/bin/true"}, true, 150), 0);
    EXPECT_GE(XCClock::monotonicMs() - start, 150u);
}

TEST_F(HostServices, UnderARootOnlyProgramsOfTheRootRun) {
    XCHostPath::setRoot(dir.path());
    EXPECT_EQ(spawnProcess({"/bin/sh", "-c", "exit 0"}, true, 0), 1);
    dir.write("usr/bin/new-system-conf", "#!/bin/sh\necho \"$1\" > \"$TELVARO_ROOT/tmp-out\"\nexit 4\n",
              0755);
    ::setenv("TELVARO_ROOT", dir.path().c_str(), 1);
    const int r = spawnProcess({"/usr/bin/new-system-conf", "arg one"}, true, 0);
    ::unsetenv("TELVARO_ROOT");
    EXPECT_EQ(r, 4);
    EXPECT_EQ(dir.read("tmp-out"), "arg one\n");
}

TEST_F(HostServices, ClockSettingIsRecordedUnderARoot) {
    XCHostPath::setRoot(dir.path());
    EXPECT_EQ(setSystemTime(XCDateTime(2024, 1, 1, 0, 0, 0, 500, 0)), 0);
    EXPECT_EQ(setSystemTime(XCDateTime(2120, 6, 1, 12, 0, 0, 0, 0)), 0);
    EXPECT_EQ(setSystemTime(XCDateTime()), -1);
    EXPECT_EQ(dir.read(std::string(XCClock::CLOCK_REQUEST_FILE).substr(1)),
              "1704067200.000000\n4746686400.000000\n");
}

TEST_F(HostServices, DebugLogStaysInItsFile) {
    XCHostPath::setRoot(dir.path());
    dir.makeDirs("var/log");
    const std::string log = std::string(kDebugLogPath).substr(1);
    debugLog("narrow %d %s\n", 42, "x");
    debugLogW(L"wide %ls %d\n", L"caf\u00e9", 7);
    EXPECT_EQ(dir.read(log), "narrow 42 x\nwide caf\xC3\xA9 7\n");
    EXPECT_EQ(dir.mode(log), 0600);

    // A link put in place of the log is not followed.
    ::unlink(dir.at(log).c_str());
    dir.write("victim", "untouched");
    ASSERT_EQ(::symlink(dir.at("victim").c_str(), dir.at(log).c_str()), 0);
    debugLog("%s", "attack");
    EXPECT_EQ(dir.read("victim"), "untouched");

    // Links planted at the shared name the log once had are never written
    // through: the log lies beside the log files.
    ::unlink(dir.at(log).c_str());
    dir.makeDirs("tmp");
    ASSERT_EQ(::symlink(dir.at("victim").c_str(), dir.at("tmp/log.txt").c_str()), 0);
    debugLog("%s", "logged");
    EXPECT_EQ(dir.read("victim"), "untouched");
    EXPECT_EQ(dir.read(log), "logged");

    // A file of another user standing at the name is left alone (only root
    // can make one here).
    if (::geteuid() == 0) {
        ::unlink(dir.at(log).c_str());
        dir.write(log, "theirs", 0666);
        ASSERT_EQ(0, ::chown(dir.at(log).c_str(), 65534, 65534));
        debugLog("%s", "mine");
        EXPECT_EQ(dir.read(log), "theirs");
    }

    // A long wide text is cut at the buffer, a narrow one is not.
    ::unlink(dir.at(log).c_str());
    const std::wstring longWide(5000, L'w');
    debugLogW(L"%ls", longWide.c_str());
    EXPECT_SAME_TEXT(dir.read(log), std::string(4095, 'w'));
    ::unlink(dir.at(log).c_str());
    debugLog("%s", std::string(5000, 'n').c_str());
    EXPECT_EQ(dir.read(log).size(), 5000u);
}

TEST_F(HostServices, WarningsGoToStandardError) {
    const std::string capture = dir.at("stderr");
    const int saved = ::dup(2);
    const int fd = ::open(capture.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ::dup2(fd, 2);
    ::close(fd);
    warn("%s=%d;", "narrow", 1);
    warnW(L"%ls=%d;", L"\u20ac", 2);
    warn("%s", std::string(5000, 'n').c_str());
    ::dup2(saved, 2);
    ::close(saved);
    EXPECT_EQ(dir.read("stderr"), "narrow=1;\xE2\x82\xAC=2;" + std::string(4095, 'n'));
}

int64_t g_fakeNow = 0;
int64_t fakeNow() {
    return g_fakeNow;
}

TEST_F(HostServices, UniqueTimeStamps) {
    const char* oldTz = std::getenv("TZ");
    const std::string savedTz = oldTz ? oldTz : "";
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    XCClock::setWallSource(fakeNow);
    // 2024-03-15 13:45:30 UTC.
    g_fakeNow = 1710510330LL * 1000000;
    const uint32_t packed = (9u << 28) | (2u << 24) | (15u << 19) | (13u << 14) | (45u << 8) | (30u << 2);
    const uint32_t first = makeUniqueTimeStamp();
    const uint32_t second = makeUniqueTimeStamp();
    g_fakeNow += 1000000;
    const uint32_t nextSecond = makeUniqueTimeStamp();
    if (oldTz)
        ::setenv("TZ", savedTz.c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
    // An earlier test in this process may have taken stamps of the real
    // clock, which are later than the fake time.
    if (first == packed) {
        EXPECT_EQ(second, packed + 1);
        EXPECT_EQ(nextSecond, packed + 4);
    } else {
        EXPECT_GT(first, packed);
        EXPECT_EQ(second, first + 1);
    }
    EXPECT_GT(nextSecond, second);
}

} // namespace
