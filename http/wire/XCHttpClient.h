#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "foundation/text/XCStringT.h"
#include "http/wire/XCHttpAuthorization.h"
#include "http/wire/XCSocket.h"

// What the head of an answer says, as the client reads it.
struct XCHttpAnswerHead {
    int status = 0;
    // -1 when the head has no (valid) Content-Length.
    long long contentLength = -1;
    bool chunked = false;
    bool deflate = false;
    // "Connection: close", or an HTTP/1.0 answer without keep-alive.
    bool closes = false;
    // The value of the WWW-Authenticate line, blanks skipped; empty when
    // there is none.
    std::string challenge;
};

// Reads an answer head (the bytes up to and including the blank line).
// Header names are matched without regard to case, values after any
// blanks. The status, or -2 when the head does not begin with "HTTP/" and a
// three-digit status.
int parseHttpAnswerHead(const char* head, int length, XCHttpAnswerHead& out);

// The size line of a chunk (without its CR LF) read as hexadecimal; a
// chunk extension after ";" is ignored. -1 for a line without a digit, with
// anything but hexadecimal digits before the extension, longer than 62
// characters or a size beyond 2^31.
long long parseChunkSizeLine(const char* line, int length);

// The target of a request line: every byte is copied except control
// characters, space and the characters " # % < > [ \ ] ^ ` { | }, which are
// written as "%" and two lower-case hexadecimal digits. A target already
// percent-encoded is encoded once more.
void urlEncode(XCString& out, const char* target);

// The HTTP/1.1 client: one object holds one TCP connection to one host and
// port, sends GET, PUT or POST requests on it, answers a Digest (or Bearer)
// challenge once, and hands the caller the decoded answer body.
//
// Results of the request calls: the HTTP status of the final answer; -1
// when connecting failed or the request was not sent whole; -2 when no
// valid answer head came or a challenge was left unanswered; -3 when the
// client's mutex could not be taken.
//
// The body (chunked or with a length, then deflated in the zlib format or
// raw) is read after the call, outside the mutex, by the same caller. A body
// that breaks off or is malformed ends early and sets the body error. Every
// wait is bounded: a connect by the connect time-out, the whole answer head
// and each later read by the read time-out (or, with setWholeExchangeBound,
// the whole body by one more read time-out). The connection is kept for the
// next request when the answer was framed and its body read to the end.
//
// Passwords and tokens are only used to compute the Authorization line;
// nothing is logged here.
class XCHttpClient {
public:
    static const int kDecodedBufferSize = 0x4000;
    static const int kRawBufferSize = 8192;
    // Longest answer head.
    static const int kHeadLimit = 0x4000;
    static const int kDefaultConnectTimeoutMs = XCSocket::kConnectTimeoutMs;
    static const int kDefaultReadTimeoutMs = XCSocket::kReadWaitMs;

    // With encode set the request target is sent through urlEncode.
    explicit XCHttpClient(int encode = 1);
    ~XCHttpClient();
    XCHttpClient(const XCHttpClient&) = delete;
    XCHttpClient& operator=(const XCHttpClient&) = delete;

    // Bounds of the waits (values of 0 or less leave a bound unchanged).
    void setTimeouts(int connectMs, int readMs);
    int getReadTimeoutMs() const { return m_readTimeoutMs; }
    // With it on, the read time-out bounds an answer's body as a whole, from
    // the end of its head to the body's end, as it bounds the head: a peer
    // that sends its head and then drips its body is cut at that bound, its
    // body broken off, not kept alive by each byte.
    void setWholeExchangeBound(bool on) { m_wholeExchange = on; }
    // The owner's flag that ends every wait of this client for its server
    // (connect, answer head, body) once set: the request fails as one that
    // got no answer (XCSocket::setAbandonFlag). Null: none.
    void setAbandonFlag(const std::atomic<bool>* flag) { m_socket.setAbandonFlag(flag); }
    // Called with the local port of each connection the client makes, once
    // it is made and before anything is sent on it (a caller that tells its
    // own connections to the server apart); empty: none.
    void setConnectListener(std::function<void(int localPort)> listener) {
        m_connectListener = std::move(listener);
    }
    // Asked each time the wait for an answer head has run out (the read
    // time-out since the request was sent, or since the last time it was
    // asked): the monotonic time (XCClock::monotonicMs, now given) until
    // which the wait goes on, for a caller whose server tells it that the
    // request has not begun there yet; 0, or a time already passed, ends
    // the wait as a time-out. Empty: none, the read time-out bounds it.
    void setHeadWaitRenewal(std::function<uint64_t(uint64_t nowMs)> renewal) {
        m_headWaitRenewal = std::move(renewal);
    }
    // Whether later request targets go through urlEncode (off: a caller
    // that percent-encodes its targets itself, which must not be encoded
    // twice).
    void setEncode(int encode);
    // A header line ("name: value") sent with every later request until it
    // is set again; an empty value sends none. A name or value that holds a
    // control character, or a name with a blank or colon, sends none either.
    void setExtraHeader(const char* name, const XCString& value);

    int get(const char* host, int port, const char* target, const char* user, const char* password);
    int put(const char* host, int port, const char* target, const void* body, int bodyLength,
            const char* user, const char* password);
    int post(const char* host, int port, const char* target, const void* body, int bodyLength,
             const char* user, const char* password);
    // The same with a token: after a Bearer challenge the request carries
    // "Authorization: " and the token as it stands.
    int getWithToken(const char* host, int port, const char* target, const XCString& token);
    int putWithToken(const char* host, int port, const char* target, const void* body, int bodyLength,
                     const XCString& token);
    int postWithToken(const char* host, int port, const char* target, const void* body, int bodyLength,
                      const XCString& token);

    // The next byte of the answer body, -1 at its end.
    int readByte();
    // The next run of decoded bytes; count 0 (and null) at the end.
    const char* readBlock(int& count);
    // Fills the buffer until the body ends or the buffer is full; the count.
    int readBytes(void* buffer, int size);
    // The whole rest of the body, at most maxBytes: 0 when it ended
    // properly, -2 when it broke off, was malformed or was longer.
    int readBody(std::string& out, size_t maxBytes = 64u * 1024u * 1024u);
    // The body broke off or was malformed.
    bool hasBodyError() const { return m_bodyError; }

    // Closes the connection and drops the body decoder.
    void close();
    // The socket has a peer.
    bool isConnected() const { return m_socket.isConnected(); }
    const XCString& getHost() const { return m_host; }
    int getPort() const { return m_port; }
    // The head of the last answer.
    const XCHttpAnswerHead& getAnswerHead() const { return m_answer; }
    // The Digest answer the last request carried (user, realm, nonce,
    // client nonce and count); null when it carried none.
    const XCHttpAuthorization* getSentDigest() const { return m_sentDigest ? &m_challenge : nullptr; }

private:
    enum Method { GET = 2, PUT = 3, POST = 4 };
    enum Framing { FrameNone, FrameLength, FrameChunked, FrameUntilClose };

    int exchange(int method, const char* host, int port, const char* target, const void* body, int bodyLength,
                 const char* user, const char* password, const XCString* token);
    void buildHead(std::string& out, int method, const char* host, int port, const char* target,
                   int bodyLength, const std::string& authorization) const;
    int sendAndReadHead(const std::string& head, const void* body, int bodyLength, const char* host,
                        int port);
    bool ensureConnected(const char* host, int port);
    void beginBody();
    bool fillInput();
    // How long a read may wait now: the read time-out, or what is left of
    // the body's bound (0 once it has passed).
    int readWaitMs(uint64_t now) const;
    int readRaw(char* buffer, int size);
    bool readLine(std::string& line, int limit);
    bool decodeMore();
    void endBody(bool error);
    bool drainBody();

    XCString m_host;
    int m_port;
    int m_encode;
    int m_connectTimeoutMs;
    int m_readTimeoutMs;
    bool m_wholeExchange = false;
    // The monotonic end of the present answer's body under the whole-body
    // bound; 0 before its head has come.
    uint64_t m_exchangeEndMs = 0;
    std::function<void(int)> m_connectListener;
    std::function<uint64_t(uint64_t)> m_headWaitRenewal;
    // The line of setExtraHeader with its CR LF; empty for none.
    std::string m_extraHeader;
    XCHttpAuthorization m_challenge;
    bool m_sentDigest = false;
    XCHttpAnswerHead m_answer;
    std::mutex m_mutex;
    XCSocket m_socket;

    // Bytes received and not yet taken.
    std::unique_ptr<char[]> m_input;
    int m_inputStart;
    int m_inputEnd;

    // Body state.
    int m_framing;
    long long m_remaining; // of the body with a length, or of the chunk
    bool m_firstChunk;
    bool m_rawEnded;
    bool m_bodyEnded;
    bool m_bodyError;
    bool m_keepAfterBody;
    struct Inflater;
    std::unique_ptr<Inflater> m_inflater;
    std::unique_ptr<char[]> m_decoded;
    int m_decodedStart;
    int m_decodedEnd;
};
