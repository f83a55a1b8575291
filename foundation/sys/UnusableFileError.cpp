/*
 * Carries a file's name and the reason it is refused, and finds that reason by trying the file in
 * steps: stat, type, open, then a one-byte read. The first step that fails gives the answer;
 * unparsed is left for a file that can be read.
 */
#include "foundation/sys/UnusableFileError.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/XCHostPath.h"

UnusableFileError::UnusableFileError(const std::string& file, const std::string& why, const char* message)
    : CoreException(3, message), m_file(file), m_why(why) {}

std::string UnusableFileError::fileReason(const std::string& file, const char* unparsed) {
    const std::string host = XCHostPath::map(file.c_str());
    struct stat st {};
    if (::stat(host.c_str(), &st) != 0)
        return errno == ENOENT ? std::string("missing") : std::string(std::strerror(errno));
    // Checked before open, because opening a FIFO for reading would block until a writer came.
    if (!S_ISREG(st.st_mode))
        return "not a regular file";
    const int fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::strerror(errno);
    char byte = 0;
    const ssize_t got = ::read(fd, &byte, 1);
    // Saved at once because close may overwrite errno.
    const int error = errno;
    ::close(fd);
    if (got < 0)
        return std::strerror(error);
    return unparsed;
}
