/*
 * Finds directories by probing the disk on each call, with nothing cached. The share and zone
 * lookups test fixed folders with stat and fall back on the executable's directory. Probes go
 * through XCHostPath::map, whereas the fixed paths returned carry no host root.
 */
#include "foundation/sys/ProgramDirectories.h"

#include "foundation/text/TextEncoding.h"
#include "platform/XCHostPath.h"

#include <climits>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

bool directoryExists(const char* systemPath) {
    struct stat st {};
    return ::stat(XCHostPath::map(systemPath).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

XCWString getExecutableDirectory() {
    const std::string link = XCHostPath::map("/proc/" + std::to_string(::getpid()) + "/exe");
    char target[PATH_MAX];
    const ssize_t n = ::readlink(link.c_str(), target, sizeof target);
    // readlink writes no terminator and cuts silently, so a result that fills the buffer may be
    // incomplete and counts as unreadable.
    if (n <= 0 || static_cast<size_t>(n) >= sizeof target)
        return XCWString(L"./");
    std::string path(target, static_cast<size_t>(n));
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return XCWString(L"./");
    // "/opt/app/run" becomes "/opt/app/"; the slash stays because getZoneinfoDirectory appends its
    // folder name directly.
    path.resize(slash + 1);
    XCString narrow;
    narrow.assignChars(path.data(), static_cast<int32_t>(path.size()));
    XCWString wide;
    utf8ToWide(wide, narrow);
    return wide;
}

XCWString getShareDirectory() {
    if (directoryExists("/usr/share/telvaro"))
        return XCWString(L"/usr/share/telvaro/");
    if (directoryExists("/usr/local/share/telvaro"))
        return XCWString(L"/usr/local/share/telvaro/");
    return getExecutableDirectory();
}

XCWString getZoneinfoDirectory() {
    if (directoryExists("/usr/share/zoneinfo"))
        return XCWString(L"/usr/share/zoneinfo/");
    return concat(getExecutableDirectory(), L"zoneinfo/");
}
