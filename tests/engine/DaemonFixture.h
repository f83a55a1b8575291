#pragma once

#include <string>
#include <vector>

#include <sys/types.h>

#include "foundation/time/XCDateTime.h"
#include "support/MidMonthClock.h"
#include "support/ScratchFolder.h"

// Whether the tests and the daemons they start are built with
// ThreadSanitizer (GCC names it with __SANITIZE_THREAD__, clang answers
// __has_feature).
#if defined(__SANITIZE_THREAD__)
#define TELVARO_TEST_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define TELVARO_TEST_THREAD_SANITIZER 1
#endif
#endif

// A host root made from the demo configuration in a scratch folder, and the
// real daemon (build/telvaro) started on it as a child process. Every
// daemon started is stopped (SIGTERM, then SIGKILL) when the object goes.
class DaemonFixture {
public:
    DaemonFixture();
    ~DaemonFixture();
    DaemonFixture(const DaemonFixture&) = delete;
    DaemonFixture& operator=(const DaemonFixture&) = delete;

    // The path of the daemon executable beside the test executables.
    static std::string binary();
    // Starts the test daemon of that name (built beside the test
    // executables from tests/daemons/) in place of the daemon.
    void useTestDaemon(const std::string& name);
    // The command that runs the daemon program: the program itself, or,
    // in a cross build, the emulator that runs the test programs with the
    // program (the emulator runs it in its own process: its pid is the
    // daemon's, and signals reach it).
    static std::vector<std::string> command(const std::string& program);
    // Puts the built daemon at path for a script that starts it as a
    // program of its own: a link to it, or, where it runs under the
    // emulator, a shell script that hands it and its arguments to the
    // emulator in the script's own process. False when nothing could be
    // made there.
    static bool placeForScripts(const std::string& path);

    // A port on 127.0.0.1 that nothing listens on right now, and that no
    // other test program of the run is handed while this one lives.
    static int freePort();

    const ScratchFolder& root() const { return m_root; }
    std::string at(const std::string& relative) const { return m_root.at(relative); }
    int port() const { return m_port; }

    // Writes the demo's engine file with the port (and without "id").
    void writeEngineFile(int port);
    // The site's zone for every start from now on: the host's compiled file
    // of the name ("Europe/Madrid") copied into the root and named in the
    // engine file. False when the host has no such file.
    bool useZone(const std::string& name);
    // The box's language ("es": the shipped Spanish table) named in the
    // engine file for every start from now on.
    void useLanguage(const std::string& code);

    // The daemons this fixture starts from now on run under that descriptor
    // limit, soft and hard (a system that allows the process no more: the
    // daemon raises its soft limit to the hard one at its start); 0: the
    // test program's own.
    void limitDescriptors(unsigned long limit) { m_descriptorLimit = limit; }
    // The smallest such limit under which the daemon's open-connection
    // limit (XCHttpServer::descriptorBudget) is that many: a test of what
    // gives way past the limit reaches it with fewer connections.
    void limitOpenConnections(int open);

    // Starts the daemon with the arguments; extra environment entries
    // ("NAME=value") are added to TELVARO_ROOT, each in place of an
    // inherited entry of its name. Standard output and error
    // go to files of the scratch folder.
    pid_t start(const std::vector<std::string>& args, const std::vector<std::string>& env = {});
    // Waits at most timeoutMs for the child to end; true with its exit
    // status when it did.
    bool waitExit(pid_t pid, int timeoutMs, int& status);
    // Runs the daemon to its end (at most timeoutMs); the exit status, or
    // -1 when it had to be killed.
    int runToEnd(const std::vector<std::string>& args, int timeoutMs = 60000,
                 const std::vector<std::string>& env = {});
    // SIGTERM, then the exit status within timeoutMs (-1 on time-out, after
    // which the child is killed).
    int stop(pid_t pid, int timeoutMs = 30000);

    // Waits until the file exists and is not empty.
    bool waitForFile(const std::string& relative, int timeoutMs) const;
    // Waits until the daemon answers HTTP on its port; the answer's status
    // line and headers as curl shows them.
    bool waitForHttp(int timeoutMs, std::string* answer = nullptr) const;

    // The error output (standard output) of the last start, after that of the tries
    // startServing gave up on a taken port: a try may already have done
    // work the start reports (an import undone) before its bind failed.
    std::string stderrText() const { return m_earlierErrors + m_root.read("stderr.txt"); }
    std::string stdoutText() const { return m_earlierOutput + m_root.read("stdout.txt"); }

    // The pid file the daemon tests name with "-p", and how long a start
    // may take on a busy machine before it counts as failed: a ceiling only
    // a start that hangs reaches. A start takes 0.15 s alone; beside the
    // whole test command on 2 cores starts (and a peer's, a Python relay's)
    // have been held up past 30 s, while a libFuzzer input of a tenth of a
    // millisecond waited 101 s for the cores.
    static constexpr const char* kPidFile = "run/telvaro.pid";
    static constexpr int kStartMs = 180000;
    // The ceiling of a wait for what one daemon comes to show of another
    // (a central's mirrored value, a building told out of reach or read
    // again, a copy caught up): each try asks sanitized daemons that
    // themselves wait on each other's exchanges, and in two fresh 2-core
    // roots run side by side such waits of 90 and 120 s ran out, each
    // passing alone. Only a hang reaches it; a wait ends when it sees
    // its state.
    static constexpr int kChainMs = 240000;
    // Starts the daemon with the pid file and waits until it has written
    // its own pid there (replacing whatever the file held); a start that
    // fails is a test failure quoting its error output.
    pid_t startServing(const std::vector<std::string>& env = {}, const std::vector<std::string>& args = {});
    // An environment for a daemon whose memory a test measures: the
    // address sanitizer, where the daemon has it, keeps no freed memory
    // aside, so that what is resident is what is used.
    static std::vector<std::string> memoryEnvironment();
#if defined(TELVARO_TEST_THREAD_SANITIZER)
    static constexpr bool kUnderThreadSanitizer = true;
#else
    static constexpr bool kUnderThreadSanitizer = false;
#endif
    // A figure of a process's /proc status ("VmRSS:", "VmHWM:"), in KiB;
    // 0 when it cannot be read.
    static long statusKiB(pid_t pid, const std::string& field);
    // The descriptors a process has open; -1 when they cannot be listed.
    static int openDescriptors(pid_t pid);
    // A test that names a file, a period or a day runs its daemons on a
    // wall clock it sets, so that no turn of a day, a week, a month, a year
    // or of summer time falls inside it whenever it runs (kMidMonthClock
    // is such a start): from this call
    // on, every daemon this fixture starts reads startSeconds (Unix
    // seconds) now and runs on from there, a restart going on where the
    // clock is by then (an entry TELVARO_TEST_WALL_CLOCK of a start's own
    // environment still holds for that start).
    // Under TELVARO_TEST_CLOCK_OFFSET (seconds, scripts/test-at.sh) the
    // fixture starts on the host's clock moved by it.
    void runOnClock(long long startSeconds);
    // The daemons' wall clock now, to the second: the one runOnClock set
    // (a daemon is behind it by its start-up), else the host's.
    long long clockSeconds() const;
    XCDateTime clockNow() const;
    // How far the daemons' wall clock runs ahead of the host's, in seconds
    // (0 without a clock set): a peer whose timing follows the wall clock
    // (the simulated meter's hold) is given it, so that it keeps the
    // daemon's time, at a chosen instant too.
    double clockOffsetSeconds() const;

    // Lets go of the fixture's port, which it holds from its choice until
    // its daemon starts (and again once it stopped): for a test that takes
    // the port itself.
    void releasePort();

    // Gives the engine file a new free port in place of the fixture's own;
    // false when the file does not hold that port.
    bool moveToFreePort();

private:
    ScratchFolder m_root;
    std::string m_program;
    unsigned long m_descriptorLimit = 0;
    int m_port;
    // A socket bound to m_port, listening to nothing, from the port's
    // choice until its daemon is started (and again once it stopped), so
    // that no other test takes the port meanwhile (-1: none). A daemon that
    // finds its port taken moves to another, and the files of the other
    // daemons of its test, written with the port it had, would then name a
    // port where it is not.
    int m_portHold = -1;
    // Binds the hold to m_port; nothing when another socket has the port.
    void holdPort();
    std::string m_zone;
    std::string m_language = "en";
    std::vector<pid_t> m_children;
    std::string m_earlierErrors;
    std::string m_earlierOutput;
    // The set clock's start and the monotonic time of runOnClock (ms);
    // -1 while the daemons run on the host's clock.
    long long m_clockStart = -1;
    long long m_clockSetAtMs = 0;
    double m_clockSetAtHost = 0.0;

    pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& env);
};

// Sleeps on the monotonic clock.
void sleepMs(int ms);
