#include "foundation/sys/XCAtomicFile.h"

#include <cerrno>
#include <cstdlib>
#include <vector>

#include <fcntl.h>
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

} // namespace

XCAtomicFile::XCAtomicFile() : m_fd(-1), m_ok(false) {}

XCAtomicFile::~XCAtomicFile() { abandon(); }

bool XCAtomicFile::open(const std::string& hostPath, unsigned mode) {
    abandon();
    m_ok = false;
    if (hostPath.empty() || hostPath.back() == '/')
        return false;
    const size_t slash = hostPath.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : hostPath.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? hostPath : hostPath.substr(slash + 1);

    std::string temp = folder + "." + name + ".tmp-XXXXXX";
    std::vector<char> buffer(temp.begin(), temp.end());
    buffer.push_back('\0');
    const int fd = ::mkostemp(buffer.data(), O_CLOEXEC);
    if (fd < 0)
        return false;

    struct stat st {};
    unsigned bits = mode & 07777;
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

bool XCAtomicFile::write(const void* data, size_t size) {
    if (m_fd < 0) {
        m_ok = false;
        return false;
    }
    const char* p = static_cast<const char*>(data);
    while (size > 0 && m_ok) {
        const ssize_t n = ::write(m_fd, p, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            m_ok = false;
        } else if (n == 0) {
            m_ok = false;
        } else {
            p += n;
            size -= static_cast<size_t>(n);
        }
    }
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
