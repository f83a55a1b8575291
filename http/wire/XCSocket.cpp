#include "http/wire/XCSocket.h"

#include <atomic>
#include <cerrno>
#include <cstring>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <chrono>
#include <mutex>

#include "foundation/sys/FileSystemCalls.h"
#include "foundation/sys/WidePath.h"

namespace {

// How often a wait with an abandon flag looks at it.
const int kAbandonSliceMs = 100;

// Waits for the events on fd; true when they came within waitMs (a negative
// wait waits without limit). A handled signal does not end the wait early.
// With an abandon flag the wait is made in slices and ends, false, once the
// flag is set.
bool waitFor(int fd, short events, int waitMs, const std::atomic<bool>* abandon = nullptr) {
    struct pollfd p;
    p.fd = fd;
    p.events = events;
    p.revents = 0;
    const auto began = std::chrono::steady_clock::now();
    for (;;) {
        int slice = waitMs < 0 ? -1 : waitMs;
        if (abandon != nullptr) {
            if (abandon->load())
                return false;
            int left = -1;
            if (waitMs >= 0) {
                const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::steady_clock::now() - began)
                                        .count();
                left = waited >= waitMs ? 0 : waitMs - static_cast<int>(waited);
            }
            slice = left < 0 || left > kAbandonSliceMs ? kAbandonSliceMs : left;
        }
        const int n = ::poll(&p, 1, slice);
        if (n < 0 && errno == EINTR)
            continue;
        if (n != 0 || abandon == nullptr || slice == waitMs)
            return n > 0;
        if (waitMs >= 0 && std::chrono::steady_clock::now() - began >= std::chrono::milliseconds(waitMs))
            return false;
    }
}

int closeDescriptor(int fd) {
    // The descriptor is gone after close whatever it reports, so it is not
    // retried on EINTR.
    return ::close(fd);
}

} // namespace

XCSocket::XCSocket() : m_fd(-1), m_received(0) {}

XCSocket::~XCSocket() {
    close();
}

XCSocket::XCSocket(XCSocket&& other) noexcept
    : m_fd(other.m_fd), m_received(other.m_received), m_held(std::move(other.m_held)),
      m_heldAt(other.m_heldAt), m_clientFraming(other.m_clientFraming),
      m_closeAfterAnswer(other.m_closeAfterAnswer), m_deferAllowed(other.m_deferAllowed),
      m_unsentLimit(other.m_unsentLimit), m_unsentWaitMs(other.m_unsentWaitMs),
      m_unsent(std::move(other.m_unsent)), m_unsentAt(other.m_unsentAt),
      m_unsentFileLimit(other.m_unsentFileLimit), m_fileFd(other.m_fileFd),
      m_fileWritten(other.m_fileWritten), m_fileRead(other.m_fileRead), m_deferring(other.m_deferring),
      m_deferredDueMs(other.m_deferredDueMs), m_deferred(std::move(other.m_deferred)) {
    other.m_fileFd = -1;
    other.m_fileWritten = 0;
    other.m_fileRead = 0;
    other.m_unsentLimit = 0;
    other.dropUnsent();
    other.m_deferAllowed = false;
    other.m_deferring = false;
    other.m_clientWait = nullptr;
    other.m_fd = -1;
    other.m_received = 0;
    other.dropHeld();
    noteUnsent();
}

XCSocket& XCSocket::operator=(XCSocket&& other) noexcept {
    if (this != &other) {
        close();
        m_fd = other.m_fd;
        m_received = other.m_received;
        m_held = std::move(other.m_held);
        m_heldAt = other.m_heldAt;
        m_clientFraming = other.m_clientFraming;
        m_closeAfterAnswer = other.m_closeAfterAnswer;
        m_deferAllowed = other.m_deferAllowed;
        m_unsentLimit = other.m_unsentLimit;
        m_unsentWaitMs = other.m_unsentWaitMs;
        m_unsent = std::move(other.m_unsent);
        m_unsentAt = other.m_unsentAt;
        m_unsentFileLimit = other.m_unsentFileLimit;
        m_fileFd = other.m_fileFd;
        m_fileWritten = other.m_fileWritten;
        m_fileRead = other.m_fileRead;
        other.m_fileFd = -1;
        other.m_fileWritten = 0;
        other.m_fileRead = 0;
        other.m_unsentLimit = 0;
        other.dropUnsent();
        noteUnsent();
        m_deferring = other.m_deferring;
        m_deferredDueMs = other.m_deferredDueMs;
        m_deferred = std::move(other.m_deferred);
        m_clientWait = nullptr;
        other.m_deferAllowed = false;
        other.m_deferring = false;
        other.m_clientWait = nullptr;
        other.m_fd = -1;
        other.m_received = 0;
        other.dropHeld();
    }
    return *this;
}

bool XCSocket::listen(int port, uint32_t addressNetworkOrder, bool reuse) {
    if (m_fd < 0) {
        if (port < 0 || port > 65535) {
            errno = EINVAL;
            return false;
        }
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (m_fd < 0)
            return false;
        m_received = 0;
        const int one = 1;
        if (reuse && ::setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) != 0)
            return closeKeepingError();
        struct sockaddr_in address;
        std::memset(&address, 0, sizeof address);
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = addressNetworkOrder;
        if (::bind(m_fd, reinterpret_cast<struct sockaddr*>(&address), sizeof address) != 0)
            return closeKeepingError();
    }
    // The longest queue the system allows: past the server's open limit,
    // clients that reconnect at once as they are closed fill a short one,
    // and a new client's connection then waits for its retry (1 s, then 3
    // s, ...) instead of its turn.
    if (::listen(m_fd, SOMAXCONN) != 0)
        return closeKeepingError();
    return true;
}

bool XCSocket::closeKeepingError() {
    const int error = errno;
    close();
    errno = error;
    return false;
}

bool XCSocket::accept(XCSocket& listening, int waitMs) {
    if (listening.m_fd < 0)
        return false;
    if (waitMs != 0 && !waitFor(listening.m_fd, POLLIN, waitMs))
        return false;
    close();
    int fd;
    do {
        fd = ::accept4(listening.m_fd, nullptr, nullptr, SOCK_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return false;
    m_fd = fd;
    m_received = 0;
    return true;
}

bool XCSocket::connect(const char* host, int port) {
    return connect(host, port, kConnectTimeoutMs);
}

bool XCSocket::connect(const char* host, int port, int timeoutMs) {
    close();
    if (!host || port <= 0 || port > 65535)
        return false;
    struct sockaddr_in address;
    std::memset(&address, 0, sizeof address);
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (::inet_pton(AF_INET, host, &address.sin_addr) != 1) {
        struct addrinfo hints;
        std::memset(&hints, 0, sizeof hints);
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        struct addrinfo* found = nullptr;
        if (::getaddrinfo(host, nullptr, &hints, &found) != 0 || !found)
            return false;
        address.sin_addr = reinterpret_cast<struct sockaddr_in*>(found->ai_addr)->sin_addr;
        ::freeaddrinfo(found);
    }
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (m_fd < 0)
        return false;
    m_received = 0;
    // A connect that does not complete within the bound counts as failed.
    bool connected = ::connect(m_fd, reinterpret_cast<struct sockaddr*>(&address), sizeof address) == 0;
    if (!connected && errno == EINPROGRESS &&
        waitFor(m_fd, POLLOUT, timeoutMs > 0 ? timeoutMs : kConnectTimeoutMs, m_abandon)) {
        int error = 0;
        socklen_t length = sizeof error;
        connected = ::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
    }
    const int flags = ::fcntl(m_fd, F_GETFL);
    if (!connected || flags < 0 || ::fcntl(m_fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        closeDescriptor(m_fd);
        m_fd = -1;
        return false;
    }
    return true;
}

bool XCSocket::deferSends(uint64_t dueMs) {
    if (!m_deferAllowed || m_fd < 0)
        return false;
    m_deferring = true;
    m_deferredDueMs = dueMs;
    return true;
}

std::string XCSocket::takeDeferredSends(uint64_t& dueMs) {
    dueMs = m_deferredDueMs;
    m_deferring = false;
    std::string out;
    out.swap(m_deferred);
    return out;
}

int XCSocket::send(const void* bytes, int length, bool more) {
    if (m_fd < 0)
        return -1;
    if (length > 0)
        m_handed += static_cast<uint64_t>(length);
    const char* p = static_cast<const char*>(bytes);
    if (m_deferring) {
        if (length > 0)
            m_deferred.append(p, static_cast<size_t>(length));
        return length;
    }
    if (m_clientWait != nullptr && !m_clientWait->goesOn())
        return -1;
    if (m_unsentLimit > 0)
        return sendHolding(p, length, more);
    int sent = 0;
    while (sent < length) {
        const ssize_t n =
            ::send(m_fd, p + sent, static_cast<size_t>(length - sent), MSG_NOSIGNAL | (more ? MSG_MORE : 0));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return sent > 0 ? sent : -1;
        sent += static_cast<int>(n);
    }
    return sent;
}

// What the system does not take at once is kept behind what is kept
// already, so the bytes leave in order; only past what may be kept does the
// sender wait, for the peer to take enough.
int XCSocket::sendHolding(const char* p, int length, bool more) {
    if (length <= 0)
        return length;
    int sent = 0;
    if (getUnsentCount() > 0 && sendUnsent() < 0)
        return -1;
    if (getUnsentCount() == 0) {
        while (sent < length) {
            const ssize_t n = ::send(m_fd, p + sent, static_cast<size_t>(length - sent),
                                     MSG_NOSIGNAL | MSG_DONTWAIT | (more ? MSG_MORE : 0));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                break;
            if (n <= 0)
                return -1;
            sent += static_cast<int>(n);
        }
    }
    const char* rest = p + sent;
    const size_t left = static_cast<size_t>(length - sent);
    while (sent < length && !keepUnsent(rest, left)) {
        if (m_fileWritten == m_fileRead) {
            // Nothing waits in a file: memory takes them, and the sender
            // waits below until the peer has taken what is over the limit.
            appendUnsent(rest, left);
            break;
        }
        if (!waitForClient() || sendUnsent() < 0) {
            dropUnsent();
            return -1;
        }
    }
    while (m_unsent.size() - m_unsentAt > m_unsentLimit) {
        if (!waitForClient() || sendUnsent() < 0) {
            dropUnsent();
            return -1;
        }
    }
    return length;
}

bool XCSocket::waitForClient() {
    if (m_clientWait != nullptr && !m_clientWait->begins())
        return false;
    const bool ready = waitFor(m_fd, POLLOUT, m_unsentWaitMs, m_abandon);
    if (m_clientWait != nullptr)
        m_clientWait->ends();
    return ready;
}

bool XCSocket::keepUnsent(const char* p, size_t length) {
    if (m_fileWritten == m_fileRead && getUnsentCount() + length <= m_unsentLimit) {
        appendUnsent(p, length);
        return true;
    }
    return keepInFile(p, length);
}

void XCSocket::appendUnsent(const char* p, size_t length) {
    // What the system took is dropped first once it is half of what memory
    // keeps, so that memory keeps about the bytes not taken, not every byte
    // of an answer its client reads while it is made.
    if (m_unsentAt > 0 && m_unsentAt >= m_unsent.size() / 2) {
        m_unsent.erase(0, m_unsentAt);
        m_unsentAt = 0;
    }
    m_unsent.append(p, length);
    noteUnsent();
}

namespace {

// The folder of the files of unsent bytes (under the host root).
const wchar_t* const kUnsentFolder = L"/tmp/";
// How much the kept bytes may grow or shrink before the folder's free space
// is measured again.
const uint64_t kFreeSpaceStep = 1024u * 1024u;

// The files of every socket of the process: the bytes they keep, the files
// open, their bounds, and the folder's free space as last measured (with
// the bytes kept then), all under one lock.
struct UnsentFiles {
    std::mutex mutex;
    uint64_t bytes = 0;
    int files = 0;
    uint64_t bytesLimit = XCSocket::kUnsentFilesLimit;
    int filesLimit = XCSocket::kUnsentFilesAny;
    bool measured = false;
    uint64_t freeAtMeasure = 0;
    uint64_t bytesAtMeasure = 0;

    // The bytes the folder would have free without the files, as measured
    // now or estimated from the last measure.
    uint64_t folderRoom(bool measureNow) {
        const uint64_t moved = bytes > bytesAtMeasure ? bytes - bytesAtMeasure : bytesAtMeasure - bytes;
        if (!measured || measureNow || moved >= kFreeSpaceStep) {
            std::string host;
            struct statvfs folder;
            measured =
                widePathToHost(XCWString(kUnsentFolder), host) && ::statvfs(host.c_str(), &folder) == 0;
            freeAtMeasure = measured ? static_cast<uint64_t>(folder.f_bavail) * folder.f_frsize : 0;
            bytesAtMeasure = bytes;
        }
        // The files' bytes since the measure have taken that much more.
        const uint64_t grown = bytes > bytesAtMeasure ? bytes - bytesAtMeasure : 0;
        const uint64_t shrunk = bytesAtMeasure > bytes ? bytesAtMeasure - bytes : 0;
        const uint64_t freeNow = freeAtMeasure > grown ? freeAtMeasure - grown + shrunk : shrunk;
        return freeNow + bytes;
    }
    // Whether length more bytes may be kept: within the bytes' bound, and
    // within the folder's share of what it has free.
    bool mayTake(size_t length) {
        if (bytes + length > bytesLimit)
            return false;
        if ((bytes + length) * XCSocket::kUnsentFolderShare <= folderRoom(false))
            return true;
        // Room may have come back since the last measure.
        return (bytes + length) * XCSocket::kUnsentFolderShare <= folderRoom(true);
    }
};

UnsentFiles& unsentFiles() {
    static UnsentFiles files;
    return files;
}

} // namespace

uint64_t XCSocket::unsentFileBytes() {
    UnsentFiles& files = unsentFiles();
    std::lock_guard<std::mutex> lock(files.mutex);
    return files.bytes;
}

int XCSocket::unsentFileCount() {
    UnsentFiles& files = unsentFiles();
    std::lock_guard<std::mutex> lock(files.mutex);
    return files.files;
}

void XCSocket::boundUnsentFiles(uint64_t bytes, int files) {
    UnsentFiles& all = unsentFiles();
    std::lock_guard<std::mutex> lock(all.mutex);
    all.bytesLimit = bytes;
    all.filesLimit = files;
}

void XCSocket::forgetUnsentFileBytes(uint64_t bytes, bool closingFile) {
    UnsentFiles& files = unsentFiles();
    std::lock_guard<std::mutex> lock(files.mutex);
    files.bytes -= bytes < files.bytes ? bytes : files.bytes;
    if (closingFile && files.files > 0)
        --files.files;
}

bool XCSocket::keepInFile(const char* p, size_t length) {
    if (m_fileWritten - m_fileRead + length > m_unsentFileLimit)
        return false;
    UnsentFiles& files = unsentFiles();
    if (m_fileFd < 0) {
        {
            std::lock_guard<std::mutex> lock(files.mutex);
            if (files.files >= files.filesLimit)
                return false;
            ++files.files;
        }
        // Made before its folder's room is measured: the folder may be
        // made with it.
        XCWString path;
        m_fileFd = createPrivateFileW(XCWString(kUnsentFolder), L"telvaro-unsent-", path);
        if (m_fileFd < 0) {
            forgetUnsentFileBytes(0, true);
            return false;
        }
        removeFileW(path);
    }
    {
        std::lock_guard<std::mutex> lock(files.mutex);
        if (!files.mayTake(length))
            return false;
        files.bytes += length;
    }
    size_t written = 0;
    while (written < length) {
        const ssize_t n =
            ::pwrite(m_fileFd, p + written, length - written, static_cast<off_t>(m_fileWritten + written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        written += static_cast<size_t>(n);
    }
    if (written < length) {
        // A file that cannot take them (a full disk): the sender waits.
        forgetUnsentFileBytes(length, false);
        return false;
    }
    m_fileWritten += length;
    return true;
}

bool XCSocket::refillFromFile() {
    if (m_fileRead == m_fileWritten || m_unsentAt < m_unsent.size())
        return false;
    const size_t piece = m_unsentLimit > 0 ? m_unsentLimit : 65536;
    const uint64_t left = m_fileWritten - m_fileRead;
    m_unsent.resize(left < piece ? static_cast<size_t>(left) : piece);
    m_unsentAt = 0;
    ssize_t n;
    do
        n = ::pread(m_fileFd, &m_unsent[0], m_unsent.size(), static_cast<off_t>(m_fileRead));
    while (n < 0 && errno == EINTR);
    if (n <= 0) {
        dropUnsent();
        return false;
    }
    m_unsent.resize(static_cast<size_t>(n));
    noteUnsent();
    m_fileRead += static_cast<uint64_t>(n);
    if (m_fileRead == m_fileWritten) {
        // All of the file is back in memory: it starts again empty.
        const bool failed = ::ftruncate(m_fileFd, 0) != 0;
        forgetUnsentFileBytes(m_fileWritten, failed);
        if (failed) {
            closeDescriptor(m_fileFd);
            m_fileFd = -1;
        }
        m_fileWritten = 0;
        m_fileRead = 0;
    }
    return true;
}

int XCSocket::sendUnsent() {
    if (m_fd < 0) {
        dropUnsent();
        return -1;
    }
    bool some = false;
    while (getUnsentCount() > 0) {
        if (m_unsentAt == m_unsent.size() && !refillFromFile())
            return -1;
        const ssize_t n = ::send(m_fd, m_unsent.data() + m_unsentAt, m_unsent.size() - m_unsentAt,
                                 MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        if (n <= 0) {
            dropUnsent();
            return -1;
        }
        m_unsentAt += static_cast<size_t>(n);
        some = true;
    }
    if (getUnsentCount() == 0)
        dropUnsent();
    return some ? 1 : 0;
}

void XCSocket::dropUnsent() {
    std::string().swap(m_unsent);
    m_unsentAt = 0;
    noteUnsent();
    if (m_fileFd >= 0) {
        forgetUnsentFileBytes(m_fileWritten, true);
        closeDescriptor(m_fileFd);
        m_fileFd = -1;
    }
    m_fileWritten = 0;
    m_fileRead = 0;
}

int XCSocket::receiveWithFlags(void* buffer, int length, int waitMs, int flags) {
    if (m_fd < 0 || length < 0)
        return -1;
    // Without a wait, the read itself tells whether bytes are there (one
    // system call rather than two).
    if (waitMs == 0 && length > 0)
        flags |= MSG_DONTWAIT;
    else if (!waitFor(m_fd, POLLIN, waitMs, m_abandon))
        return -1;
    ssize_t n;
    do {
        n = ::recv(m_fd, buffer, static_cast<size_t>(length), flags | MSG_NOSIGNAL);
    } while (n < 0 && errno == EINTR);
    return n < 0 ? -1 : static_cast<int>(n);
}

void XCSocket::holdReceived(std::string&& bytes) {
    m_held = std::move(bytes);
    m_heldAt = 0;
}

size_t XCSocket::takeHeld(std::string& out) {
    const size_t n = getHeldCount();
    if (m_heldAt == 0)
        out.swap(m_held);
    else
        out.assign(m_held, m_heldAt, n);
    dropHeld();
    m_received += n;
    return n;
}

void XCSocket::dropHeld() {
    std::string().swap(m_held);
    m_heldAt = 0;
}

int XCSocket::receive(void* buffer, int length, int waitMs) {
    if (length > 0 && getHeldCount() > 0) {
        const size_t n =
            getHeldCount() < static_cast<size_t>(length) ? getHeldCount() : static_cast<size_t>(length);
        std::memcpy(buffer, m_held.data() + m_heldAt, n);
        m_heldAt += n;
        m_received += n;
        if (getHeldCount() == 0)
            dropHeld(); // a body of up to the body limit gives its memory back at once
        return static_cast<int>(n);
    }
    const int n = receiveWithFlags(buffer, length, waitMs, 0);
    if (n > 0)
        m_received += static_cast<uint64_t>(n);
    return n;
}

int XCSocket::peek(void* buffer, int length, int waitMs) {
    if (length > 0 && getHeldCount() > 0) {
        const size_t n =
            getHeldCount() < static_cast<size_t>(length) ? getHeldCount() : static_cast<size_t>(length);
        std::memcpy(buffer, m_held.data() + m_heldAt, n);
        return static_cast<int>(n);
    }
    return receiveWithFlags(buffer, length, waitMs, MSG_PEEK);
}

void XCSocket::discard(int n) {
    char buffer[1024];
    while (n > 0) {
        const int ask = n < static_cast<int>(sizeof buffer) ? n : static_cast<int>(sizeof buffer);
        const int got = receive(buffer, ask, kReadWaitMs);
        if (got <= 0)
            return;
        n -= got;
        if (got < ask)
            return;
    }
}

int XCSocket::close() {
    if (m_fd < 0)
        return 0;
    if (isConnected()) {
        ::shutdown(m_fd, SHUT_WR);
        if (waitFor(m_fd, POLLIN, 5)) {
            char buffer[4096];
            for (int i = 0; i < 16; ++i) {
                const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, MSG_DONTWAIT | MSG_NOSIGNAL);
                if (n <= 0)
                    break;
            }
        }
    }
    const int result = closeDescriptor(m_fd);
    m_fd = -1;
    m_received = 0;
    dropHeld();
    dropUnsent();
    return result;
}

void XCSocket::shutdownBoth() {
    if (m_fd >= 0)
        ::shutdown(m_fd, SHUT_RDWR);
}

void XCSocket::setSendTimeout(int ms) {
    if (m_fd < 0 || ms < 0)
        return;
    struct timeval tv;
    tv.tv_sec = ms / 1000;
    tv.tv_usec = (ms % 1000) * 1000;
    ::setsockopt(m_fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

void XCSocket::setNoDelay() {
    const int one = 1;
    if (m_fd >= 0)
        ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

bool XCSocket::isConnected() const {
    if (m_fd < 0)
        return false;
    struct sockaddr_in address;
    socklen_t length = sizeof address;
    return ::getpeername(m_fd, reinterpret_cast<struct sockaddr*>(&address), &length) == 0;
}

bool XCSocket::peerHasLeft() const {
    if (m_fd < 0)
        return false;
    pollfd p{m_fd, static_cast<short>(POLLRDHUP), 0};
    int ready;
    do {
        ready = ::poll(&p, 1, 0);
    } while (ready < 0 && errno == EINTR);
    return ready > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

bool XCSocket::getPeerAddress(XCString& out) const {
    if (m_fd < 0)
        return false;
    struct sockaddr_in address;
    socklen_t length = sizeof address;
    if (::getpeername(m_fd, reinterpret_cast<struct sockaddr*>(&address), &length) != 0 ||
        address.sin_family != AF_INET)
        return false;
    char text[INET_ADDRSTRLEN];
    if (!::inet_ntop(AF_INET, &address.sin_addr, text, sizeof text))
        return false;
    out = text;
    return true;
}

int XCSocket::getLocalPort() const {
    if (m_fd < 0)
        return -1;
    struct sockaddr_in address;
    socklen_t length = sizeof address;
    if (::getsockname(m_fd, reinterpret_cast<struct sockaddr*>(&address), &length) != 0)
        return -1;
    return ntohs(address.sin_port);
}
