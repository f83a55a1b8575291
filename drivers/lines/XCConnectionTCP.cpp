#include "drivers/lines/XCConnectionTCP.h"

#include <atomic>
#include <cerrno>

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "drivers/lines/pollReadable.h"
#include "foundation/sys/ThreadSupport.h"

namespace {
std::atomic<int> g_connectTimeoutMs(10000);
// The longest single wait of a connect: an interruption is seen within it.
const int kConnectSliceMs = 20;
} // namespace

void XCConnectionTCP::setConnectTimeoutMs(int ms) {
    g_connectTimeoutMs.store(ms > 0 ? ms : 1);
}
int XCConnectionTCP::connectTimeoutMs() {
    return g_connectTimeoutMs.load();
}

XCConnectionTCP::XCConnectionTCP() : m_fd(-1) {}

XCConnectionTCP::~XCConnectionTCP() {
    close();
}

int XCConnectionTCP::isOpen() const {
    return m_fd != -1 ? 1 : 0;
}

void XCConnectionTCP::setInterrupted(bool interrupted) {
    m_interrupted.store(interrupted);
}

int XCConnectionTCP::open() {
    if (m_fd != -1)
        close();
    if (m_interrupted.load())
        return 0;
    sockaddr_in peer;
    if (!resolveIpv4(m_address.data(), m_socket, peer))
        return 0;
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return 0;
    // Connect without blocking, then wait a bounded time for the outcome.
    int flags = fcntl(fd, F_GETFL, 0);
    if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) {
        ::close(fd);
        return 0;
    }
    int rc = ::connect(fd, reinterpret_cast<sockaddr*>(&peer), sizeof(peer));
    if (rc != 0) {
        if (errno != EINPROGRESS) {
            ::close(fd);
            return 0;
        }
        const int limit = g_connectTimeoutMs.load();
        const uint32_t begin = getTickCountMs();
        pollfd p = {fd, POLLOUT, 0};
        int ready = 0;
        for (;;) {
            const int left = limit - tickDiffMs(getTickCountMs(), begin);
            if (left <= 0 || m_interrupted.load())
                break;
            ready = ::poll(&p, 1, left < kConnectSliceMs ? left : kConnectSliceMs);
            if (ready > 0 || (ready < 0 && errno != EINTR))
                break;
        }
        int error = 0;
        socklen_t len = sizeof(error);
        if (ready != 1 || getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) != 0 || error != 0) {
            ::close(fd);
            return 0;
        }
    }
    if (fcntl(fd, F_SETFL, flags) != 0) {
        ::close(fd);
        return 0;
    }
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    m_fd = fd;
    m_atEnd = false;
    return 1;
}

void XCConnectionTCP::close() {
    if (m_fd == -1)
        return;
    sockaddr_storage peer;
    socklen_t len = sizeof(peer);
    if (getpeername(m_fd, reinterpret_cast<sockaddr*>(&peer), &len) == 0) {
        ::shutdown(m_fd, SHUT_WR);
        pollfd p = {m_fd, POLLIN, 0};
        ::poll(&p, 1, 5);
    }
    ::close(m_fd);
    m_fd = -1;
    m_atEnd = false;
}

int XCConnectionTCP::write(const uint8_t* bytes, int length) {
    if (m_fd == -1 || length < 0)
        return 0;
    ssize_t sent = ::send(m_fd, bytes, static_cast<size_t>(length), MSG_NOSIGNAL);
    return sent == length ? 1 : 0;
}

int XCConnectionTCP::receiveQueued(uint8_t* buffer, int bufferSize, int flags) const {
    for (;;) {
        const ssize_t got =
            ::recv(m_fd, buffer, static_cast<size_t>(bufferSize), flags | MSG_DONTWAIT | MSG_NOSIGNAL);
        if (got > 0)
            return static_cast<int>(got);
        if (got == 0)
            return -1;
        if (errno == EINTR)
            continue;
        return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
    }
}

int XCConnectionTCP::read(uint8_t* buffer, int bufferSize, int) {
    if (m_fd == -1)
        return -1;
    if (bufferSize <= 0 || m_atEnd)
        return 0;
    // One receive that does not wait, rather than asking first how much is
    // queued: it gives what is there, or tells that nothing is.
    const int got = receiveQueued(buffer, bufferSize, 0);
    if (got >= 0)
        return got;
    m_atEnd = true;
    return 0;
}

int XCConnectionTCP::waitReadable(int timeoutMs) {
    if (m_fd == -1)
        return -1;
    const uint32_t begin = getTickCountMs();
    // An end of stream or a failed socket is readable for ever while read
    // gives nothing: once read has met it, the time is waited out as if
    // nothing had come.
    if (!m_atEnd) {
        const int events = pollReadable(m_fd, timeoutMs, true);
        if (events == 0)
            return 0;
        // Plain readiness is bytes: the common case costs the poll alone.
        if (events > 0 && (events & (POLLRDHUP | POLLHUP | POLLERR)) == 0)
            return 1;
        // The peer has ended its side or the socket failed: bytes sent
        // before the end are still there to read; once they are taken, the
        // end is nothing to read.
        uint8_t probe;
        if (events > 0) {
            if (receiveQueued(&probe, 1, MSG_PEEK) > 0)
                return 1;
            m_atEnd = true;
        }
    }
    sleepRestOf(begin, timeoutMs);
    return 0;
}

void XCConnectionTCP::flush() {
    uint8_t scratch[2048];
    while (m_fd != -1 && !m_atEnd) {
        const int got = receiveQueued(scratch, sizeof(scratch), 0);
        if (got == 0)
            break;
        if (got < 0)
            m_atEnd = true;
    }
}

int XCConnectionTCP::isPeerConnected() const {
    if (m_fd == -1)
        return 0;
    // Not connected (ENOTCONN), reset or at its end: gone. A byte waiting
    // is left where it is.
    uint8_t probe;
    return receiveQueued(&probe, 1, MSG_PEEK) >= 0 ? 1 : 0;
}

int XCConnectionTCP::prepareForRequest(bool dropReceived) {
    if (!dropReceived)
        return isPeerConnected();
    // The flush's receives tell the end of the stream as well: one look
    // serves both.
    flush();
    return m_fd != -1 && !m_atEnd ? 1 : 0;
}
