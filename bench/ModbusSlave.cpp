/*
 * Runs a small Modbus/TCP server in a child process so that its CPU time stays out of the client's
 * figures. The constructor maps a shared counter, opens the listening socket and forks; the child
 * loops in serve(), while the parent keeps the pid and port. RequestServer answers one request at
 * a time, through libmodbus when it is available and through a plain socket loop otherwise. The
 * destructor stops the child, waits for it and then releases the counter.
 */
#include "ModbusSlave.h"

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <new>
#include <poll.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#ifdef TELVARO_HAVE_LIBMODBUS
#include <modbus.h>
#endif

namespace {

// Register r holds 0x1000 + r, so a client can check an answer by its last value: 120 registers
// from 0 end with 0x1077.
const int kSlaveRegisters = 200;

// A listening socket on 127.0.0.1 and a free port; -1 on failure.
int listenOnFreePort(int& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    // The zeroed port asks the system for a free one, and getsockname then reads back which it
    // chose.
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(fd, SOMAXCONN) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(fd);
        return -1;
    }
    port = ntohs(address.sin_port);
    return fd;
}

// The requests answered, in memory shared by the slave and its parent.
using AnswerCount = std::atomic<uint64_t>;

// Answers one request waiting on a connection; false when the connection
// ended (or sent what is no request), which the loop then closes.
class RequestServer {
public:
    RequestServer();
    ~RequestServer();
    bool ok() const;
    bool serveOne(int fd, AnswerCount& answered);

private:
#ifdef TELVARO_HAVE_LIBMODBUS
    modbus_t* m_context;
    modbus_mapping_t* m_mapping;
#endif
};

#ifdef TELVARO_HAVE_LIBMODBUS
RequestServer::RequestServer()
    : m_context(modbus_new_tcp("127.0.0.1", 0)), m_mapping(modbus_mapping_new(0, 0, kSlaveRegisters, 0)) {
    if (m_mapping)
        for (int r = 0; r < kSlaveRegisters; ++r)
            m_mapping->tab_registers[r] = static_cast<uint16_t>(0x1000 + r);
}

RequestServer::~RequestServer() {
    if (m_mapping)
        modbus_mapping_free(m_mapping);
    if (m_context)
        modbus_free(m_context);
}

bool RequestServer::ok() const {
    return m_context && m_mapping;
}

bool RequestServer::serveOne(int fd, AnswerCount& answered) {
    uint8_t query[MODBUS_TCP_MAX_ADU_LENGTH];
    // One context serves all connections: it is pointed at the socket that has a request, and
    // never connects by itself.
    modbus_set_socket(m_context, fd);
    const int n = modbus_receive(m_context, query);
    if (n < 0)
        return false;
    // An n of 0 is a request to be ignored, and the connection stays open. Exception replies also
    // have a positive length and are counted.
    if (n > 0 && modbus_reply(m_context, query, n, m_mapping) > 0)
        answered.fetch_add(1, std::memory_order_relaxed);
    return true;
}
#else
// recv may deliver fewer bytes than asked, so it repeats until n have arrived. A closed connection
// or an error gives false.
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

RequestServer::RequestServer() {}
RequestServer::~RequestServer() {}

bool RequestServer::ok() const {
    return true;
}

// Answers function 3 (read holding registers); every other request gets
// the exception "illegal function".
bool RequestServer::serveOne(int fd, AnswerCount& answered) {
    uint8_t request[260];
    uint8_t answer[260];
    if (!readExactly(fd, request, 7))
        return false;
    // The length field counts the unit byte, which is already in the first 7, so length - 1 bytes
    // remain. The limit of 253 keeps the request at 259 bytes, within the buffer.
    const int length = (request[4] << 8) | request[5];
    if (length < 2 || length > 253 || !readExactly(fd, request + 7, static_cast<size_t>(length - 1)))
        return false;
    std::memcpy(answer, request, 7);
    const int first = (request[8] << 8) | request[9];
    const int count = (request[10] << 8) | request[11];
    int size;
    // 125 registers make an answer of 259 bytes, which still fits. A function 3 request outside
    // these limits gets exception code 2, for example first 190 with count 20, as 210 exceeds 200;
    // other functions get code 1.
    if (request[7] == 3 && length == 6 && count >= 1 && count <= 125 && first + count <= kSlaveRegisters) {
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
    // The copied header still has the request's length, so it is replaced by the bytes after the
    // length field: 10 registers give size 29 and length 23.
    answer[4] = static_cast<uint8_t>((size - 6) >> 8);
    answer[5] = static_cast<uint8_t>((size - 6) & 0xFF);
    if (::send(fd, answer, static_cast<size_t>(size), MSG_NOSIGNAL) != size)
        return false;
    answered.fetch_add(1, std::memory_order_relaxed);
    return true;
}
#endif

// Accepts every connection and answers whichever has a request waiting.
void serve(int listener, AnswerCount& answered) {
    RequestServer server;
    if (!server.ok())
        _exit(1);
    std::vector<pollfd> fds;
    // Entry 0 stays the listener; the clients follow from index 1.
    fds.push_back({listener, POLLIN, 0});
    for (;;) {
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            _exit(1);
        }
        // The clients first: the listener's new entries join the next round.
        for (size_t i = fds.size(); i-- > 1;) {
            if (fds[i].revents == 0)
                continue;
            // An event without POLLIN is a hang-up or an error, so the connection is dropped
            // without reading.
            if ((fds[i].revents & POLLIN) == 0 || !server.serveOne(fds[i].fd, answered)) {
                ::close(fds[i].fd);
                // Erasing shifts only the entries behind i, which this downward walk has already
                // handled.
                fds.erase(fds.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
        if (fds[0].revents & POLLIN) {
            const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) {
                // Small answers go out at once instead of being held back to be joined with later
                // data.
                const int on = 1;
                ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
                fds.push_back({fd, POLLIN, 0});
            }
        }
    }
}

} // namespace

const char* BenchModbusSlave::kind() {
#ifdef TELVARO_HAVE_LIBMODBUS
    return "libmodbus";
#else
    return "socket loop";
#endif
}

BenchModbusSlave::BenchModbusSlave() {
    // The mapping is made before the fork, so both processes see the same counter. Any failure
    // returns before m_port is set.
    void* shared =
        ::mmap(nullptr, sizeof(AnswerCount), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED)
        return;
    m_shared = shared;
    AnswerCount* answered = new (shared) AnswerCount(0);
    int port = 0;
    // The socket already listens before the fork, so a client can connect at once; the system
    // queues it until the child polls.
    const int listener = listenOnFreePort(port);
    if (listener < 0)
        return;
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The slave goes with the benchmark, however that ends.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // Covers a parent that ended between the fork and the prctl call, for which no signal
        // would come.
        if (::getppid() != parent)
            _exit(0);
        serve(listener, *answered);
        // _exit skips the exit handlers and buffered output that the child inherited from the
        // benchmark.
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
        // Waiting collects the ended child so that no zombie stays behind; an interrupted wait is
        // repeated.
        while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    if (m_shared)
        ::munmap(m_shared, sizeof(std::atomic<uint64_t>));
}

uint64_t BenchModbusSlave::answered() const {
    // Relaxed order is enough, as no other data depends on this counter.
    return m_shared ? static_cast<const std::atomic<uint64_t>*>(m_shared)->load(std::memory_order_relaxed)
                    : 0;
}
