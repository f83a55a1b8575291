/*
 * Turns printf-style calls into one finished text each, then hands it to standard error or to the
 * debug log file. The wide writers go through a fixed buffer and a UTF-8 conversion, the narrow
 * ones through a string sized by a first formatting pass. Two process-wide atomics stand apart
 * from that path, the last time stamp given out and the verbose switch, so threads can use both
 * without a lock.
 */
#include "foundation/sys/Diagnostics.h"

#include "foundation/sys/XCAtomicFile.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/text/XCStringT.h"
#include "platform/XCClock.h"
#include "platform/XCHostPath.h"

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <cwchar>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Beside the log files, where only the daemon writes: a fixed name in the
// shared "/tmp" could be taken by another local user first.
const char* const kDebugLogPath = "/var/log/debug.txt";

namespace {

const size_t kBufferUnits = 4096;

std::atomic<uint32_t> g_lastStamp{0};

// Formats into the fixed buffer; text that does not fit is cut.
// The text's UTF-8 form.
XCString formatWideUtf8(const wchar_t* format, va_list args) {
    std::vector<wchar_t> buffer(kBufferUnits, 0);
    if (format && std::vswprintf(buffer.data(), kBufferUnits, format, args) < 0) {
        // vswprintf reports a cut text as an error; keep what it wrote.
        buffer[kBufferUnits - 1] = 0;
    }
    XCString utf8;
    wideToUtf8(utf8, XCWString(buffer.data()));
    return utf8;
}

std::string formatNarrow(const char* format, va_list args) {
    if (!format)
        return std::string();
    // The measuring pass uses up the list it is given, so it gets a copy and args stays fresh for
    // the second pass.
    va_list copy;
    va_copy(copy, args);
    const int needed = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (needed <= 0)
        return std::string();
    // One byte more than the text, for vsnprintf's terminator: "abc" needs 3, is written into 4
    // and resized to 3.
    std::string text(static_cast<size_t>(needed) + 1, '\0');
    std::vsnprintf(&text[0], text.size(), format, args);
    text.resize(static_cast<size_t>(needed));
    return text;
}

void appendToDebugLog(const char* p, size_t n) {
    const std::string path = XCHostPath::map(kDebugLogPath);
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    // Only a regular file of the daemon's own user is written to.
    struct stat st;
    // The checks read the open descriptor, not the path, so they hold for the very file that is
    // written.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid())
        XCAtomicFile::writeFully(fd, p, n);
    ::close(fd);
}

} // namespace

void warnW(const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    const XCString utf8 = formatWideUtf8(format, args);
    va_end(args);
    // The write below bypasses stdio, so text still buffered for stderr must go out first to keep
    // its order.
    std::fflush(stderr);
    XCAtomicFile::writeFully(STDERR_FILENO, utf8.data(), static_cast<size_t>(utf8.length()));
    std::fflush(stdout);
}

void warn(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = formatNarrow(format, args);
    va_end(args);
    if (text.size() > kBufferUnits - 1)
        text.resize(kBufferUnits - 1);
    std::fputs(text.c_str(), stderr);
    std::fflush(stderr);
}

void debugLogW(const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    const XCString utf8 = formatWideUtf8(format, args);
    va_end(args);
    appendToDebugLog(utf8.data(), static_cast<size_t>(utf8.length()));
}

void debugLog(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = formatNarrow(format, args);
    va_end(args);
    appendToDebugLog(text.data(), text.size());
}

uint32_t makeUniqueTimeStamp() {
    const time_t now = static_cast<time_t>(XCClock::wallUs() / 1000000);
    struct tm local {};
    localtime_r(&now, &local);
    const uint32_t packed = (static_cast<uint32_t>(local.tm_year + 1900 - 1999) & 0x0Fu) << 28 |
                            (static_cast<uint32_t>(local.tm_mon) & 0x0Fu) << 24 |
                            (static_cast<uint32_t>(local.tm_mday) & 0x1Fu) << 19 |
                            (static_cast<uint32_t>(local.tm_hour) & 0x1Fu) << 14 |
                            (static_cast<uint32_t>(local.tm_min) & 0x3Fu) << 8 |
                            (static_cast<uint32_t>(local.tm_sec) & 0x3Fu) << 2;
    // The two low bits of packed are 0, which leaves room for four stamps a second: at second 10
    // the low byte runs 40, 41, 42, 43. A fifth call takes 44, the base of second 11, and that
    // second then counts on from 45.
    uint32_t last = g_lastStamp.load();
    uint32_t next;
    // A failed exchange reloads last, so next is worked out again from the stamp another thread
    // stored.
    do {
        next = packed > last ? packed : last + 1;
    } while (!g_lastStamp.compare_exchange_weak(last, next));
    return next;
}

namespace {
std::atomic<bool> g_verboseDiagnostics{false};
}

void setVerboseDiagnostics(bool on) {
    g_verboseDiagnostics.store(on, std::memory_order_relaxed);
}

bool verboseDiagnostics() {
    return g_verboseDiagnostics.load(std::memory_order_relaxed);
}
