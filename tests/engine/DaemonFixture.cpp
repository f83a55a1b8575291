#include "engine/DaemonFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/ProcessEntry.h"
#include "http/server/XCHttpServer.h"
#include "support/RunProgram.h"
#include "support/WaitUntil.h"

#include <filesystem>
#include <mutex>
#include <random>
#include <set>

#include <sys/stat.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

long long steadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
}

void copyTree(const std::string& from, const std::string& to) {
    const ProgramResult r = runProgram({"/bin/cp", "-R", from + "/.", to}, "", 20000);
    if (!r.started || r.exitCode != 0)
        throw std::runtime_error("cannot copy " + from);
}

} // namespace

void sleepMs(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

DaemonFixture::DaemonFixture() : m_port(freePort()) {
    holdPort();
    // A run checked at a set instant (scripts/test-at.sh): the daemons of a
    // test that sets no clock of its own run that many seconds from the
    // host's clock.
    if (const char* offset = std::getenv("TELVARO_TEST_CLOCK_OFFSET"))
        runOnClock(static_cast<long long>(std::time(nullptr)) + std::atoll(offset));
    copyTree(std::string(TELVARO_SOURCE_DIR) + "/demo", m_root.path());
    writeEngineFile(m_port);
    // The demo's application polls a simulated meter; the daemon tests start
    // from an application without devices and write their own, and without
    // the demo's users and rights (which name the demo's devices).
    for (const char* file : {"mnt/f1/Cfg/users.xcfg", "mnt/f1/Cfg/security.xcfg"})
        ::unlink(m_root.at(file).c_str());
    m_root.write("mnt/f1/Cfg/default.xcfg",
                 "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<main><information>"
                 "<program>Telvaro</program><version>4.29.0</version></information><commSystem/>"
                 "<deviceGroups/><viewSetups/><unitSetups/><preferences/></main>\n");
}

DaemonFixture::~DaemonFixture() {
    releasePort();
    for (pid_t pid : m_children) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) != 0)
            continue;
        ::kill(pid, SIGTERM);
        if (!waitExit(pid, 5000, status)) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
        }
    }
}

void DaemonFixture::useTestDaemon(const std::string& name) {
    char exe[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    std::string path(exe, n > 0 ? static_cast<size_t>(n) : 0);
    path.resize(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1); // build/tests/
    m_program = path + name;
}

std::string DaemonFixture::binary() {
    char exe[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0)
        return "telvaro";
    std::string path(exe, static_cast<size_t>(n));
    path.resize(path.rfind('/'));     // build/tests
    path.resize(path.rfind('/') + 1); // build/
    return path + "telvaro";
}

namespace {

// A socket bound to the port (on every address, without SO_REUSEADDR, so
// that no other socket binds it while this one holds it); -1 when the port
// is taken.
int bindPort(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
        return fd;
    ::close(fd);
    return -1;
}

// Claims the port for this process among the test programs of a run. The
// probe's bind alone leaves a window: between a fixture's release of its
// port and its daemon's own bind (a start that reads its files first,
// seconds on a loaded box) another test program's probe finds the port
// free and hands it out again, and one of the two daemons cannot listen.
// Each process holds a lock on the port's byte of one shared file for the
// rest of its life (the kernel drops it when the process ends), and never
// hands out a port twice itself. Without the file, the probe alone judges.
bool claimPort(int port) {
    static std::set<int> handedOut;
    static const int claims = [] {
        const std::string path =
            (std::filesystem::temp_directory_path() / "telvaro-test-ports.lock").string();
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd >= 0)
            ::fchmod(fd, 0666);
        return fd;
    }();
    if (handedOut.count(port) != 0)
        return false;
    if (claims >= 0) {
        struct flock range {};
        range.l_type = F_WRLCK;
        range.l_whence = SEEK_SET;
        range.l_start = port;
        range.l_len = 1;
        if (::fcntl(claims, F_SETLK, &range) != 0)
            return false;
    }
    handedOut.insert(port);
    return true;
}

} // namespace

// A port for a daemon of a test: one that binds now, taken at random below
// the kernel's ephemeral range (32768 and up), so that the port is not
// handed out again as the local port of some client connection, or to
// another test binding port 0, before the daemon binds it. A fixture's
// port is held until its daemon starts, so it is never handed out here.
int DaemonFixture::freePort() {
    static std::mutex picking;
    const std::lock_guard<std::mutex> lock(picking);
    static std::mt19937 generator(
        static_cast<unsigned>(::getpid()) ^
        static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::uniform_int_distribution<int> pick(20000, 32000);
    for (int attempt = 0; attempt < 200; ++attempt) {
        const int port = pick(generator);
        if (!claimPort(port))
            continue;
        const int fd = bindPort(port);
        if (fd >= 0) {
            ::close(fd);
            return port;
        }
    }
    return 0;
}

void DaemonFixture::holdPort() {
    releasePort();
    m_portHold = m_port > 0 ? bindPort(m_port) : -1;
}

void DaemonFixture::releasePort() {
    if (m_portHold >= 0)
        ::close(m_portHold);
    m_portHold = -1;
}

void DaemonFixture::writeEngineFile(int port) {
    if (port != m_port)
        releasePort();
    m_port = port;
    m_root.write("mnt/f1/engine.xml",
                 "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<engine><port>" +
                     std::to_string(port) + "</port><user></user><password></password><timezone>" + m_zone +
                     "</timezone><currency>EUR</currency>"
                     "<language>" +
                     m_language +
                     "</language><folders><cfg>/mnt/f1/Cfg/</cfg><images>/mnt/f1/Images/</images>"
                     "<data>/mnt/f1/Data/</data></folders></engine>\n");
}

void DaemonFixture::useLanguage(const std::string& code) {
    m_language = code;
    writeEngineFile(m_port);
}

bool DaemonFixture::useZone(const std::string& name) {
    std::ifstream source("/usr/share/zoneinfo/" + name, std::ios::binary);
    std::ostringstream bytes;
    bytes << source.rdbuf();
    if (!source || bytes.str().empty())
        return false;
    m_root.write("usr/share/zoneinfo/" + name, bytes.str());
    m_zone = name;
    writeEngineFile(m_port);
    return true;
}

std::vector<std::string> DaemonFixture::command(const std::string& program) {
#ifdef TELVARO_TEST_EMULATOR
    // A cross-built daemon runs here under the emulator that runs the test
    // programs; the emulator execs it in its own process, so the pid is the
    // daemon's and signals reach it.
    return {TELVARO_TEST_EMULATOR, program};
#else
    return {program};
#endif
}

bool DaemonFixture::placeForScripts(const std::string& path) {
    const std::vector<std::string> run = command(binary());
    if (run.size() == 1)
        return ::symlink(run[0].c_str(), path.c_str()) == 0;
    // The emulator's note of the test program it runs (scripts/qemu-arm-run)
    // would make it start that program again in place of the daemon. exec
    // keeps the script's pid for the daemon, which the script's caller waits
    // for and signals. Each word is quoted for the shell.
    std::string script = "#!/bin/sh\nunset TELVARO_ARM_PROGRAM\nexec";
    for (const std::string& word : run) {
        script += " '";
        for (char c : word)
            script += c == '\'' ? std::string("'\\''") : std::string(1, c);
        script += "'";
    }
    script += " \"$@\"\n";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0755);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, script.data(), script.size()) == static_cast<ssize_t>(script.size());
    return ::close(fd) == 0 && written;
}

void DaemonFixture::runOnClock(long long startSeconds) {
    m_clockStart = startSeconds;
    m_clockSetAtMs = steadyMs();
    timespec host{};
    ::clock_gettime(CLOCK_REALTIME, &host);
    m_clockSetAtHost = static_cast<double>(host.tv_sec) + static_cast<double>(host.tv_nsec) / 1e9;
}

// A daemon starts at the set clock's whole second that falls a whole
// number of seconds after the set (see the start): it runs ahead of the
// host by what the set clock was ahead of it then.
double DaemonFixture::clockOffsetSeconds() const {
    return m_clockStart < 0 ? 0.0 : static_cast<double>(m_clockStart) - m_clockSetAtHost;
}

long long DaemonFixture::clockSeconds() const {
    if (m_clockStart < 0)
        return static_cast<long long>(std::time(nullptr));
    return m_clockStart + (steadyMs() - m_clockSetAtMs) / 1000;
}

XCDateTime DaemonFixture::clockNow() const {
    return XCDateTime(static_cast<double>(clockSeconds()));
}

void DaemonFixture::limitOpenConnections(int open) {
    unsigned long limit = 16;
    while (XCHttpServer::descriptorBudget(limit, XCHttpServer::kDefaultOpenLimit).openLimit < open)
        ++limit;
    ASSERT_EQ(open, XCHttpServer::descriptorBudget(limit, XCHttpServer::kDefaultOpenLimit).openLimit);
    limitDescriptors(limit);
}

pid_t DaemonFixture::start(const std::vector<std::string>& args, const std::vector<std::string>& env) {
    m_earlierErrors.clear();
    m_earlierOutput.clear();
    return spawn(args, env);
}

pid_t DaemonFixture::spawn(const std::vector<std::string>& args, const std::vector<std::string>& env) {
    std::vector<std::string> argv = command(m_program.empty() ? binary() : m_program);
    argv.insert(argv.end(), args.begin(), args.end());
    if (m_descriptorLimit > 0) {
        // prlimit sets both limits and execs the daemon: the pid stays.
        const std::string limit = std::to_string(m_descriptorLimit);
        argv.insert(argv.begin(), {"/usr/bin/prlimit", "--nofile=" + limit + ":" + limit, "--"});
    }
    std::vector<std::string> environment;
    // An extra entry takes the place of an inherited one of the same name
    // (the first of two is the one a program reads).
    const auto replaced = [&env](const char* entry) {
        const char* equals = std::strchr(entry, '=');
        const size_t name = equals != nullptr ? static_cast<size_t>(equals - entry) : std::strlen(entry);
        for (const std::string& extra : env) {
            if (extra.size() > name && extra[name] == '=' && extra.compare(0, name, entry, name) == 0)
                return true;
        }
        return false;
    };
    for (char** e = environ; *e; ++e) {
        if (std::strncmp(*e, "TELVARO_", 8) != 0 && !replaced(*e))
            environment.push_back(*e);
    }
    environment.push_back("TELVARO_ROOT=" + m_root.path());
    if (m_clockStart >= 0 && !std::any_of(env.begin(), env.end(), [](const std::string& e) {
            return e.rfind("TELVARO_TEST_WALL_CLOCK=", 0) == 0;
        })) {
        // The daemon takes whole seconds: it starts at the set clock's next
        // whole second, so that each start's clock is behind the set one
        // by its own start-up alone and a restart never goes back past a
        // record the daemon before it stored.
        const long long elapsedMs = steadyMs() - m_clockSetAtMs;
        sleepMs(static_cast<int>(1000 - elapsedMs % 1000));
        environment.push_back("TELVARO_TEST_WALL_CLOCK=" +
                              std::to_string(m_clockStart + elapsedMs / 1000 + 1));
    }
    environment.insert(environment.end(), env.begin(), env.end());
    std::vector<char*> argp, envp;
    for (auto& a : argv)
        argp.push_back(const_cast<char*>(a.c_str()));
    argp.push_back(nullptr);
    for (auto& e : environment)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    const std::string out = at("stdout.txt");
    const std::string err = at("stderr.txt");

    // The daemon binds the port itself.
    releasePort();
    // posix_spawn, not fork: a fork of the sanitized test program copies
    // the page tables of its large mappings, which made the kernel's share
    // of a run of daemon tests larger than the tests' own.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, argp[0], &actions, nullptr, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        pid = -1;
    if (pid > 0)
        m_children.push_back(pid);
    return pid;
}

bool DaemonFixture::waitExit(pid_t pid, int timeoutMs, int& status) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(ceilingMs(timeoutMs));
    for (;;) {
        int raw = 0;
        const pid_t r = ::waitpid(pid, &raw, WNOHANG);
        if (r == pid) {
            status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
            return true;
        }
        if (r < 0 && errno != EINTR)
            return false;
        if (Clock::now() >= deadline)
            return false;
        sleepMs(20);
    }
}

int DaemonFixture::runToEnd(const std::vector<std::string>& args, int timeoutMs,
                            const std::vector<std::string>& env) {
    const pid_t pid = start(args, env);
    int status = -1;
    if (pid > 0 && waitExit(pid, timeoutMs, status))
        return status;
    if (pid > 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    return -1;
}

int DaemonFixture::stop(pid_t pid, int timeoutMs) {
    ::kill(pid, SIGTERM);
    int status = -1;
    const bool ended = waitExit(pid, timeoutMs, status);
    if (!ended) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    // Kept for its next start.
    holdPort();
    return ended ? status : -1;
}

bool DaemonFixture::waitForFile(const std::string& relative, int timeoutMs) const {
    const auto deadline = Clock::now() + std::chrono::milliseconds(ceilingMs(timeoutMs));
    while (Clock::now() < deadline) {
        if (!m_root.read(relative).empty())
            return true;
        sleepMs(20);
    }
    return false;
}

bool DaemonFixture::waitForHttp(int timeoutMs, std::string* answer) const {
    const auto deadline = Clock::now() + std::chrono::milliseconds(ceilingMs(timeoutMs));
    const std::string url = "http://127.0.0.1:" + std::to_string(m_port) + "/";
    while (Clock::now() < deadline) {
        const ProgramResult r = runProgram({"/usr/bin/curl", "-s", "-i", "--max-time", "3", url}, "", 5000);
        if (r.exitCode == 0 && r.output.compare(0, 5, "HTTP/") == 0) {
            if (answer)
                *answer = r.output;
            return true;
        }
        sleepMs(50);
    }
    return false;
}

std::vector<std::string> DaemonFixture::memoryEnvironment() {
    const char* asan = std::getenv("ASAN_OPTIONS");
    return {std::string("ASAN_OPTIONS=") + (asan != nullptr ? std::string(asan) + ":" : std::string()) +
            "quarantine_size_mb=0:thread_local_quarantine_size_kb=0"};
}

long DaemonFixture::statusKiB(pid_t pid, const std::string& field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind(field, 0) == 0)
            return std::atol(line.c_str() + field.size());
    return 0;
}

int DaemonFixture::openDescriptors(pid_t pid) {
    const std::string folder = "/proc/" + std::to_string(pid) + "/fd/";
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return -1;
    int count = 0;
    while (const dirent* entry = ::readdir(dir))
        count += entry->d_name[0] != '.' ? 1 : 0;
    ::closedir(dir);
    return count;
}

pid_t DaemonFixture::startServing(const std::vector<std::string>& env, const std::vector<std::string>& args) {
    m_root.makeDirs("run");
    m_earlierErrors.clear();
    m_earlierOutput.clear();
    // Another program of this machine may bind the fixture's port between
    // the probe and the daemon's own bind; the daemon then ends at once
    // without a pid file, and the start is tried again on another port.
    for (int attempt = 0;; ++attempt) {
        std::vector<std::string> arguments = {"-p" + at(kPidFile)};
        arguments.insert(arguments.end(), args.begin(), args.end());
        const pid_t pid = spawn(arguments, env);
        EXPECT_GT(pid, 0);
        if (pid <= 0)
            return pid;
        const auto deadline = Clock::now() + std::chrono::milliseconds(ceilingMs(kStartMs));
        bool ended = false;
        int status = 0;
        while (Clock::now() < deadline) {
            // A file left by an earlier run may already be there: only this
            // child's own pid means it has started.
            if (std::atoi(m_root.read(kPidFile).c_str()) == pid)
                return pid;
            if (waitExit(pid, 0, status)) {
                ended = true;
                break;
            }
            sleepMs(20);
        }
        // "Cannot listen on <address>:<port>: Address already in use".
        const std::string taken = ":" + std::to_string(m_port) + ": Address already in use\n";
        const std::string errors = stderrText();
        if (ended && attempt < 2 && status == kCannotListenStatus &&
            errors.find("Cannot listen on ") != std::string::npos &&
            errors.find(taken) != std::string::npos && moveToFreePort()) {
            // The next try truncates the file: what this one said is kept.
            m_earlierErrors = errors;
            m_earlierOutput += m_root.read("stdout.txt");
            continue;
        }
        ADD_FAILURE() << "the daemon wrote no pid file: " << errors;
        return pid;
    }
}

bool DaemonFixture::moveToFreePort() {
    const std::string engine = m_root.read("mnt/f1/engine.xml");
    const std::string current = "<port>" + std::to_string(m_port) + "</port>";
    const size_t at = engine.find(current);
    const int port = freePort();
    if (at == std::string::npos || port <= 0)
        return false;
    m_root.write("mnt/f1/engine.xml", engine.substr(0, at) + "<port>" + std::to_string(port) + "</port>" +
                                          engine.substr(at + current.size()));
    m_port = port;
    return true;
}
