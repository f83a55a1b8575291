#include "platform/XCClock.h"

#include "platform/XCHostPath.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

std::atomic<XCClock::WallSource> g_wallSource{nullptr};
std::atomic<XCClock::RecordedSetFollower> g_recordedSetFollower{nullptr};

timespec monotonicNow() {
    timespec ts{};
    // CLOCK_MONOTONIC cannot fail on Linux with a valid buffer.
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts;
}

// Creates the missing folders of a host path's parent, one at a time.
bool createParentFolders(const std::string& hostPath) {
    for (size_t pos = hostPath.find('/', 1); pos != std::string::npos; pos = hostPath.find('/', pos + 1)) {
        const std::string folder = hostPath.substr(0, pos);
        if (::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

bool recordClockRequest(int64_t unixSeconds, int32_t microseconds) {
    const std::string path = XCHostPath::map(XCClock::CLOCK_REQUEST_FILE);
    if (!createParentFolders(path))
        return false;
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    char line[64];
    const int n = std::snprintf(line, sizeof line, "%lld.%06d\n", static_cast<long long>(unixSeconds),
                                static_cast<int>(microseconds));
    bool ok = n > 0 && ::write(fd, line, static_cast<size_t>(n)) == n;
    if (::close(fd) != 0)
        ok = false;
    return ok;
}

// Sleeps until the monotonic clock has advanced by the given time. An
// absolute deadline makes a sleep resumed after a signal end on time.
void sleepFor(uint64_t seconds, long nanoseconds) {
    if (seconds == 0 && nanoseconds == 0)
        return;
    timespec deadline = monotonicNow();
    // Far beyond any real wait; keeps the sum inside time_t.
    const uint64_t maxSeconds = static_cast<uint64_t>(1) << 40;
    deadline.tv_sec += static_cast<time_t>(seconds < maxSeconds ? seconds : maxSeconds);
    deadline.tv_nsec += nanoseconds;
    if (deadline.tv_nsec >= 1000000000L) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000L;
    }
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
    }
}

} // namespace

const char* const XCClock::CLOCK_REQUEST_FILE = "/var/lib/telvaro/clock-requests";

uint64_t XCClock::monotonicMs() {
    const timespec ts = monotonicNow();
    return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

uint64_t XCClock::monotonicUs() {
    const timespec ts = monotonicNow();
    return static_cast<uint64_t>(ts.tv_sec) * 1000000u + static_cast<uint64_t>(ts.tv_nsec) / 1000u;
}

int64_t XCClock::wallUs() {
    if (WallSource source = g_wallSource.load())
        return source();
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

void XCClock::setWallSource(WallSource source) {
    g_wallSource.store(source);
}

void XCClock::setRecordedSetFollower(RecordedSetFollower follower) {
    g_recordedSetFollower.store(follower);
}

bool XCClock::setSystemTime(int64_t unixSeconds, int32_t microseconds) {
    if (microseconds < 0 || microseconds > 999999)
        return false;
    if (XCHostPath::hasRoot()) {
        if (!recordClockRequest(unixSeconds, microseconds))
            return false;
        if (RecordedSetFollower follower = g_recordedSetFollower.load())
            follower(unixSeconds, microseconds);
        return true;
    }
    timeval tv{};
    tv.tv_sec = static_cast<time_t>(unixSeconds);
    tv.tv_usec = microseconds;
    if (static_cast<int64_t>(tv.tv_sec) != unixSeconds)
        return false;
    return ::settimeofday(&tv, nullptr) == 0;
}

void XCClock::sleepMs(uint64_t ms) {
    sleepFor(ms / 1000u, static_cast<long>(ms % 1000u) * 1000000L);
}

void XCClock::sleepUs(uint64_t us) {
    sleepFor(us / 1000000u, static_cast<long>(us % 1000000u) * 1000L);
}

void XCClock::sleepUntilUs(uint64_t monotonicUs) {
    timespec deadline{};
    deadline.tv_sec = static_cast<time_t>(monotonicUs / 1000000u);
    deadline.tv_nsec = static_cast<long>(monotonicUs % 1000000u) * 1000L;
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
    }
}
