#include "platform/XCDiskCalls.h"

#include <atomic>
#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<XCDiskCalls::Watcher*> g_watcher{nullptr};

} // namespace

XCDiskCalls::Watcher::~Watcher() = default;

void XCDiskCalls::setWatcher(Watcher* watcher) {
    g_watcher.store(watcher);
}

bool XCDiskCalls::syncData(int fd) {
    int result;
    do {
        result = ::fdatasync(fd);
    } while (result != 0 && errno == EINTR);
    if (result != 0)
        return false;
    if (Watcher* watcher = g_watcher.load())
        watcher->synced(fd);
    return true;
}

bool XCDiskCalls::syncFolder(const std::string& hostFolder) {
    const int fd = ::open(hostFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int result;
    do {
        result = ::fsync(fd);
    } while (result != 0 && errno == EINTR);
    const int error = errno;
    if (result == 0) {
        if (Watcher* watcher = g_watcher.load())
            watcher->synced(fd);
    }
    ::close(fd);
    errno = error;
    return result == 0;
}

int XCDiskCalls::renameNoReplace(const std::string& hostFrom, const std::string& hostTo) {
    if (Watcher* watcher = g_watcher.load())
        watcher->renaming(hostFrom, hostTo);
    if (::renameat2(AT_FDCWD, hostFrom.c_str(), AT_FDCWD, hostTo.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return -1;
    // The file system has no no-replace rename: a second name made with
    // link() fails where one stands, then the old name goes.
    if (::link(hostFrom.c_str(), hostTo.c_str()) == 0) {
        if (::unlink(hostFrom.c_str()) == 0)
            return 0;
        const int error = errno;
        ::unlink(hostTo.c_str());
        errno = error;
        return -1;
    }
    if (errno == EEXIST)
        return -1;
    // Nor links (a FAT card): a look at the new name first. The files it
    // serves are moved by one thread while their writers are held off.
    struct stat st {};
    if (::lstat(hostTo.c_str(), &st) == 0) {
        errno = EEXIST;
        return -1;
    }
    return ::rename(hostFrom.c_str(), hostTo.c_str());
}
