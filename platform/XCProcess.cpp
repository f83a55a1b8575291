#include "platform/XCProcess.h"

#include "platform/XCClock.h"
#include "platform/XCHostPath.h"

#include <cerrno>
#include <csignal>
#include <ctime>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// Moves a descriptor to 3 or above so that the child's reopening of the
// standard descriptors cannot overwrite it (the parent may run with 0-2
// closed).
int aboveStandard(int fd) {
    if (fd > 2)
        return fd;
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    ::close(fd);
    return moved;
}

void closeQuietly(int& fd) {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// Closes the descriptors from `first` to `last` (inclusive) in the child;
// `toEnd` closes every descriptor from `first` on, and `last` then bounds
// the fallback loop for kernels without close_range.
void closeRange(int first, int last, bool toEnd) {
    if (first > last)
        return;
#ifdef SYS_close_range
    const unsigned end = toEnd ? ~0u : static_cast<unsigned>(last);
    if (::syscall(SYS_close_range, static_cast<unsigned>(first), end, 0u) == 0)
        return;
#endif
    for (int fd = first; fd <= last; ++fd)
        ::close(fd);
}

int openPidFd(pid_t pid) {
#ifdef SYS_pidfd_open
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0u));
#else
    (void)pid;
    return -1;
#endif
}

// The child's part between fork and execve: only async-signal-safe calls.
[[noreturn]] void runChild(const char* program, char* const* args, int errorPipe, int highestFd,
                           unsigned delayMs, int inputFd) {
    // Handlers of the parent must not run here, and the program starts with
    // every signal at its default action and none blocked.
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    for (int sig = 1; sig < NSIG; ++sig)
        ::sigaction(sig, &dfl, nullptr); // fails harmlessly for KILL, STOP and unused numbers

    int err = 0;
    const int devNull = ::open("/dev/null", O_RDWR);
    if (devNull < 0) {
        err = errno;
    } else {
        for (int fd = 0; fd <= 2 && err == 0; ++fd) {
            if (fd != devNull && ::dup2(devNull, fd) < 0)
                err = errno;
        }
        if (devNull > 2)
            ::close(devNull);
        if (err == 0 && inputFd > 2 && ::dup2(inputFd, 0) < 0)
            err = errno;
    }
    if (err == 0) {
        closeRange(3, errorPipe - 1, false);
        closeRange(errorPipe + 1, highestFd, true);

        timespec rest{static_cast<time_t>(delayMs / 1000u), static_cast<long>(delayMs % 1000u) * 1000000L};
        while (::nanosleep(&rest, &rest) != 0 && errno == EINTR) {
        }

        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::execve(program, args, environ);
        err = errno;
    }
    ssize_t ignored = ::write(errorPipe, &err, sizeof err);
    (void)ignored;
    ::_exit(XCProcess::NOT_RUN_STATUS);
}

// True when the component ".." appears in the path.
bool climbsUp(const std::string& path) {
    for (size_t pos = path.find(".."); pos != std::string::npos; pos = path.find("..", pos + 1)) {
        const bool startsComponent = pos == 0 || path[pos - 1] == '/';
        const bool endsComponent = pos + 2 == path.size() || path[pos + 2] == '/';
        if (startsComponent && endsComponent)
            return true;
    }
    return false;
}

// Under a root only absolute paths that stay below it lead to a program.
bool isRunnableUnderRoot(const std::string& program, std::string& hostPath) {
    if (program.empty() || program[0] != '/' || climbsUp(program))
        return false;
    hostPath = XCHostPath::map(program);
    struct stat st {};
    return ::stat(hostPath.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(hostPath.c_str(), X_OK) == 0;
}

} // namespace

std::string XCProcess::startProblem(const std::string& program) {
    if (program.empty())
        return "there is no program";
    if (XCHostPath::hasRoot()) {
        std::string hostPath;
        if (isRunnableUnderRoot(program, hostPath))
            return std::string();
        if (program[0] != '/' || climbsUp(program))
            return "it is no absolute path below the host root " + XCHostPath::root() + "/";
        return "there is no executable file " + hostPath + " (programs are looked for under the host root " +
               XCHostPath::root() + "/)";
    }
    struct stat st {};
    if (::stat(program.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(program.c_str(), X_OK) == 0)
        return std::string();
    return "there is no executable file " + program;
}

XCProcess::XCProcess() : m_pid(-1), m_errorPipe(-1), m_waited(false) {}

XCProcess::~XCProcess() {
    closeQuietly(m_errorPipe);
}

pid_t XCProcess::pid() const {
    return m_pid;
}

bool XCProcess::start(const std::vector<std::string>& argv, unsigned delayMs, int inputFd) {
    if (m_pid != -1 && !m_waited)
        return false;
    m_pid = -1;
    m_waited = false;
    m_result = Result();
    closeQuietly(m_errorPipe);

    if (argv.empty() || argv[0].empty())
        return false;
    // An argument with a NUL would reach the program cut short.
    for (const std::string& a : argv)
        if (a.find('\0') != std::string::npos)
            return false;

    std::string hostPath = argv[0];
    if (XCHostPath::hasRoot() && !isRunnableUnderRoot(argv[0], hostPath))
        return false;

    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    // Bound of the descriptor loop where close_range is missing.
    rlimit lim{};
    int highestFd = 1023;
    if (::getrlimit(RLIMIT_NOFILE, &lim) == 0 && lim.rlim_cur != RLIM_INFINITY && lim.rlim_cur > 0)
        highestFd = static_cast<int>(lim.rlim_cur > 1048576 ? 1048576 : lim.rlim_cur) - 1;

    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return false;
    fds[0] = aboveStandard(fds[0]);
    fds[1] = aboveStandard(fds[1]);
    if (fds[0] < 0 || fds[1] < 0) {
        closeQuietly(fds[0]);
        closeQuietly(fds[1]);
        return false;
    }
    // The input must lie above the standard descriptors, which the child
    // points at /dev/null before it takes its input.
    int input = inputFd;
    if (inputFd >= 0 && inputFd <= 2) {
        input = ::fcntl(inputFd, F_DUPFD_CLOEXEC, 3);
        if (input < 0) {
            closeQuietly(fds[0]);
            closeQuietly(fds[1]);
            return false;
        }
    }

    // No signal handler may run in the child before it has reset them.
    sigset_t all, previous;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    const pid_t pid = ::fork();
    if (pid == 0)
        runChild(hostPath.c_str(), args.data(), fds[1], highestFd, delayMs, input);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);

    ::close(fds[1]);
    if (input != inputFd)
        closeQuietly(input);
    if (pid < 0) {
        ::close(fds[0]);
        return false;
    }
    m_pid = pid;
    m_errorPipe = fds[0];
    return true;
}

XCProcess::Result XCProcess::wait(int timeoutMs) {
    if (m_pid == -1)
        return Result();
    if (m_waited)
        return m_result;

    const bool limited = timeoutMs >= 0;
    const uint64_t deadline = XCClock::monotonicMs() + (limited ? static_cast<uint64_t>(timeoutMs) : 0u);
    auto remaining = [&]() -> int {
        if (!limited)
            return -1;
        const uint64_t now = XCClock::monotonicMs();
        return now >= deadline ? 0 : static_cast<int>(deadline - now);
    };

    Result r;
    bool expired = false;

    // The error pipe closes without data when execve succeeded.
    bool execKnown = false;
    while (!execKnown && !expired) {
        pollfd p{m_errorPipe, POLLIN, 0};
        const int n = ::poll(&p, 1, remaining());
        if (n < 0 && errno != EINTR) {
            break;
        } else if (n == 0) {
            expired = true;
        } else if (n > 0) {
            int childErrno = 0;
            const ssize_t got = ::read(m_errorPipe, &childErrno, sizeof childErrno);
            if (got < 0 && errno == EINTR)
                continue;
            r.started = got == 0;
            execKnown = true;
        }
    }
    closeQuietly(m_errorPipe);

    int status = 0;
    bool reaped = false;
    if (!expired) {
        if (!limited) {
            pid_t w;
            while ((w = ::waitpid(m_pid, &status, 0)) < 0 && errno == EINTR) {
            }
            reaped = w == m_pid;
        } else {
            int pidFd = openPidFd(m_pid);
            for (;;) {
                const pid_t w = ::waitpid(m_pid, &status, WNOHANG);
                if (w == m_pid) {
                    reaped = true;
                    break;
                }
                if (w < 0 && errno != EINTR)
                    break;
                const int left = remaining();
                if (left == 0) {
                    expired = true;
                    break;
                }
                if (pidFd >= 0) {
                    pollfd p{pidFd, POLLIN, 0};
                    ::poll(&p, 1, left);
                } else {
                    XCClock::sleepMs(left < 5 ? static_cast<uint64_t>(left) : 5u);
                }
            }
            closeQuietly(pidFd);
        }
    }
    if (expired) {
        ::kill(m_pid, SIGKILL);
        pid_t w;
        while ((w = ::waitpid(m_pid, &status, 0)) < 0 && errno == EINTR) {
        }
        reaped = w == m_pid;
        r.timedOut = true;
    }

    if (reaped) {
        r.rawStatus = status;
        if (WIFSIGNALED(status))
            r.signal = WTERMSIG(status);
        if (r.started && !r.timedOut && WIFEXITED(status)) {
            r.exited = true;
            r.exitCode = WEXITSTATUS(status);
        }
    }
    m_waited = true;
    m_result = r;
    return r;
}

XCProcess::Result XCProcess::run(const std::vector<std::string>& argv, int timeoutMs, int inputFd) {
    XCProcess process;
    if (!process.start(argv, 0, inputFd))
        return Result();
    return process.wait(timeoutMs);
}
