#pragma once

// Helpers of the HTTP tests: a connected pair of loopback sockets, a raw
// client and a reader of HTTP/1.1 answers that keeps the framing visible.

#include <map>
#include <string>
#include <vector>

class XCHttpServiceMap;
class XCSocket;

namespace httptest {

// Listens on 127.0.0.1 at a port the system chooses and connects to it: the
// two ends of one TCP connection. False when any step failed.
bool openPair(XCSocket& serverEnd, XCSocket& clientEnd);

// Connects to 127.0.0.1 at port (from the loop-back source address given,
// another client's); -1 on failure. The caller closes it.
int connectLoopback(int port, const char* from = nullptr);
// Sends every byte; false on failure.
bool sendAll(int fd, const std::string& bytes);
// Reads until the peer closes or nothing arrives for idleMs; the bytes read.
// closed tells whether the stream ended (rather than timing out).
std::string readUntilClosed(int fd, int idleMs, bool* closed = nullptr);

struct Answer;
// Reads until `count` complete answers have come, the peer closes, or
// timeoutMs have passed; the bytes read.
std::string readAnswers(int fd, size_t count, int timeoutMs);

// One answer as it came over the wire.
struct Answer {
    std::string statusLine;
    std::vector<std::pair<std::string, std::string>> headers; // in order, names as sent
    std::string body;                                         // de-chunked when chunked
    std::vector<size_t> chunkSizes;                           // the sizes of the chunks, the last 0 included
    bool complete = false;                                    // the framing said where it ended
    // The value of the first header with that name (any case); empty when none.
    std::string header(const std::string& name) const;
    int count(const std::string& name) const;
};

// Reads the answers in bytes one after the other, as a client would: by
// Content-Length, by chunks, or (neither) to the end of the bytes.
std::vector<Answer> parseAnswers(const std::string& bytes);

// Dispatches the request (its head, blank line included, and its body as
// the connection loop gathers it) to the services on one end of a loopback
// pair, on the calling thread, and reads its answer at the other end; an
// empty answer when there is none.
Answer dispatchExchange(const std::string& head, const std::string& body, const XCHttpServiceMap& services);

// zlib's inflate of a zlib-format stream; false when it is not one.
bool inflateZlib(const std::string& compressed, std::string& out);

} // namespace httptest
