#include "drivers/lines/XCConnectionUDP.h"

#include <cstring>

#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "drivers/lines/pollReadable.h"
#include "foundation/sys/ThreadSupport.h"

XCConnectionUDP::XCConnectionUDP() : m_fd(-1) {}

XCConnectionUDP::~XCConnectionUDP() {
    close();
}

int XCConnectionUDP::isOpen() const {
    return m_fd != -1 ? 1 : 0;
}

int XCConnectionUDP::open() {
    if (m_fd != -1)
        close();
    if (m_address.isEmpty())
        return 0;
    sockaddr_in peer;
    if (!resolveIpv4(m_address.data(), m_socket, peer))
        return 0;
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return 0;
    int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
    sockaddr_in local;
    std::memset(&local, 0, sizeof(local));
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    local.sin_port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof(local)) != 0 ||
        ::connect(fd, reinterpret_cast<sockaddr*>(&peer), sizeof(peer)) != 0) {
        ::close(fd);
        return 0;
    }
    m_fd = fd;
    return 1;
}

void XCConnectionUDP::close() {
    m_held.clear();
    m_heldAt = 0;
    if (m_fd != -1) {
        ::close(m_fd);
        m_fd = -1;
    }
}

int XCConnectionUDP::write(const uint8_t* bytes, int length) {
    if (m_fd == -1 || length < 0)
        return 0;
    ssize_t sent = ::send(m_fd, bytes, static_cast<size_t>(length), MSG_NOSIGNAL);
    return sent == length ? 1 : 0;
}

int XCConnectionUDP::readHeld(uint8_t* buffer, int bufferSize) {
    size_t given = m_held.size() - m_heldAt;
    if (bufferSize <= 0)
        given = 0;
    else if (static_cast<size_t>(bufferSize) < given)
        given = static_cast<size_t>(bufferSize);
    std::memcpy(buffer, m_held.data() + m_heldAt, given);
    m_heldAt += given;
    if (m_heldAt == m_held.size()) {
        m_held.clear();
        m_heldAt = 0;
    }
    return static_cast<int>(given);
}

int XCConnectionUDP::read(uint8_t* buffer, int bufferSize, int) {
    if (m_fd == -1)
        return -1;
    if (!m_held.empty())
        return readHeld(buffer, bufferSize);
    int pending = 0;
    if (ioctl(m_fd, FIONREAD, &pending) != 0)
        return -1;
    if (pending <= 0) {
        // FIONREAD reports the next datagram's size; an empty datagram
        // reads as 0 and is taken off the queue here.
        uint8_t none;
        ::recv(m_fd, &none, 0, MSG_DONTWAIT);
        return 0;
    }
    if (pending > bufferSize) {
        // A receive into the reader's buffer would drop the datagram's end.
        m_held.resize(static_cast<size_t>(pending));
        const ssize_t got = ::recv(m_fd, m_held.data(), m_held.size(), MSG_DONTWAIT);
        if (got <= 0) {
            m_held.clear();
            return static_cast<int>(got);
        }
        m_held.resize(static_cast<size_t>(got));
        m_heldAt = 0;
        return readHeld(buffer, bufferSize);
    }
    ssize_t got = ::recv(m_fd, buffer, static_cast<size_t>(bufferSize > 0 ? bufferSize : 0), MSG_DONTWAIT);
    return static_cast<int>(got);
}

int XCConnectionUDP::waitReadable(int timeoutMs) {
    if (m_fd == -1)
        return -1;
    if (!m_held.empty())
        return 1;
    const uint32_t begin = getTickCountMs();
    const int events = pollReadable(m_fd, timeoutMs);
    if (events > 0)
        return 1; // a datagram, an empty one or a pending error: read takes it off
    if (events < 0)
        sleepRestOf(begin, timeoutMs);
    return 0;
}

void XCConnectionUDP::flush() {
    m_held.clear();
    m_heldAt = 0;
    // A datagram is taken off whole, whatever the buffer's size.
    uint8_t scratch[1];
    int pending = 0;
    while (m_fd != -1 && ioctl(m_fd, FIONREAD, &pending) == 0 && pending > 0) {
        if (::recv(m_fd, scratch, sizeof(scratch), MSG_DONTWAIT) < 0)
            break;
    }
}
