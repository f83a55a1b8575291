/*
 * Carries raw HTTP bytes over loopback TCP and splits what comes back into Answer records.
 * parseAnswers does the splitting for both dispatchExchange, which runs one request through the
 * dispatcher, and readAnswers, which reads from a descriptor until enough answers are complete.
 * dispatchExchange works on a single thread: the server end writes its answer and closes before
 * the client end starts to read, so the answer waits in the socket buffers meanwhile. An answer's
 * complete flag carries the framing verdict, and readAnswers counts that flag to decide when to
 * stop.
 */
#include "HttpTestSupport.h"

#include "http/server/XCHttpServiceMap.h"
#include "http/server/dispatchHttpRequest.h"
#include "http/wire/XCHttpRequestHeader.h"
#include "http/wire/XCSocket.h"
#include "support/LoopbackConnect.h"

#include <arpa/inet.h>
#include <chrono>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

namespace httptest {

bool openPair(XCSocket& serverEnd, XCSocket& clientEnd) {
    XCSocket listening;
    if (!listening.listen(0, htonl(INADDR_LOOPBACK), true))
        return false;
    const int port = listening.getLocalPort();
    // Connecting before accepting works on one thread because the kernel finishes the handshake
    // for a listening socket and queues the connection until accept takes it.
    return clientEnd.connect("127.0.0.1", port) && serverEnd.accept(listening, 2000);
}

int connectLoopback(int port, const char* from) {
    return connectToLoopback(port, from);
}

bool sendAll(int fd, const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        // Without MSG_NOSIGNAL, a send to a closed peer would raise SIGPIPE and end the test
        // program. send may also take fewer bytes than offered, hence the offset.
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

std::string readUntilClosed(int fd, int idleMs, bool* closed) {
    std::string out;
    if (closed)
        *closed = false;
    for (;;) {
        struct pollfd p = {fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, idleMs);
        // A timeout and a poll error both return here with closed still false. idleMs starts anew
        // with each wait, so a peer that keeps sending can hold the loop longer than idleMs in
        // total.
        if (ready <= 0)
            return out;
        char buffer[8192];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        // Zero is the peer's orderly end and a negative result an error such as a reset; both are
        // reported as closed.
        if (n <= 0) {
            if (closed)
                *closed = true;
            return out;
        }
        out.append(buffer, static_cast<size_t>(n));
    }
}

namespace {

std::string lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

} // namespace

std::string Answer::header(const std::string& name) const {
    for (const auto& h : headers) {
        if (lower(h.first) == lower(name))
            return h.second;
    }
    return std::string();
}

int Answer::count(const std::string& name) const {
    int n = 0;
    for (const auto& h : headers)
        n += lower(h.first) == lower(name) ? 1 : 0;
    return n;
}

std::vector<Answer> parseAnswers(const std::string& bytes) {
    std::vector<Answer> answers;
    size_t pos = 0;
    while (pos < bytes.size()) {
        Answer a;
        const size_t headEnd = bytes.find("\r\n\r\n", pos);
        // A head without its blank line yields no record, so a half-received head is not counted
        // by readAnswers.
        if (headEnd == std::string::npos)
            break;
        size_t lineEnd = bytes.find("\r\n", pos);
        a.statusLine = bytes.substr(pos, lineEnd - pos);
        size_t line = lineEnd + 2;
        // headEnd + 2 lies just after the last header line's CRLF, so the blank line is not read
        // as a header. For "HTTP/1.1 200 OK\r\n\r\n" both ends are 15, line starts at 17 and the
        // loop does not run.
        while (line < headEnd + 2) {
            const size_t end = bytes.find("\r\n", line);
            const std::string text = bytes.substr(line, end - line);
            const size_t colon = text.find(':');
            // A line without a colon is kept whole as the name, with an empty value.
            std::string value = colon == std::string::npos ? std::string() : text.substr(colon + 1);
            while (!value.empty() && value[0] == ' ')
                value.erase(0, 1);
            a.headers.emplace_back(text.substr(0, colon), value);
            line = end + 2;
        }
        pos = headEnd + 4;
        const std::string length = a.header("Content-Length");
        // Checked before Content-Length, so chunked framing wins when an answer carries both.
        // "5\r\nhello\r\n0\r\n\r\n" gives the body "hello", the sizes 5 and 0, and complete.
        if (lower(a.header("Transfer-Encoding")) == "chunked") {
            for (;;) {
                const size_t sizeEnd = bytes.find("\r\n", pos);
                if (sizeEnd == std::string::npos)
                    break;
                const size_t size = std::stoul(bytes.substr(pos, sizeEnd - pos), nullptr, 16);
                a.chunkSizes.push_back(size);
                pos = sizeEnd + 2;
                if (size == 0) {
                    a.complete = bytes.compare(pos, 2, "\r\n") == 0;
                    pos += 2;
                    break;
                }
                a.body += bytes.substr(pos, size);
                // Skips the data and its CRLF. When the data was cut short, pos passes the end,
                // the next find fails and complete stays false.
                pos += size + 2;
            }
        } else if (!length.empty()) {
            const size_t n = std::stoul(length);
            a.body = bytes.substr(pos, n);
            a.complete = a.body.size() == n;
            pos += n;
        } else {
            // With neither framing, complete stays false, so readAnswers goes on until the peer
            // closes or its time runs out.
            a.body = bytes.substr(pos);
            pos = bytes.size();
        }
        answers.push_back(a);
    }
    return answers;
}

std::string readAnswers(int fd, size_t count, int timeoutMs) {
    std::string out;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // Everything received so far is parsed again from the start, so no state is carried
        // between reads. A count of 0 returns before the first read.
        const std::vector<Answer> answers = parseAnswers(out);
        size_t complete = 0;
        for (const Answer& a : answers)
            complete += a.complete ? 1 : 0;
        if (complete >= count)
            return out;
        // One deadline covers all the reads, unlike the idle wait of readUntilClosed.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                .count();
        if (left <= 0)
            return out;
        struct pollfd p = {fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left)) <= 0)
            return out;
        char buffer[8192];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            return out;
        out.append(buffer, static_cast<size_t>(n));
    }
}

Answer dispatchExchange(const std::string& head, const std::string& body, const XCHttpServiceMap& services) {
    XCSocket serverEnd, clientEnd;
    XCHttpRequestHeader request;
    if (!openPair(serverEnd, clientEnd) || !request.parse(head.c_str(), static_cast<int32_t>(head.size())))
        return Answer();
    if (!body.empty())
        serverEnd.holdReceived(std::string(body));
    dispatchHttpRequestTo(serverEnd, request, services);
    // Closing lets the read below end with the stream instead of waiting out its 2000 ms.
    serverEnd.close();
    const std::vector<Answer> answers = parseAnswers(readUntilClosed(clientEnd.getHandle(), 2000));
    return answers.empty() ? Answer() : answers[0];
}

bool inflateZlib(const std::string& compressed, std::string& out) {
    z_stream z;
    // The zeroed allocator fields make zlib use its own memory functions.
    std::memset(&z, 0, sizeof z);
    if (inflateInit(&z) != Z_OK)
        return false;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
    z.avail_in = static_cast<uInt>(compressed.size());
    int rc;
    do {
        char buffer[4096];
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        rc = inflate(&z, Z_NO_FLUSH);
        out.append(buffer, sizeof buffer - z.avail_out);
    } while (rc == Z_OK);
    inflateEnd(&z);
    // A truncated stream leaves the loop with Z_BUF_ERROR, and bytes after the stream's end leave
    // avail_in above 0; both give false. out keeps whatever was inflated before the failure.
    return rc == Z_STREAM_END && z.avail_in == 0;
}

} // namespace httptest
