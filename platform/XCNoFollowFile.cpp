#include "platform/XCNoFollowFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/XCFileMode.h"
#include "platform/XCHostPath.h"

namespace {

bool readOpenedFile(int fd, size_t limit, std::string& out) {
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    out.clear();
    char buffer[4096];
    while (out.size() < limit) {
        const size_t want = std::min(sizeof buffer, limit - out.size());
        const ssize_t n = ::read(fd, buffer, want);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
            return false;
        }
        if (n == 0)
            break;
        out.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return true;
}

} // namespace

bool XCNoFollowFile::read(const char* systemPath, size_t limit, std::string& out) {
    const std::string path = XCHostPath::map(systemPath);
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    return fd >= 0 && readOpenedFile(fd, limit, out);
}

bool XCNoFollowFile::readBounded(const char* systemPath, size_t limit, std::string& out) {
    const std::string path = XCHostPath::map(systemPath);
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    return fd >= 0 && readOpenedFile(fd, limit, out);
}

bool XCNoFollowFile::replace(const char* systemPath, const std::string& bytes, unsigned mode) {
    const std::string target = XCHostPath::map(systemPath);
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    std::string pattern = folder + "." + name + ".tmp-XXXXXX";
    std::vector<char> temp(pattern.begin(), pattern.end());
    temp.push_back('\0');
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = true;
    size_t done = 0;
    while (ok && done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            ok = false;
        else
            done += static_cast<size_t>(n);
    }
    ok = ok && ::fchmod(fd, static_cast<mode_t>(XCFileMode::forNewFile(mode & 0777))) == 0;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temp.data(), target.c_str()) == 0;
    if (!ok)
        ::unlink(temp.data());
    return ok;
}
