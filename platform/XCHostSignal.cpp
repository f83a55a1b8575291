#include "platform/XCHostSignal.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "platform/XCHostPath.h"

namespace {

// The most of a pid file that is read.
const size_t kPidFileLimit = 500;
// The most of a command line that is read.
const size_t kCommandLineLimit = 4096;

std::string lastPathComponent(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool isInterpreterName(const std::string& name) {
    return name == "sh" || name == "bash" || name == "dash" || name.rfind("python", 0) == 0 ||
           name.rfind("perl", 0) == 0;
}

// Reads at most limit bytes of an open descriptor.
std::string readUpTo(int fd, size_t limit) {
    std::string out;
    char buffer[512];
    while (out.size() < limit) {
        const size_t want = std::min(sizeof buffer, limit - out.size());
        const ssize_t n = ::read(fd, buffer, want);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        out.append(buffer, static_cast<size_t>(n));
    }
    return out;
}

bool readPidFile(const char* systemPath, std::string& out) {
    const std::string path = XCHostPath::map(systemPath);
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    const bool usable =
        ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && (st.st_uid == 0 || st.st_uid == ::geteuid());
    if (usable)
        out = readUpTo(fd, kPidFileLimit);
    ::close(fd);
    return usable;
}

int openProcessHandle(pid_t pid) {
#ifdef SYS_pidfd_open
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    errno = ENOSYS;
    return -1;
#endif
}

int sendThroughHandle(int handle, int signalNumber) {
#ifdef SYS_pidfd_send_signal
    return static_cast<int>(::syscall(SYS_pidfd_send_signal, handle, signalNumber, nullptr, 0));
#else
    (void)handle;
    (void)signalNumber;
    errno = ENOSYS;
    return -1;
#endif
}

} // namespace

pid_t XCHostSignal::parseProcessId(const std::string& text) {
    const std::string line = text.substr(0, text.find('\n'));
    size_t begin = 0;
    size_t end = line.size();
    while (begin < end && (line[begin] == ' ' || line[begin] == '\t'))
        ++begin;
    while (end > begin && (line[end - 1] == ' ' || line[end - 1] == '\t' || line[end - 1] == '\r'))
        --end;
    if (begin == end || end - begin > 10)
        return -1;
    long long value = 0;
    for (size_t i = begin; i < end; ++i) {
        if (line[i] < '0' || line[i] > '9')
            return -1;
        value = value * 10 + (line[i] - '0');
    }
    if (value <= 0 || value > INT_MAX)
        return -1;
    return static_cast<pid_t>(value);
}

bool XCHostSignal::commandLineNames(pid_t pid, const std::string& programName) {
    if (pid <= 0 || programName.empty())
        return false;
    const std::string path = "/proc/" + std::to_string(pid) + "/cmdline";
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const std::string line = readUpTo(fd, kCommandLineLimit);
    ::close(fd);
    std::vector<std::string> args;
    size_t start = 0;
    while (start < line.size() && args.size() < 2) {
        size_t zero = line.find('\0', start);
        if (zero == std::string::npos)
            zero = line.size();
        args.push_back(line.substr(start, zero - start));
        start = zero + 1;
    }
    if (args.empty() || args[0].empty())
        return false;
    const std::string first = lastPathComponent(args[0]);
    if (first == programName)
        return true;
    return args.size() > 1 && isInterpreterName(first) && lastPathComponent(args[1]) == programName;
}

XCHostSignal::Outcome XCHostSignal::signalFromPidFile(const char* pidFileSystemPath,
                                                      const std::string& programName, int signalNumber) {
    std::string text;
    if (!readPidFile(pidFileSystemPath, text))
        return NoPidFile;
    const pid_t pid = parseProcessId(text);
    if (pid <= 0 || pid == ::getpid())
        return NotAProcessId;
    // A process handle keeps the id from being reused between the check of
    // the command line and the signal.
    const int handle = openProcessHandle(pid);
    if (handle < 0 && errno == ESRCH)
        return NotRunning;
    Outcome outcome = Signalled;
    if (!commandLineNames(pid, programName)) {
        outcome = ::kill(pid, 0) == 0 || errno == EPERM ? OtherProgram : NotRunning;
    } else if (handle >= 0) {
        if (sendThroughHandle(handle, signalNumber) != 0)
            outcome = errno == ESRCH ? NotRunning : SendFailed;
    } else if (::kill(pid, signalNumber) != 0) {
        outcome = errno == ESRCH ? NotRunning : SendFailed;
    }
    if (handle >= 0)
        ::close(handle);
    return outcome;
}
