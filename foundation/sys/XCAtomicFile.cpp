#include "foundation/sys/XCAtomicFile.h"

#include "platform/XCFileMode.h"

#include <cerrno>
#include <cstdlib>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Makes the rename itself durable.
void syncFolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Whether the name is one mkostemp gave a temporary file of ours:
// "." + name + ".tmp-" + six characters.
bool isTemporaryName(const char* name) {
    const std::string n(name);
    const size_t at = n.rfind(".tmp-");
    return n.size() > 1 && n[0] == '.' && at != std::string::npos && at >= 2 && n.size() - at == 11;
}

// Creates the temporary file and takes its lock. The cleaner of stale
// temporaries might remove the file between its creation and the lock, so
// the path must still name the locked file afterwards; otherwise the
// creation is tried again.
int createLockedTemporary(std::vector<char>& pattern) {
    const std::vector<char> original = pattern;
    for (int attempt = 0; attempt < 8; ++attempt) {
        pattern = original;
        const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (fd < 0)
            return -1;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::unlink(pattern.data());
            ::close(fd);
            continue;
        }
        struct stat byPath {};
        struct stat byFd {};
        if (::fstat(fd, &byFd) == 0 && ::lstat(pattern.data(), &byPath) == 0 &&
            byPath.st_ino == byFd.st_ino && byPath.st_dev == byFd.st_dev)
            return fd;
        ::close(fd);
    }
    errno = EAGAIN;
    return -1;
}

} // namespace

int XCAtomicFile::removeStaleTemporaries(const std::string& hostFolder) {
    const std::string folder = hostFolder.empty() ? std::string(".") : hostFolder;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return 0;
    const int dirFd = ::dirfd(dir);
    int removed = 0;
    while (struct dirent* entry = ::readdir(dir)) {
        if (!isTemporaryName(entry->d_name))
            continue;
        const int fd = ::openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            continue;
        struct stat st {};
        // A lock taken here means no replacement holds the file any more:
        // its writer ended without committing or abandoning it.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::unlinkat(dirFd, entry->d_name, 0) == 0)
            ++removed;
        ::close(fd);
    }
    ::closedir(dir);
    return removed;
}

XCAtomicFile::XCAtomicFile() : m_fd(-1), m_ok(false) {}

XCAtomicFile::~XCAtomicFile() {
    abandon();
}

bool XCAtomicFile::open(const std::string& path, unsigned mode) {
    abandon();
    m_ok = false;
    if (path.empty() || path.back() == '/')
        return false;
    // A symbolic link stays: the file it points at is replaced, as writing
    // through the link would.
    std::string hostPath = path;
    struct stat link {};
    if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        if (char* resolved = ::realpath(path.c_str(), nullptr)) {
            hostPath = resolved;
            std::free(resolved);
        }
    }
    const size_t slash = hostPath.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : hostPath.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? hostPath : hostPath.substr(slash + 1);

    std::string temp = folder + "." + name + ".tmp-XXXXXX";
    std::vector<char> buffer(temp.begin(), temp.end());
    buffer.push_back('\0');
    const int fd = createLockedTemporary(buffer);
    if (fd < 0)
        return false;

    // A new file's bits are cut by the umask as open(O_CREAT) would cut
    // them: fchmod alone would give them whole.
    struct stat st {};
    unsigned bits = XCFileMode::forNewFile(mode);
    if (::stat(hostPath.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        bits = st.st_mode & 07777;
    if (::fchmod(fd, bits) != 0) {
        ::close(fd);
        ::unlink(buffer.data());
        return false;
    }
    m_fd = fd;
    m_ok = true;
    m_target = hostPath;
    m_temp = buffer.data();
    return true;
}

bool XCAtomicFile::writeFully(int fd, const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool XCAtomicFile::write(const void* data, size_t size) {
    if (m_fd < 0 || !m_ok || !writeFully(m_fd, data, size))
        m_ok = false;
    return m_ok;
}

bool XCAtomicFile::commit() {
    if (m_fd < 0)
        return false;
    bool ok = m_ok;
    if (ok && ::fsync(m_fd) != 0)
        ok = false;
    if (::close(m_fd) != 0)
        ok = false;
    m_fd = -1;
    if (ok && ::rename(m_temp.c_str(), m_target.c_str()) != 0)
        ok = false;
    if (!ok)
        ::unlink(m_temp.c_str());
    else
        syncFolderOf(m_target);
    m_temp.clear();
    m_ok = ok;
    return ok;
}

void XCAtomicFile::abandon() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
        ::unlink(m_temp.c_str());
    }
    m_temp.clear();
    m_ok = false;
}
