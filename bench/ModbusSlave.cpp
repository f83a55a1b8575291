#include "ModbusSlave.h"

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#ifdef TELVARO_HAVE_LIBMODBUS
#include <modbus.h>
#endif

namespace {

const int kSlaveRegisters = 200;

// A listening socket on 127.0.0.1 and a free port; -1 on failure.
int listenOnFreePort(int& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || ::listen(fd, 4) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(fd);
        return -1;
    }
    port = ntohs(address.sin_port);
    return fd;
}

#ifdef TELVARO_HAVE_LIBMODBUS
void serveWithLibmodbus(int listener) {
    modbus_t* context = modbus_new_tcp("127.0.0.1", 0);
    modbus_mapping_t* mapping = modbus_mapping_new(0, 0, kSlaveRegisters, 0);
    if (!context || !mapping)
        _exit(1);
    for (int r = 0; r < kSlaveRegisters; ++r)
        mapping->tab_registers[r] = static_cast<uint16_t>(0x1000 + r);
    uint8_t query[MODBUS_TCP_MAX_ADU_LENGTH];
    for (;;) {
        int socket = listener;
        if (modbus_tcp_accept(context, &socket) < 0)
            continue;
        for (;;) {
            const int n = modbus_receive(context, query);
            if (n > 0)
                modbus_reply(context, query, n, mapping);
            else if (n < 0)
                break;
        }
        modbus_close(context);
    }
}
#else
bool readExactly(int fd, uint8_t* out, size_t n) {
    while (n > 0) {
        const ssize_t got = ::recv(fd, out, n, 0);
        if (got <= 0)
            return false;
        out += got;
        n -= static_cast<size_t>(got);
    }
    return true;
}

// Answers function 3 (read holding registers); every other request gets
// the exception "illegal function".
void serveWithSocketLoop(int listener) {
    for (;;) {
        const int fd = ::accept(listener, nullptr, nullptr);
        if (fd < 0)
            continue;
        const int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
        uint8_t request[260];
        uint8_t answer[260];
        while (readExactly(fd, request, 7)) {
            const int length = (request[4] << 8) | request[5];
            if (length < 2 || length > 253 || !readExactly(fd, request + 7, static_cast<size_t>(length - 1)))
                break;
            std::memcpy(answer, request, 7);
            const int first = (request[8] << 8) | request[9];
            const int count = (request[10] << 8) | request[11];
            int size;
            if (request[7] == 3 && length == 6 && count >= 1 && count <= 125 &&
                first + count <= kSlaveRegisters) {
                answer[7] = 3;
                answer[8] = static_cast<uint8_t>(2 * count);
                for (int i = 0; i < count; ++i) {
                    const int value = 0x1000 + first + i;
                    answer[9 + 2 * i] = static_cast<uint8_t>(value >> 8);
                    answer[10 + 2 * i] = static_cast<uint8_t>(value & 0xFF);
                }
                size = 9 + 2 * count;
            } else {
                answer[7] = static_cast<uint8_t>(request[7] | 0x80);
                answer[8] = request[7] == 3 ? 2 : 1;
                size = 9;
            }
            answer[4] = static_cast<uint8_t>((size - 6) >> 8);
            answer[5] = static_cast<uint8_t>((size - 6) & 0xFF);
            if (::send(fd, answer, static_cast<size_t>(size), MSG_NOSIGNAL) != size)
                break;
        }
        ::close(fd);
    }
}
#endif

} // namespace

const char* BenchModbusSlave::kind() {
#ifdef TELVARO_HAVE_LIBMODBUS
    return "libmodbus";
#else
    return "socket loop";
#endif
}

BenchModbusSlave::BenchModbusSlave() {
    int port = 0;
    const int listener = listenOnFreePort(port);
    if (listener < 0)
        return;
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The slave goes with the benchmark, however that ends.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent)
            _exit(0);
#ifdef TELVARO_HAVE_LIBMODBUS
        serveWithLibmodbus(listener);
#else
        serveWithSocketLoop(listener);
#endif
        _exit(0);
    }
    ::close(listener);
    if (pid > 0) {
        m_pid = pid;
        m_port = port;
    }
}

BenchModbusSlave::~BenchModbusSlave() {
    if (m_pid > 0) {
        ::kill(m_pid, SIGTERM);
        int status;
        while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
}
