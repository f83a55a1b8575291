#include "platform/XCHostReboot.h"

#include "platform/XCHostPath.h"
#include "platform/XCProcess.h"

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool rebootCreateParents(const std::string& hostPath) {
    for (size_t pos = hostPath.find('/', 1); pos != std::string::npos; pos = hostPath.find('/', pos + 1)) {
        const std::string folder = hostPath.substr(0, pos);
        if (::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

bool recordRebootRequest(const std::string& program, unsigned delayMs) {
    const std::string path = XCHostPath::map(XCHostReboot::REBOOT_REQUEST_FILE);
    if (!rebootCreateParents(path))
        return false;
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const std::string line = program + " " + std::to_string(delayMs) + "\n";
    bool ok = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    if (::close(fd) != 0)
        ok = false;
    return ok;
}

} // namespace

const char* const XCHostReboot::REBOOT_REQUEST_FILE = "/var/lib/telvaro/reboot-requests";

bool XCHostReboot::exists(const std::string& program) {
    const std::string hostPath = XCHostPath::map(program);
    return ::access(hostPath.c_str(), F_OK) == 0;
}

bool XCHostReboot::start(const std::string& program, unsigned delayMs) {
    if (XCHostPath::hasRoot())
        return recordRebootRequest(program, delayMs);
    XCProcess process;
    return process.start({program}, delayMs);
}
