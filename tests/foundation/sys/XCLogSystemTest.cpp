/*
 * Tests the log system from its parts up to its use by several threads: level names and line
 * colours, the handler chain, text formatting, then file and console output. Most output tests
 * follow one path: initLogSystem installs a configuration for the whole process, logMessage sends
 * texts through it, and a final initLogSystem with "NONE" replaces it before the file is read.
 * Standard error is captured before the configuration, because setting up the file handler already
 * prints there. The log system, host root, wall clock and time zone are shared state.
 */
#include "foundation/sys/CoreException.h"
#include "foundation/sys/XCLogSystem.h"
#include "foundation/sys/logMessage.h"
#include "foundation/text/XCStringT.h"
#include "foundation/time/XCTimeZone.h"
#include "support/ZoneFixture.h"
#include "support/ScratchFolder.h"
#include "platform/XCClock.h"
#include "platform/XCHostPath.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Domain::CoreExceptionNS::CoreException;

// A missing file reads as an empty string, just like an empty one, so a test that cares about the
// difference checks for the file separately.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Only the pair CR LF ends a line: "a\r\nb\r\n" gives "a" and "b", and "a\r\nb" gives the same
// two, the second as the tail. Tests that need the last line to be terminated must check the end
// of the text themselves. A lone LF stays inside its line, where kLineShape then rejects it.
std::vector<std::string> splitCrLfLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    if (start != text.size())
        lines.push_back(text.substr(start)); // an unterminated tail
    return lines;
}

// "dd/mm/yyyy hh:mm:ss LEVEL  : text" without its CR LF.
const std::regex kLineShape(
    R"(^\d\d/\d\d/\d{4} \d\d:\d\d:\d\d (NONE   |EMERG  |ALERT  |CRIT   |ERR    |WARNING|NOTICE |INFO   |DEBUG  ): (.*)$)");

// Standard error (descriptor 2) goes to a file between these two.
void captureStderr() {
    ::testing::internal::CaptureStderr();
}
std::string capturedStderr() {
    return ::testing::internal::GetCapturedStderr();
}

// A temporary host root with "/var/log/" in it; the log system is switched
// off again afterwards.
class LogFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(m_root.path().empty());
        ::setenv("TELVARO_ROOT", m_root.path().c_str(), 1);
        XCHostPath::resetRoot();
        // mkdir makes one level at a time, so "/var" has to come before "/var/log".
        ASSERT_EQ(::mkdir((m_root.path() + "/var").c_str(), 0755), 0);
        ASSERT_EQ(::mkdir((m_root.path() + "/var/log").c_str(), 0755), 0);
    }
    void TearDown() override {
        // Replaces the test's log system while its folder still exists, and keeps its
        // configuration from leaking into the next test.
        initLogSystem(L"NONE", L"", nullptr);
        ::unsetenv("TELVARO_ROOT");
        XCHostPath::resetRoot();
    }
    std::string logFile() const { return m_root.path() + "/var/log/log.txt"; }
    std::string scratch(const char* name) const { return m_root.path() + "/" + name; }

    ScratchFolder m_root;
};

// ---- level names, colours and the handler rule ----

TEST(LogLevels, NamesAreMatchedAsPrefixesOfTheTableInOrder) {
    // The table entries are padded with blanks to seven characters, so "ALERT" with two blanks
    // still matches and with three it is too long. Order settles short names: "E" meets EMERG
    // before ERR, and "N" and "NO" meet NONE before NOTICE, which needs at least "NOT". Level 8
    // stands both for NONE and for no match.
    const struct {
        const wchar_t* name;
        int32_t level;
    } cases[] = {
        {L"ALERT", 1},
        {L"ALE", 1},
        {L"ALERT ", 1},
        {L"ALERT  ", 1},
        {L"ALERT   ", 8},
        {L"WARN", 4},
        {L"WARNING", 4},
        {L"warning", 8},
        {L"", 8},
        {nullptr, 8},
        {L"EMERG", 0},
        {L"E", 0},
        {L"ERR", 3},
        {L"CRIT", 2},
        {L"N", 8},
        {L"NO", 8},
        {L"NOT", 5},
        {L"INFO", 6},
        {L"DEBUG", 7},
        {L"NONE", 8},
        {L"DEBUGX", 8},
        {L" DEBUG", 8},
        // Each character counts by its low byte only: U+0141 reads as "A".
        {L"\u0141LERT", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseLogLevel(c.name), c.level) << (c.name ? std::wstring(c.name).size() : 0);
}

// The search covers the whole line, message text included: a DEBUG line that quotes "ERR" with its
// four blanks turns red. "ERR:" without the blanks is not a level name and gets no colour.
TEST(LogLevels, LineColourFollowsTheFirstLevelNameWithItsBlanks) {
    const struct {
        const wchar_t* text;
        uint32_t colour;
    } cases[] = {
        {L"25/12/2024 13:05:09 ERR    : disk full", 0xFF0000u},
        {L"25/12/2024 13:05:09 EMERG  : x", 0xFF0000u},
        {L"25/12/2024 13:05:09 ALERT  : x", 0xFF0000u},
        {L"25/12/2024 13:05:09 CRIT   : x", 0xFF0000u},
        {L"25/12/2024 13:05:09 WARNING: x", 0xFFFF00u},
        {L"25/12/2024 13:05:09 INFO   : x", 0u},
        {L"25/12/2024 13:05:09 NOTICE : x", 0u},
        {L"25/12/2024 13:05:09 DEBUG  : ERR    in text", 0xFF0000u},
        {L"ERR: no blanks after the name", 0u},
        {L"", 0u},
        {nullptr, 0u},
    };
    for (const auto& c : cases)
        EXPECT_EQ(getLogLineColour(c.text), c.colour) << (c.text ? std::wstring(c.text).size() : 0);
}

// Records what reaches it.
class RecordingHandler : public XCLogSystem::XCLogMessage {
public:
    // The vector is borrowed, not owned, and must outlive every write to the handler.
    RecordingHandler(int32_t level, std::vector<int32_t>* seen) : XCLogMessage(level), m_seen(seen) {}
    void write(const XCWString&, int32_t level) override { m_seen->push_back(level); }

private:
    std::vector<int32_t>* m_seen;
};

// The handler's level is a lower bound on the message number, and larger numbers are less severe:
// a handler at LogWarning (4) writes 4 to 7 and drops 0 to 3. LogNone (8) lies above each message
// sent here, so nothing passes.
TEST(LogChain, AHandlerWritesMessagesOfItsLevelNumberAndAbove) {
    const struct {
        int32_t handlerLevel;
        std::vector<int32_t> written; // of the messages 0 to 7
    } cases[] = {
        {LogEmerg, {0, 1, 2, 3, 4, 5, 6, 7}},
        {LogAlert, {1, 2, 3, 4, 5, 6, 7}},
        {LogWarning, {4, 5, 6, 7}},
        {LogDebug, {7}},
        {LogNone, {}},
    };
    for (const auto& c : cases) {
        XCLogSystem system;
        std::vector<int32_t> seen;
        system.getHead().setEnabled(true);
        // setNext returns the handler just added, which lets the call enable it at once. A handler
        // that is not enabled ends the walk.
        system.getHead().setNext(new RecordingHandler(c.handlerLevel, &seen))->setEnabled(true);
        std::vector<int32_t> taken;
        for (int32_t level = 0; level <= 7; ++level) {
            system.dispatch(XCWString(L"m"), level);
            if (system.takes(level))
                taken.push_back(level);
        }
        EXPECT_EQ(seen, c.written) << "handler level " << c.handlerLevel;
        // What the chain says it takes (a message it does not is not even
        // formatted) is what it writes.
        EXPECT_EQ(taken, c.written) << "handler level " << c.handlerLevel;
    }
}

TEST(LogChain, TheWalkEndsAtTheFirstDisabledHandler) {
    XCLogSystem system;
    std::vector<int32_t> first, second;
    system.getHead().setEnabled(true);
    XCLogSystem::XCLogMessage* a = system.getHead().setNext(new RecordingHandler(LogEmerg, &first));
    // The second handler is enabled but stands behind a disabled one, so it must stay unreached
    // until the first is switched on below.
    a->setNext(new RecordingHandler(LogEmerg, &second))->setEnabled(true);
    system.dispatch(XCWString(L"m"), LogErr);
    EXPECT_TRUE(first.empty());
    EXPECT_TRUE(second.empty());
    EXPECT_FALSE(system.takes(LogErr));

    a->setEnabled(true);
    system.dispatch(XCWString(L"m"), LogErr);
    EXPECT_EQ(first, std::vector<int32_t>{LogErr});
    EXPECT_EQ(second, std::vector<int32_t>{LogErr});
    EXPECT_TRUE(system.takes(LogErr));
}

TEST(LogChain, ASecondSuccessorIsRefusedWithCode2) {
    XCLogSystem system;
    std::vector<int32_t> seen;
    system.getHead().setNext(new RecordingHandler(LogEmerg, &seen));
    try {
        system.getHead().setNext(new RecordingHandler(LogEmerg, &seen));
        FAIL() << "no exception";
    } catch (const CoreException& e) {
        EXPECT_EQ(e.getCode(), 2);
    }
    // Configuring a chain that is already built meets the same refusal.
    XCLogSystem configured;
    captureStderr();
    configured.configure(L"DEBUG", L"CONSOLE");
    EXPECT_THROW(configured.configure(L"DEBUG", L"CONSOLE"), CoreException);
    // The text itself is of no interest, but the capture must be ended: GoogleTest allows only one
    // capture of standard error at a time.
    capturedStderr();
}

// ---- formatting ----

std::wstring formatted(const wchar_t* format, ...) {
    // Turns the variable arguments into the va_list that formatLogText takes. The result is built
    // from the reported length rather than up to a terminator, so a wrong length would show.
    va_list args;
    va_start(args, format);
    XCWString out;
    formatLogText(out, format, args);
    va_end(args);
    return std::wstring(out.data(), static_cast<size_t>(out.length()));
}

TEST(LogFormat, TextsLongerThanTheBufferAreCut) {
    // At most 1095 characters survive: 1095 come back whole, 1096 lose one and 5000 lose 3905. For
    // shorter texts substr returns the whole argument.
    for (size_t n : {size_t(0), size_t(254), size_t(255), size_t(256), size_t(1094), size_t(1095),
                     size_t(1096), size_t(5000)}) {
        const std::wstring arg(n, L'x');
        EXPECT_EQ(formatted(L"%ls", arg.c_str()), arg.substr(0, 1095)) << n;
    }
    EXPECT_EQ(formatted(L"%d-%ls", 42, L"a"), L"42-a");
    EXPECT_EQ(formatted(nullptr), L"");
}

// LogNone (8) is still accepted as a message level, so 9 is the first one refused. The exception
// carries no message text, only its code.
TEST(LogMessageLevels, NineAndAboveThrowCode0) {
    for (int32_t level : {9, 10, INT_MAX}) {
        try {
            logMessage(level, L"never");
            ADD_FAILURE() << "no exception for " << level;
        } catch (const CoreException& e) {
            EXPECT_EQ(e.getCode(), 0);
            EXPECT_EQ(e.getMessage(), nullptr);
        }
    }
}

// Before any configuration the first message makes the default system:
// "ALERT" and above in number, to the console, without a notice of its own
// set-up there. Run in a fresh process, where no log system exists yet.
TEST(LogDefaultDeathTest, TheDefaultSystemWritesAlertAndAboveToTheConsole) {
    // The threadsafe style starts the test program anew for the statement below instead of
    // continuing in a fork, which would inherit any log system made by earlier tests.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // With the bound at ALERT (1), LogEmerg (0) is too low and is dropped, while 3 and 7 are
    // written; a LogNone message is off altogether. _exit does not flush stdio buffers, hence the
    // fflush before it.
    EXPECT_EXIT(
        {
            logMessage(LogNone, L"off");
            logMessage(LogEmerg, L"trace");
            logMessage(LogErr, L"error %d", 3);
            logMessage(LogDebug, L"debug");
            std::fflush(stderr);
            _exit(0);
        },
        ::testing::ExitedWithCode(0), "^error 3\ndebug\n$");
}

// ---- file and console output ----

TEST_F(LogFixture, DebugFileLogWritesDatedLinesEndingInCrLf) {
    // Earlier content stays: the file is appended to.
    { std::ofstream(logFile(), std::ios::binary) << "earlier\r\n"; }
    captureStderr();
    initLogSystem(L"DEBUG", L"FILE", L"/var/log/");
    // LogErr is 3, below the bound of 7, so this more severe message is the one left out.
    logMessage(LogErr, L"not written at DEBUG");
    logMessage(LogDebug, L"value %d of %ls", 5, L"caf\u00e9 \u20ac");
    // The format's "%%" becomes one percent sign, while those inside the argument must come
    // through untouched, which fails if the finished text is ever used as a format again.
    logMessage(LogDebug, L"100%% sure, arg %ls", L"50% of %d%n");
    initLogSystem(L"NONE", L"", nullptr);
    EXPECT_EQ(capturedStderr(), "XCLogFileMessage inits with logLevel = 7\n");

    const std::vector<std::string> lines = splitCrLfLines(readFile(logFile()));
    // The earlier line, the log's own notice and two messages. An assertion, because the loop
    // below indexes up to lines[3].
    ASSERT_EQ(lines.size(), 4u) << readFile(logFile());
    EXPECT_EQ(lines[0], "earlier");
    const char* texts[] = {
        "Logger (re)initialization: outType = 'FILE', logLevel = 'DEBUG' (result is 7)",
        "value 5 of caf\xc3\xa9 \xe2\x82\xac",
        "100% sure, arg 50% of %d%n",
    };
    for (int i = 0; i < 3; ++i) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(lines[i + 1], m, kLineShape)) << lines[i + 1];
        EXPECT_EQ(m[1].str(), "DEBUG  ");
        EXPECT_EQ(m[2].str(), texts[i]);
    }
}

// The time in microseconds that the fixed clock returns. It is global because the clock source is
// a plain function pointer and cannot carry state.
int64_t g_wallUs = 0;
int64_t fixedWallClock() {
    return g_wallUs;
}

// The date and time of a line are the local time of the message, here in a
// zone one hour east of UTC made by the system's zone compiler.
TEST(LogFileTime, LinesCarryTheLocalDateAndTime) {
    // This test does not use LogFixture, so it makes the log folder under the zone fixture's root
    // itself.
    ZoneFixture zones;
    ASSERT_TRUE(zones.compileSource("Zone Test/PlusOne 1:00 - P1\n"));
    getCurrentTimeZone().load(XCWString(L"Test/PlusOne"));
    ASSERT_TRUE(getCurrentTimeZone().isLoaded());
    ASSERT_EQ(::mkdir((zones.root() + "/var").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((zones.root() + "/var/log").c_str(), 0755), 0);
    // Set before the log system, so its opening notice is stamped by the fixed clock too; that
    // line's time is not compared.
    XCClock::setWallSource(&fixedWallClock);
    initLogSystem(L"ERR", L"FILE", nullptr);
    const struct {
        int64_t unixSeconds;
        const char* line;
    } cases[] = {
        {1735128309, "25/12/2024 13:05:09 ERR    : disk full"},
        {1735687800, "01/01/2025 00:30:00 ERR    : disk full"},
    };
    for (const auto& c : cases) {
        // The added 999999 microseconds show that the second is cut off, not rounded up.
        // 1735128309 is 12:05:09 UTC and must read 13:05:09. 1735687800 is 23:30 on 31 December
        // UTC, so the zone's hour moves day, month and year.
        g_wallUs = c.unixSeconds * 1000000 + 999999;
        logMessage(LogErr, L"disk full");
    }
    initLogSystem(L"NONE", L"", nullptr);
    XCClock::setWallSource(nullptr);

    const std::string content = readFile(zones.root() + "/var/log/log.txt");
    const std::vector<std::string> lines = splitCrLfLines(content);
    ASSERT_EQ(lines.size(), 3u) << content; // the notice first
    EXPECT_EQ(lines[1], cases[0].line);
    EXPECT_EQ(lines[2], cases[1].line);
    // Checked on the raw text, since splitCrLfLines would also accept an unterminated last line.
    EXPECT_EQ(content.substr(content.size() - 2), "\r\n");
}

TEST_F(LogFixture, EachLevelIsNamedInItsLine) {
    initLogSystem(L"EMERG", L"FILE", L"/var/log/");
    // Runs one past LogDebug on purpose: the message at LogNone must leave no line.
    for (int32_t level = LogEmerg; level <= LogNone; ++level)
        logMessage(level, L"level %d", level);
    initLogSystem(L"NONE", L"", nullptr);

    const char* names[] = {"EMERG  ", "ALERT  ", "CRIT   ", "ERR    ",
                           "WARNING", "NOTICE ", "INFO   ", "DEBUG  "};
    const std::vector<std::string> lines = splitCrLfLines(readFile(logFile()));
    ASSERT_EQ(lines.size(), 9u); // the notice, then levels 0 to 7; 8 is off
    for (int level = 0; level < 8; ++level) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(lines[level + 1], m, kLineShape)) << lines[level + 1];
        // The captured name includes its padding, so this also checks the seven-character column.
        EXPECT_EQ(m[1].str(), names[level]);
        EXPECT_EQ(m[2].str(), "level " + std::to_string(level));
    }
    // Made by the log itself: nobody else may write it, or read it.
    struct stat st;
    ASSERT_EQ(::stat(logFile().c_str(), &st), 0);
    // The mask covers read, write and execute for others; the owner and group bits are left open.
    EXPECT_EQ(st.st_mode & 0007, 0u) << std::oct << st.st_mode;
}

TEST_F(LogFixture, BothWritesToTheConsoleAndTheFile) {
    captureStderr();
    initLogSystem(L"DEBUG", L"BOTH", L"/var/log/");
    logMessage(LogInfo, L"info");
    logMessage(LogDebug, L"debug \u00e9");
    initLogSystem(L"NONE", L"", nullptr);
    // The log's own set-up notice goes to the file, not to the console.
    EXPECT_EQ(capturedStderr(), "XCLogFileMessage inits with logLevel = 7\n"
                                "debug \xc3\xa9\n");
    const std::vector<std::string> lines = splitCrLfLines(readFile(logFile()));
    ASSERT_EQ(lines.size(), 2u);
    std::smatch m;
    ASSERT_TRUE(std::regex_match(lines[0], m, kLineShape));
    EXPECT_EQ(m[2].str(), "Logger (re)initialization: outType = 'BOTH', logLevel = 'DEBUG' (result is 7)");
    ASSERT_TRUE(std::regex_match(lines[1], m, kLineShape));
    EXPECT_EQ(m[2].str(), "debug \xc3\xa9");
}

TEST_F(LogFixture, ConfigurationsThatWriteNothing) {
    // Output types are matched by case, so "file" makes no handler at all. A level that is unknown
    // or NONE gives 8: the file handler is still set up and creates its file, but even its own
    // notice is not written.
    const struct {
        const wchar_t* level;
        const wchar_t* outType;
        bool fileMade;
        const char* stderrText;
    } cases[] = {
        {L"NONE", L"", false, ""},
        {L"DEBUG", L"", false, ""},
        {L"DEBUG", nullptr, false, ""},
        {L"DEBUG", L"file", false, ""},
        {L"debug", L"BOTH", true, "XCLogFileMessage inits with logLevel = 8\n"},
        {L"NONE", L"FILE", true, "XCLogFileMessage inits with logLevel = 8\n"},
    };
    for (const auto& c : cases) {
        ::unlink(logFile().c_str());
        // Started anew for each case and ended after the switch to NONE, so the text compared
        // covers the whole life of one configuration.
        captureStderr();
        initLogSystem(c.level, c.outType, L"/var/log/");
        for (int32_t level = LogEmerg; level <= LogNone; ++level)
            logMessage(level, L"message %d", level);
        initLogSystem(L"NONE", L"", nullptr);
        EXPECT_EQ(capturedStderr(), c.stderrText) << c.outType;
        EXPECT_EQ(::access(logFile().c_str(), F_OK) == 0, c.fileMade) << c.outType;
        if (c.fileMade) {
            EXPECT_EQ(readFile(logFile()), "");
        }
    }
}

// The default folder "/var/log/" and a folder given to initLogSystem both
// lie under the host root; a later configuration without a folder goes back
// to the default.
TEST_F(LogFixture, TheFolderIsResetOnEachConfiguration) {
    ASSERT_EQ(::mkdir(scratch("other").c_str(), 0755), 0);
    const std::string otherFile = scratch("other") + "/log.txt";
    initLogSystem(L"DEBUG", L"FILE", L"/other/");
    logMessage(LogDebug, L"to other");
    initLogSystem(L"DEBUG", L"FILE", nullptr);
    logMessage(LogDebug, L"to default");
    initLogSystem(L"NONE", L"", nullptr);
    EXPECT_NE(readFile(otherFile).find("to other\r\n"), std::string::npos);
    // The second configuration must have let go of the first file, not merely added another.
    EXPECT_EQ(readFile(otherFile).find("to default"), std::string::npos);
    EXPECT_NE(readFile(logFile()).find("to default\r\n"), std::string::npos);
}

// Looks through this process's open descriptors for those whose link leads to the path. The result
// is true only if each match has the close-on-exec flag, but it is also true when nothing matches,
// so callers need found to tell the cases apart. The path must be free of symbolic links, because
// it is compared with the resolved target as text.
bool descriptorOfFileIsCloseOnExec(const std::string& path, bool* found) {
    *found = false;
    DIR* dir = ::opendir("/proc/self/fd");
    if (!dir)
        return false;
    bool cloexec = true;
    while (dirent* e = ::readdir(dir)) {
        char target[4096];
        const std::string link = std::string("/proc/self/fd/") + e->d_name;
        // readlink adds no terminator, so one byte is kept back for it. Entries that are not
        // links, such as "." and "..", fail here and are skipped.
        const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
        if (n <= 0)
            continue;
        target[n] = '\0';
        if (path == target) {
            *found = true;
            cloexec = cloexec && (::fcntl(std::atoi(e->d_name), F_GETFD) & FD_CLOEXEC);
        }
    }
    ::closedir(dir);
    return cloexec;
}

TEST_F(LogFixture, TheLogFileIsNotInheritedByChildPrograms) {
    initLogSystem(L"DEBUG", L"FILE", L"/var/log/");
    char real[PATH_MAX];
    // The links under /proc show resolved paths, so the log's path is resolved too before
    // comparing. This needs the file to exist already, which initLogSystem has seen to.
    ASSERT_NE(::realpath(logFile().c_str(), real), nullptr);
    bool found = false;
    EXPECT_TRUE(descriptorOfFileIsCloseOnExec(real, &found));
    EXPECT_TRUE(found);
    initLogSystem(L"NONE", L"", nullptr);
    // Only found matters now; the returned flag says nothing once the file is closed.
    descriptorOfFileIsCloseOnExec(real, &found);
    EXPECT_FALSE(found) << "the replaced system's file stays open";
}

TEST_F(LogFixture, FailedWritesAreReportedAndDropped) {
    // Two ways to fail: a missing folder leaves no file to open, so writes meet a bad descriptor,
    // while /dev/full opens normally and refuses each write for lack of space.
    const struct {
        const char* folder;
        const wchar_t* wideFolder;
        const char* linkTo; // log.txt made a link to this, or none
        const char* report;
    } cases[] = {
        {"/missing/", L"/missing/", nullptr, "Bad file descriptor!: "},
        {"/var/log/", L"/var/log/", "/dev/full", "No space left on device!: "},
    };
    for (const auto& c : cases) {
        ::unlink(logFile().c_str());
        if (c.linkTo) {
            ASSERT_EQ(::symlink(c.linkTo, logFile().c_str()), 0);
        }
        captureStderr();
        initLogSystem(L"DEBUG", L"FILE", c.wideFolder);
        logMessage(LogDebug, L"lost");
        logMessage(LogDebug, L"lost too");
        initLogSystem(L"NONE", L"", nullptr);
        const std::string text = capturedStderr();
        // The notice and both messages: three reports, and no crash.
        size_t reports = 0;
        // Resuming one character after each hit counts every occurrence of the report in the
        // captured text.
        for (size_t at = 0; (at = text.find(c.report, at)) != std::string::npos; ++at)
            ++reports;
        EXPECT_EQ(reports, 3u) << c.folder << "\n" << text;
    }
}

// ---- threads ----

TEST_F(LogFixture, LinesOfSeveralThreadsNeverInterleave) {
    initLogSystem(L"DEBUG", L"FILE", L"/var/log/");
    const int threads = 6, perThread = 400;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([t] {
            for (int i = 0; i < perThread; ++i)
                logMessage(LogDebug, L"thread %d message %d %ls", t, i, L"padding padding padding padding");
        });
    for (std::thread& w : workers)
        w.join();
    initLogSystem(L"NONE", L"", nullptr);

    const std::vector<std::string> lines = splitCrLfLines(readFile(logFile()));
    // One notice and 6 * 400 messages, 2401 lines; a lost or split line changes the number.
    ASSERT_EQ(lines.size(), size_t(1 + threads * perThread));
    // The message number expected next from each thread. Threads may mix freely, but within one
    // thread the numbers must run 0, 1, 2 and so on, so a repeated or reordered line shows up.
    std::vector<int> next(threads, 0);
    const std::regex text(R"(thread (\d+) message (\d+) padding padding padding padding)");
    for (size_t i = 1; i < lines.size(); ++i) {
        std::smatch m, t;
        ASSERT_TRUE(std::regex_match(lines[i], m, kLineShape)) << lines[i];
        const std::string body = m[2].str();
        ASSERT_TRUE(std::regex_match(body, t, text)) << body;
        const int thread = std::stoi(t[1].str());
        EXPECT_EQ(std::stoi(t[2].str()), next[thread]++); // each thread's lines in its order
    }
}

TEST_F(LogFixture, ReconfiguringWhileOtherThreadsLogIsSafe) {
    captureStderr();
    initLogSystem(L"DEBUG", L"FILE", L"/var/log/");
    std::atomic<bool> stop{false};
    std::atomic<int> logged{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t)
        workers.emplace_back([&, t] {
            // The limit ends a worker even if stop comes late; the four together can log at most
            // 80000 messages.
            for (int i = 0; !stop.load() && i < 20000; ++i) {
                // Alternating levels make the configurations differ in effect: at EMERG both kinds
                // are written, at DEBUG and INFO only the odd, LogDebug ones.
                logMessage(i % 2 ? LogDebug : LogErr, L"worker %d line %d", t, i);
                logged.fetch_add(1);
            }
        });
    const struct {
        const wchar_t* level;
        const wchar_t* outType;
    } configs[] = {
        {L"DEBUG", L"FILE"}, {L"EMERG", L"BOTH"}, {L"NONE", L""}, {L"DEBUG", L"CONSOLE"}, {L"INFO", L"FILE"}};
    // Go on until the workers have logged a good deal meanwhile, within a
    // bounded time.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    int rounds = 0;
    // Runs at least 200 rounds and goes on until 20000 messages are logged, but no further than
    // 5000 rounds or five seconds. On a machine so slow that time runs out first, the check for
    // 200 rounds below fails.
    for (;
         rounds < 5000 && (rounds < 200 || logged.load() < 20000) && std::chrono::steady_clock::now() < until;
         ++rounds) {
        const auto& c = configs[rounds % 5];
        initLogSystem(c.level, c.outType, L"/var/log/");
    }
    // Must precede the joins, or they would wait for the workers to use up their full count.
    stop.store(true);
    for (std::thread& w : workers)
        w.join();
    initLogSystem(L"NONE", L"", nullptr);
    capturedStderr();
    EXPECT_GE(rounds, 200);
    EXPECT_GT(logged.load(), 0);

    // Every line in the file is whole: the handlers that wrote them stayed
    // alive until each write was done.
    const std::string content = readFile(logFile());
    ASSERT_FALSE(content.empty());
    // An unterminated last line could still match kLineShape in the loop below, so the ending is
    // checked on its own.
    EXPECT_EQ(content.compare(content.size() - 2, 2, "\r\n"), 0);
    for (const std::string& line : splitCrLfLines(content))
        ASSERT_TRUE(std::regex_match(line, kLineShape)) << line;
}

} // namespace
