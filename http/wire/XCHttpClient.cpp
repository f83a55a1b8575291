/*
 * Sends HTTP/1.1 requests over one kept connection and hands out the answer's body piece by piece,
 * freed of its framing and decompressed. The request methods go through exchange, which sends with
 * sendAndReadHead, answers one 401 with a token or Digest, and lets beginBody choose the framing.
 * Afterwards the readers pull: readBlock, readByte and readBytes share the cursor in m_decoded,
 * decodeMore refills it, readRaw strips the framing, and fillInput reads the socket into m_input.
 * A body has to be read to its end, where endBody decides whether the connection can serve another
 * request; otherwise the next request connects anew.
 */
#include "http/wire/XCHttpClient.h"

#include <zlib.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "http/wire/XCMd5.h"
#include "platform/XCClock.h"

namespace {

// Compares without regard to case by folding the line's side alone, so name has to be given in
// lower case and with its colon. On a match valueStart is the index of the first non-blank byte
// after the colon, or length when the value is empty; on a mismatch it is left as it was.
bool clientHeaderNameIs(const char* line, int length, const char* name, int& valueStart) {
    const int n = static_cast<int>(std::strlen(name));
    if (length < n)
        return false;
    for (int i = 0; i < n; ++i) {
        char c = line[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != name[i])
            return false;
    }
    int at = n;
    while (at < length && (line[at] == ' ' || line[at] == '\t'))
        ++at;
    valueStart = at;
    return true;
}

// The value holds the word as a token of a comma list, without regard to
// case.
bool clientValueHasToken(const char* value, int length, const char* word) {
    const int n = static_cast<int>(std::strlen(word));
    int at = 0;
    while (at < length) {
        while (at < length && (value[at] == ' ' || value[at] == '\t' || value[at] == ','))
            ++at;
        int end = at;
        // A token ends at a comma or at its parameters. In "gzip, Deflate;q=1" the first token has
        // 4 characters and is passed over; the second runs from index 6 to the semicolon, has 7
        // characters and matches "deflate" after folding. The word itself is not folded and must
        // be lower case.
        while (end < length && value[end] != ',' && value[end] != ';')
            ++end;
        int last = end;
        while (last > at && (value[last - 1] == ' ' || value[last - 1] == '\t'))
            --last;
        if (last - at == n) {
            bool same = true;
            for (int i = 0; i < n && same; ++i) {
                char c = value[at + i];
                if (c >= 'A' && c <= 'Z')
                    c = static_cast<char>(c - 'A' + 'a');
                same = c == word[i];
            }
            if (same)
                return true;
        }
        // Skips the parameters too, so that text after a semicolon is not taken for a token.
        while (end < length && value[end] != ',')
            ++end;
        at = end + 1;
    }
    return false;
}

// The percent sign is in the set, so a target that is already escaped gets escaped again: "%20"
// becomes "%2520". Such a target needs a client whose encode setting is 0.
const char kClientUnsafeChars[] = "\"#%<>[\\]^`{|}";

} // namespace

// Returns the status, or -2 when the status line is malformed. The result is reset first, so
// nothing of an earlier answer survives a failure. Header lines end at LF with an optional CR
// before it, and unknown ones are skipped. The shortest accepted text has 12 characters, as in
// "HTTP/1.1 200".
int parseHttpAnswerHead(const char* head, int length, XCHttpAnswerHead& out) {
    out = XCHttpAnswerHead();
    if (!head || length < 12 || std::strncmp(head, "HTTP/", 5) != 0)
        return -2;
    const char* space = static_cast<const char*>(std::memchr(head, ' ', static_cast<size_t>(length)));
    if (!space || space + 4 > head + length)
        return -2;
    int status = 0;
    for (int i = 1; i <= 3; ++i) {
        const char c = space[i];
        if (c < '0' || c > '9')
            return -2;
        status = status * 10 + (c - '0');
    }
    // The status has exactly three digits: "HTTP/1.1 2000" is refused here because a fourth digit
    // follows.
    if (space + 4 < head + length && space[4] != ' ' && space[4] != '\r')
        return -2;
    const bool http10 = std::strncmp(head, "HTTP/1.0", 8) == 0;
    bool keepAlive = false;
    out.status = status;
    int at = 0;
    while (at < length && head[at] != '\n')
        ++at;
    ++at;
    while (at < length) {
        int end = at;
        while (end < length && head[end] != '\n')
            ++end;
        int lineEnd = end;
        if (lineEnd > at && head[lineEnd - 1] == '\r')
            --lineEnd;
        const char* line = head + at;
        const int lineLength = lineEnd - at;
        int value = 0;
        if (clientHeaderNameIs(line, lineLength, "content-length:", value)) {
            long long n = 0;
            // An empty value is invalid from the start. An invalid length is stored as -1, which
            // beginBody takes as no length given.
            bool valid = value < lineLength;
            for (int i = value; i < lineLength && valid; ++i) {
                if (line[i] == ' ' || line[i] == '\t')
                    break;
                // The bound is checked before the multiplication, so n is below 2^40 when it is
                // multiplied by ten and cannot overflow a long long.
                valid = line[i] >= '0' && line[i] <= '9' && n < (1LL << 40);
                n = n * 10 + (line[i] - '0');
            }
            out.contentLength = valid ? n : -1;
        } else if (clientHeaderNameIs(line, lineLength, "content-encoding:", value)) {
            out.deflate = clientValueHasToken(line + value, lineLength - value, "deflate");
        } else if (clientHeaderNameIs(line, lineLength, "transfer-encoding:", value)) {
            out.chunked = clientValueHasToken(line + value, lineLength - value, "chunked");
        } else if (clientHeaderNameIs(line, lineLength, "connection:", value)) {
            if (clientValueHasToken(line + value, lineLength - value, "close"))
                out.closes = true;
            if (clientValueHasToken(line + value, lineLength - value, "keep-alive"))
                keepAlive = true;
        } else if (clientHeaderNameIs(line, lineLength, "www-authenticate:", value)) {
            out.challenge.assign(line + value, static_cast<size_t>(lineLength - value));
        }
        at = end + 1;
    }
    // HTTP/1.0 closes after the answer unless the peer says keep-alive; for later versions the
    // connection stays open unless "close" was listed.
    if (http10 && !keepAlive)
        out.closes = true;
    return status;
}

// Reads the hexadecimal size and ignores an extension after a semicolon: "1A;x=y" gives 1 * 16 +
// 10 = 26. Returns -1 for a line without digits, with other text after the number, or longer than
// 62 characters, the same limit readRaw gives to readLine.
long long parseChunkSizeLine(const char* line, int length) {
    if (!line || length <= 0 || length > 62)
        return -1;
    long long size = 0;
    int digits = 0;
    int at = 0;
    for (; at < length; ++at) {
        const char c = line[at];
        int v;
        if (c >= '0' && c <= '9')
            v = c - '0';
        else if (c >= 'a' && c <= 'f')
            v = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            v = c - 'A' + 10;
        else
            break;
        size = size * 16 + v;
        // Checked after each digit, so the next multiplication by 16 stays far inside a long long,
        // and an accepted size fits in 31 bits.
        if (size > 0x7FFFFFFFLL)
            return -1;
        ++digits;
    }
    if (digits == 0)
        return -1;
    while (at < length && (line[at] == ' ' || line[at] == '\t'))
        ++at;
    if (at < length && line[at] != ';')
        return -1;
    return size;
}

// Replaces control characters, blanks, DEL and the unsafe set by a percent sign and two lower-case
// hexadecimal digits: "a b" becomes "a%20b". Bytes from 0x80 up pass unchanged, and a null target
// gives an empty text.
void urlEncode(XCString& out, const char* target) {
    std::string text;
    for (const char* p = target ? target : ""; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c < 0x20 || c == 0x7F || c == ' ' || std::strchr(kClientUnsafeChars, c) != nullptr) {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02x", c);
            text += escaped;
        } else {
            text += static_cast<char>(c);
        }
    }
    out = text.c_str();
}

// The decompression state of one body. It exists only while a deflate body is being read:
// beginBody creates it, endBody and close free it. The compressed bytes wait in raw, and
// stream.next_in points into that buffer between calls of inflate.
struct XCHttpClient::Inflater {
    z_stream stream;
    bool started = false;
    bool ended = false;
    // The first bytes, kept until the format (zlib or raw) can be told.
    std::string lead;
    std::unique_ptr<char[]> raw{new char[kRawBufferSize]};

    // Zeroed allocator fields make zlib use its own allocation functions, and avail_in of 0 makes
    // decodeMore fetch data first.
    Inflater() { std::memset(&stream, 0, sizeof stream); }
    ~Inflater() {
        if (started)
            inflateEnd(&stream);
    }
    // A zlib stream starts with a header whose method is 8 and whose two
    // bytes are a multiple of 31; anything else is taken for raw deflate.
    bool begin(unsigned char first, unsigned char second) {
        // The bytes 0x78 0x9C pass: the low four bits are 8, the high four are 7, and 0x789C =
        // 30876 = 31 * 996. A negative window size tells zlib to expect neither header nor
        // checksum.
        const bool zlibFormat = (first & 0x0F) == 8 && (first >> 4) <= 7 && ((first << 8) | second) % 31 == 0;
        started = inflateInit2(&stream, zlibFormat ? 15 : -15) == Z_OK;
        return started;
    }
};

// Starts in the state of a finished body on a connection that cannot be kept, so reads yield
// nothing and the first request connects.
XCHttpClient::XCHttpClient(int encode)
    : m_port(0), m_encode(encode), m_connectTimeoutMs(kDefaultConnectTimeoutMs),
      m_readTimeoutMs(kDefaultReadTimeoutMs), m_input(new char[kHeadLimit]), m_inputStart(0), m_inputEnd(0),
      m_framing(FrameNone), m_remaining(0), m_firstChunk(true), m_rawEnded(true), m_bodyEnded(true),
      m_bodyError(false), m_keepAfterBody(false), m_decoded(new char[kDecodedBufferSize]), m_decodedStart(0),
      m_decodedEnd(0) {}

XCHttpClient::~XCHttpClient() {
    close();
}

// A value of zero or less leaves that time-out unchanged.
void XCHttpClient::setTimeouts(int connectMs, int readMs) {
    if (connectMs > 0)
        m_connectTimeoutMs = connectMs;
    if (readMs > 0)
        m_readTimeoutMs = readMs;
}

// Takes the lock that exchange holds, so the setting does not change in the middle of a request.
void XCHttpClient::setEncode(int encode) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_encode = encode;
}

// Drops the connection and whatever is buffered; reads afterwards find an ended body. The last
// challenge is kept, so a request on a new connection can still carry credentials at once.
// m_bodyError is also left alone.
void XCHttpClient::close() {
    m_socket.close();
    m_inflater.reset();
    m_inputStart = m_inputEnd = 0;
    m_decodedStart = m_decodedEnd = 0;
    m_framing = FrameNone;
    m_rawEnded = true;
    m_bodyEnded = true;
    m_keepAfterBody = false;
}

// A null token tells exchange to work with user and password.
int XCHttpClient::get(const char* host, int port, const char* target, const char* user,
                      const char* password) {
    return exchange(GET, host, port, target, nullptr, 0, user, password, nullptr);
}

int XCHttpClient::put(const char* host, int port, const char* target, const void* body, int bodyLength,
                      const char* user, const char* password) {
    return exchange(PUT, host, port, target, body, bodyLength, user, password, nullptr);
}

int XCHttpClient::post(const char* host, int port, const char* target, const void* body, int bodyLength,
                       const char* user, const char* password) {
    return exchange(POST, host, port, target, body, bodyLength, user, password, nullptr);
}

// The token is sent exactly as given after "Authorization: ", so its text has to include the
// scheme word. With an empty token the request goes without credentials and a 401 is handed to the
// caller.
int XCHttpClient::getWithToken(const char* host, int port, const char* target, const XCString& token) {
    return exchange(GET, host, port, target, nullptr, 0, nullptr, nullptr, &token);
}

int XCHttpClient::putWithToken(const char* host, int port, const char* target, const void* body,
                               int bodyLength, const XCString& token) {
    return exchange(PUT, host, port, target, body, bodyLength, nullptr, nullptr, &token);
}

int XCHttpClient::postWithToken(const char* host, int port, const char* target, const void* body,
                                int bodyLength, const XCString& token) {
    return exchange(POST, host, port, target, body, bodyLength, nullptr, nullptr, &token);
}

// Sets the one additional header line that buildHead puts into later requests. The old line is
// cleared first, so an empty or refused name or value leaves no extra header.
void XCHttpClient::setExtraHeader(const char* name, const XCString& value) {
    std::lock_guard<std::mutex> hold(m_mutex);
    m_extraHeader.clear();
    if (name == nullptr || *name == 0 || value.isEmpty())
        return;
    for (const char* p = name; *p; ++p)
        if (static_cast<unsigned char>(*p) <= 0x20 || *p == ':' || *p == 0x7F)
            return;
    // A CR or LF in the value would end the line and let the rest stand as a header of its own.
    // Tab is the one control character allowed.
    for (const char* p = value.data(); *p; ++p)
        if ((static_cast<unsigned char>(*p) < 0x20 && *p != '\t') || *p == 0x7F)
            return;
    m_extraHeader = std::string(name) + ": " + value.data() + "\r\n";
}

// authorization and m_extraHeader must each be empty or a full line with its CR LF, because the
// blank line that ends the head is appended directly after them.
void XCHttpClient::buildHead(std::string& out, int method, const char* host, int port, const char* target,
                             int bodyLength, const std::string& authorization) const {
    out = method == PUT ? "PUT " : method == POST ? "POST " : "GET ";
    out += target;
    out += " HTTP/1.1\r\nHost: ";
    out += host;
    // Port 80 is the default of the scheme and is left out; port 8080 gives "Host: name:8080".
    if (port != 80) {
        char text[16];
        std::snprintf(text, sizeof text, ":%d", port);
        out += text;
    }
    out += "\r\nUser-Agent: XCHttpClient/1.0\r\n";
    // PUT and POST state their length even when it is 0, so that the peer does not wait for a
    // body.
    if (method != GET) {
        char text[40];
        std::snprintf(text, sizeof text, "Content-Length: %d\r\n", bodyLength);
        out += text;
    }
    out += authorization;
    out += m_extraHeader;
    out += "\r\n";
}

// Runs one request, with a second sending when a 401 can be answered. Returns the status with the
// body ready to read, -1 for bad arguments or when no connection or sending succeeded, -2 when no
// usable answer came, and -3 when the lock could not be taken. The lock keeps the encode setting
// and the extra header the same for both sendings.
int XCHttpClient::exchange(int method, const char* host, int port, const char* target, const void* body,
                           int bodyLength, const char* user, const char* password, const XCString* token) {
    std::unique_lock<std::mutex> lock(m_mutex, std::defer_lock);
    try {
        lock.lock();
    } catch (const std::system_error&) {
        return -3;
    }
    if (!host || !*host || !target || bodyLength < 0 || (bodyLength > 0 && !body))
        return -1;
    // With zero, readWaitMs grants the full read time-out to every receive; sendAndReadHead sets a
    // real end when a head arrives and m_wholeExchange is on.
    m_exchangeEndMs = 0;
    XCString encoded;
    if (m_encode)
        urlEncode(encoded, target);
    else
        encoded = target;
    // Control characters never reach the request line, encoded or not.
    for (const char* p = encoded.data(); *p; ++p)
        if (static_cast<unsigned char>(*p) < 0x20)
            return -1;
    // A blank or line break in the host would corrupt the Host line.
    for (const char* p = host; *p; ++p)
        if (static_cast<unsigned char>(*p) <= 0x20)
            return -1;
    const bool hasToken = token != nullptr && !token->isEmpty();
    std::string authorization;
    m_sentDigest = false;
    // Credentials go out unasked only when the remembered challenge is of the matching scheme,
    // which saves the 401 round trip. Otherwise the first sending has no Authorization line and
    // the peer's challenge decides.
    if (hasToken) {
        if (m_challenge.getScheme() == XCHttpAuthorization::SchemeBearer)
            authorization = std::string("Authorization: ") + token->data() + "\r\n";
    } else if (m_challenge.getScheme() == XCHttpAuthorization::SchemeDigest && user && password) {
        m_challenge.setMethod(method);
        m_challenge.computeResponse(encoded.data(), nullptr, user, password);
        XCString line;
        m_challenge.formatHeader(line);
        authorization = std::string(line.data()) + "\r\n";
        m_sentDigest = true;
    }
    std::string head;
    buildHead(head, method, host, port, encoded.data(), bodyLength, authorization);
    int result = sendAndReadHead(head, body, bodyLength, host, port);
    if (result == -1 || result == -2) {
        close();
        return result;
    }
    const bool hasCredentials = hasToken || (!token && user && *user);
    // The answer is final unless it is a 401 that can be answered. A token call needs a non-empty
    // token; a password call needs a non-empty user and a password that is not null, though it may
    // be empty.
    if (result != 401 || !hasCredentials || (!token && !password)) {
        beginBody();
        return result;
    }
    // A 401 with credentials: the challenge is answered once.
    beginBody();
    // The body of the 401 is read off so that its connection can carry the second sending. If that
    // fails, endBody has closed the socket and ensureConnected opens a new one.
    drainBody();
    m_challenge.parse(m_answer.challenge.c_str());
    authorization.clear();
    if (hasToken && m_challenge.getScheme() == XCHttpAuthorization::SchemeBearer) {
        authorization = std::string("Authorization: ") + token->data() + "\r\n";
    } else if (!token && m_challenge.getScheme() == XCHttpAuthorization::SchemeDigest) {
        m_challenge.setMethod(method);
        char entityHash[33];
        const char* hash = nullptr;
        // For a request with a body, the hash of the body goes into the Digest answer, which makes
        // computeResponse choose qop "auth-int"; GET passes null and gets "auth".
        if (method != GET) {
            md5Hex(body ? body : "", static_cast<size_t>(bodyLength), entityHash);
            hash = entityHash;
        }
        m_challenge.computeResponse(encoded.data(), hash, user, password);
        XCString line;
        m_challenge.formatHeader(line);
        authorization = std::string(line.data()) + "\r\n";
        m_sentDigest = true;
    } else {
        // Basic and other schemes are not answered: the password is not sent in readable form, and
        // the call fails.
        close();
        return -2;
    }
    buildHead(head, method, host, port, encoded.data(), bodyLength, authorization);
    result = sendAndReadHead(head, body, bodyLength, host, port);
    // A failure here is -2 even if connecting failed, so -1 keeps meaning that no answer came at
    // all. A second 401 is returned to the caller like any other status.
    if (result == -1 || result == -2) {
        close();
        return -2;
    }
    beginBody();
    return result;
}

// Keeps the open connection only for the same host and port, after a body that was read to its end
// and left it usable. Otherwise everything buffered is dropped and a new connection is made; the
// listener hears of new connections only.
bool XCHttpClient::ensureConnected(const char* host, int port) {
    if (m_socket.isOpen() && m_host.equals(host) && m_port == port && m_bodyEnded && m_keepAfterBody &&
        m_socket.isConnected())
        return true;
    close();
    if (!m_socket.connect(host, port, m_connectTimeoutMs))
        return false;
    m_host = host;
    m_port = port;
    if (m_connectListener)
        m_connectListener(m_socket.getLocalPort());
    return true;
}

// Sends the head and body and reads the answer up to its blank line into m_answer. Returns the
// status, -1 when connecting or sending failed, or -2 for a time-out, a broken connection, or an
// oversized or malformed head. Bytes received beyond the head stay in m_input as the start of the
// body.
int XCHttpClient::sendAndReadHead(const std::string& head, const void* body, int bodyLength, const char* host,
                                  int port) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Has to be determined before ensureConnected and the resets below, which change these
        // fields. A kept connection may have died unnoticed, so its failure earns one more
        // attempt; close() clears m_keepAfterBody, so the second attempt is not counted as reused
        // and its failure is final.
        const bool reused =
            m_socket.isOpen() && m_host.equals(host) && m_port == port && m_bodyEnded && m_keepAfterBody;
        if (!ensureConnected(host, port))
            return -1;
        // Marks the connection as busy. Until endBody says otherwise, a request that breaks off
        // leaves it unfit for reuse.
        m_keepAfterBody = false;
        m_bodyEnded = false;
        m_inputStart = m_inputEnd = 0;
        const int headLength = static_cast<int>(head.size());
        if (m_socket.send(head.data(), headLength, bodyLength > 0) != headLength ||
            (bodyLength > 0 && m_socket.send(body, bodyLength) != bodyLength)) {
            close();
            if (reused)
                continue;
            return -1;
        }
        // The whole head must come within the read time-out, or within what
        // the renewal gives once it has run out.
        uint64_t deadline = XCClock::monotonicMs() + static_cast<uint64_t>(m_readTimeoutMs);
        bool receivedAny = false;
        for (;;) {
            const int buffered = m_inputEnd - m_inputStart;
            const char* start = m_input.get() + m_inputStart;
            // The search starts at the first byte each time, so a blank line split between two
            // receives is still found.
            for (int i = 0; i + 4 <= buffered; ++i) {
                if (std::memcmp(start + i, "\r\n\r\n", 4) == 0) {
                    const int length = i + 4;
                    m_inputStart += length;
                    // The body, whatever its length, has one read time-out
                    // from here to its end.
                    if (m_wholeExchange)
                        m_exchangeEndMs = XCClock::monotonicMs() + static_cast<uint64_t>(m_readTimeoutMs);
                    return parseHttpAnswerHead(start, length, m_answer);
                }
            }
            if (buffered >= kHeadLimit)
                return -2;
            const uint64_t now = XCClock::monotonicMs();
            if (now >= deadline) {
                // The renewal receives the current time and returns a new deadline on the same
                // clock. Zero, or a time not after now, ends the wait.
                deadline = m_headWaitRenewal ? m_headWaitRenewal(now) : 0;
                if (deadline <= now)
                    return -2;
            }
            if (m_inputStart > 0) {
                std::memmove(m_input.get(), start, static_cast<size_t>(buffered));
                m_inputStart = 0;
                m_inputEnd = buffered;
            }
            // Positive here, since a passed deadline was handled above; it is capped because the
            // wait is passed as an int.
            const uint64_t left = deadline - now;
            const int n =
                m_socket.receive(m_input.get() + m_inputEnd, kHeadLimit - m_inputEnd,
                                 left < static_cast<uint64_t>(INT_MAX) ? static_cast<int>(left) : INT_MAX);
            // A wait that ran out is renewed or ends above.
            if (n < 0 && m_headWaitRenewal && XCClock::monotonicMs() >= deadline)
                continue;
            if (n <= 0) {
                // A kept connection the peer closed meanwhile: the request
                // was not read, so it is sent once more on a new one.
                if (n == 0 && reused && !receivedAny) {
                    close();
                    break;
                }
                return -2;
            }
            receivedAny = true;
            m_inputEnd += n;
        }
    }
    return -2;
}

// Prepares the readers for the body announced by m_answer. The order of the cases matters: some
// statuses have no body whatever their headers say, chunked framing overrides a Content-Length,
// and with neither the body lasts until the peer closes.
void XCHttpClient::beginBody() {
    m_inflater.reset();
    m_decodedStart = m_decodedEnd = 0;
    m_firstChunk = true;
    m_remaining = 0;
    m_bodyError = false;
    m_bodyEnded = false;
    m_rawEnded = false;
    const int status = m_answer.status;
    if ((status >= 100 && status < 200) || status == 204 || status == 304) {
        m_framing = FrameNone;
    } else if (m_answer.chunked) {
        m_framing = FrameChunked;
    } else if (m_answer.contentLength >= 0) {
        m_framing = FrameLength;
        m_remaining = m_answer.contentLength;
    } else {
        m_framing = FrameUntilClose;
    }
    if (m_framing == FrameNone || (m_framing == FrameLength && m_remaining == 0)) {
        // Set before endBody, which keeps the connection only when the framing has been read
        // completely. An empty body thus frees the connection without a read.
        m_rawEnded = true;
        endBody(false);
        return;
    }
    if (m_answer.deflate)
        m_inflater.reset(new Inflater);
}

// Finishes the body once and for all. The connection is kept only after an error-free, completely
// read body with its own end mark and no announced close. The Inflater is freed here, so
// decodeMore must return right after the call and not touch its reference again. Decoded bytes
// already in m_decoded remain readable.
void XCHttpClient::endBody(bool error) {
    m_bodyEnded = true;
    m_bodyError = m_bodyError || error;
    m_inflater.reset();
    m_keepAfterBody = !m_bodyError && m_rawEnded && m_framing != FrameUntilClose && !m_answer.closes;
    if (!m_keepAfterBody)
        m_socket.close();
}

// Moves the unread bytes to the front and appends one receive. False covers a closed socket, a
// full buffer, a time-out and the end of the stream alike; the socket is not closed here, so
// readRaw can still ask which it was.
bool XCHttpClient::fillInput() {
    if (!m_socket.isOpen())
        return false;
    if (m_inputStart > 0) {
        const int buffered = m_inputEnd - m_inputStart;
        std::memmove(m_input.get(), m_input.get() + m_inputStart, static_cast<size_t>(buffered));
        m_inputStart = 0;
        m_inputEnd = buffered;
    }
    if (m_inputEnd >= kHeadLimit)
        return false;
    const int waitMs = readWaitMs(XCClock::monotonicMs());
    if (waitMs <= 0)
        return false;
    const int n = m_socket.receive(m_input.get() + m_inputEnd, kHeadLimit - m_inputEnd, waitMs);
    if (n <= 0)
        return false;
    m_inputEnd += n;
    return true;
}

// With a read time-out of 30000 ms and 5000 ms left to the end of the exchange, the wait is 5000;
// with 40000 left it is 30000. Zero means the time is used up.
int XCHttpClient::readWaitMs(uint64_t now) const {
    if (m_exchangeEndMs == 0)
        return m_readTimeoutMs;
    if (now >= m_exchangeEndMs)
        return 0;
    const uint64_t left = m_exchangeEndMs - now;
    return left < static_cast<uint64_t>(m_readTimeoutMs) ? static_cast<int>(left) : m_readTimeoutMs;
}

// Takes one line off m_input without its CR LF. Fails when the line is longer than limit or the
// input ends first. A CR that is the last buffered byte is looked at again once more data has
// come.
bool XCHttpClient::readLine(std::string& line, int limit) {
    line.clear();
    for (;;) {
        const char* start = m_input.get() + m_inputStart;
        const int buffered = m_inputEnd - m_inputStart;
        for (int i = 0; i + 1 < buffered; ++i) {
            if (start[i] == '\r' && start[i + 1] == '\n') {
                if (i > limit)
                    return false;
                line.assign(start, static_cast<size_t>(i));
                m_inputStart += i + 2;
                return true;
            }
        }
        if (buffered > limit + 2 || !fillInput())
            return false;
    }
}

// Delivers body bytes without their framing: a positive count, 0 at the proper end, -1 on an
// error. For "5 CRLF hello CRLF 0 CRLF CRLF" the first call sets m_remaining to 5 and gives
// "hello"; the next reads the empty line after the data, the size 0 and the closing blank line,
// and returns 0.
int XCHttpClient::readRaw(char* buffer, int size) {
    if (m_rawEnded)
        return 0;
    if (m_framing == FrameChunked && m_remaining == 0) {
        std::string line;
        // The data of a chunk is followed by an empty line, which is due before the next size line
        // but not before the first one.
        if (!m_firstChunk && (!readLine(line, 0) || !line.empty()))
            return -1;
        m_firstChunk = false;
        if (!readLine(line, 62))
            return -1;
        const long long size = parseChunkSizeLine(line.data(), static_cast<int>(line.size()));
        if (size < 0)
            return -1;
        if (size == 0) {
            // Trailer lines up to the blank line.
            for (int lines = 0;; ++lines) {
                // The count bounds the trailer, so a peer cannot keep the loop going with endless
                // lines.
                if (lines > 64 || !readLine(line, kHeadLimit / 2))
                    return -1;
                if (line.empty())
                    break;
            }
            m_rawEnded = true;
            return 0;
        }
        m_remaining = size;
    }
    if (m_inputEnd == m_inputStart && !fillInput()) {
        if (m_framing == FrameUntilClose && m_socket.isOpen()) {
            // The end of the stream ends a body without framing; a time-out
            // does not.
            char probe;
            // A receive of 0 bytes means that the peer has closed, which tells this case from the
            // other reasons for fillInput to fail.
            if (m_socket.receive(&probe, 1, 0) == 0) {
                m_rawEnded = true;
                return 0;
            }
        }
        return -1;
    }
    int n = m_inputEnd - m_inputStart;
    if (n > size)
        n = size;
    // Bytes beyond the current chunk or length stay in m_input; handing them out would mix the
    // next chunk's size line into the body. The cast cannot lose anything, as m_remaining is
    // smaller than n here.
    if (m_framing != FrameUntilClose && n > m_remaining)
        n = static_cast<int>(m_remaining);
    std::memcpy(buffer, m_input.get() + m_inputStart, static_cast<size_t>(n));
    m_inputStart += n;
    if (m_framing != FrameUntilClose) {
        m_remaining -= n;
        if (m_framing == FrameLength && m_remaining == 0)
            m_rawEnded = true;
    }
    return n;
}

// Refills m_decoded and returns true with at least one byte in it. On false the body is over and
// endBody has been called; m_bodyError then tells an error from a normal end.
bool XCHttpClient::decodeMore() {
    m_decodedStart = m_decodedEnd = 0;
    if (m_bodyEnded)
        return false;
    if (!m_inflater) {
        const int n = readRaw(m_decoded.get(), kDecodedBufferSize);
        if (n <= 0) {
            endBody(n < 0);
            return false;
        }
        m_decodedEnd = n;
        return true;
    }
    Inflater& inflater = *m_inflater;
    while (m_decodedEnd == 0) {
        if (inflater.ended) {
            // The rest of the framing (the zero chunk) is read so that the
            // connection can carry a further request; bytes after the end
            // of the compressed data make the body malformed.
            char rest[64];
            const int n = readRaw(rest, sizeof rest);
            endBody(n != 0);
            return false;
        }
        if (inflater.stream.avail_in == 0) {
            const int n = readRaw(inflater.raw.get(), kRawBufferSize);
            if (n <= 0) {
                // The data ended before the compressed stream did.
                endBody(true);
                return false;
            }
            inflater.stream.next_in = reinterpret_cast<Bytef*>(inflater.raw.get());
            inflater.stream.avail_in = static_cast<uInt>(n);
        }
        if (!inflater.started) {
            // Telling the format takes two bytes. A lone first byte is put aside, because the next
            // readRaw overwrites the buffer it lies in.
            if (inflater.lead.empty() && inflater.stream.avail_in == 1) {
                inflater.lead.assign(reinterpret_cast<const char*>(inflater.stream.next_in), 1);
                inflater.stream.avail_in = 0;
                continue;
            }
            const unsigned char first = inflater.lead.empty() ? inflater.stream.next_in[0]
                                                              : static_cast<unsigned char>(inflater.lead[0]);
            const unsigned char second =
                inflater.lead.empty() ? inflater.stream.next_in[1] : inflater.stream.next_in[0];
            if (!inflater.begin(first, second)) {
                endBody(true);
                return false;
            }
            if (!inflater.lead.empty()) {
                // The byte kept aside goes in first, on its own.
                Bytef lead = static_cast<Bytef>(inflater.lead[0]);
                Bytef* savedNext = inflater.stream.next_in;
                const uInt savedAvail = inflater.stream.avail_in;
                inflater.stream.next_in = &lead;
                inflater.stream.avail_in = 1;
                inflater.stream.next_out = reinterpret_cast<Bytef*>(m_decoded.get());
                inflater.stream.avail_out = kDecodedBufferSize;
                const int result = inflate(&inflater.stream, Z_NO_FLUSH);
                if (result != Z_OK && result != Z_BUF_ERROR) {
                    endBody(true);
                    return false;
                }
                m_decodedEnd = kDecodedBufferSize - static_cast<int>(inflater.stream.avail_out);
                // Must be restored before the local byte goes out of scope, or zlib would go on
                // reading from it.
                inflater.stream.next_in = savedNext;
                inflater.stream.avail_in = savedAvail;
                inflater.lead.clear();
                if (m_decodedEnd > 0)
                    return true;
            }
        }
        inflater.stream.next_out = reinterpret_cast<Bytef*>(m_decoded.get());
        inflater.stream.avail_out = kDecodedBufferSize;
        const int result = inflate(&inflater.stream, Z_NO_FLUSH);
        m_decodedEnd = kDecodedBufferSize - static_cast<int>(inflater.stream.avail_out);
        if (result == Z_STREAM_END) {
            // Output of this last round is still delivered; if there is none, the loop goes on to
            // read the rest of the framing.
            inflater.ended = true;
        } else if (result != Z_OK && !(result == Z_BUF_ERROR && inflater.stream.avail_in == 0)) {
            m_decodedEnd = 0;
            endBody(true);
            return false;
        }
    }
    return true;
}

// Hands out everything decoded so far without copying. The pointer is good until the next read or
// request, which reuses m_decoded. Null with a count of 0 means the end or an error.
const char* XCHttpClient::readBlock(int& count) {
    if (m_decodedStart >= m_decodedEnd && !decodeMore()) {
        count = 0;
        return nullptr;
    }
    count = m_decodedEnd - m_decodedStart;
    const char* block = m_decoded.get() + m_decodedStart;
    m_decodedStart = m_decodedEnd;
    return block;
}

int XCHttpClient::readByte() {
    if (m_decodedStart >= m_decodedEnd && !decodeMore())
        return -1;
    // Goes through unsigned char so that a byte 0xFF is returned as 255 and not confused with the
    // -1 for the end.
    return static_cast<unsigned char>(m_decoded[m_decodedStart++]);
}

// Returns fewer bytes than size only when the body has ended or failed; a size of zero or less
// reads nothing.
int XCHttpClient::readBytes(void* buffer, int size) {
    char* out = static_cast<char*>(buffer);
    int done = 0;
    while (done < size) {
        if (m_decodedStart >= m_decodedEnd && !decodeMore())
            break;
        int n = m_decodedEnd - m_decodedStart;
        if (n > size - done)
            n = size - done;
        std::memcpy(out + done, m_decoded.get() + m_decodedStart, static_cast<size_t>(n));
        m_decodedStart += n;
        done += n;
    }
    return done;
}

// Collects the rest of the body, at most maxBytes after decompression, so a small compressed
// answer cannot grow without bound. Returns 0 or -2; on -2 out holds the part gathered until then.
int XCHttpClient::readBody(std::string& out, size_t maxBytes) {
    out.clear();
    for (;;) {
        int count = 0;
        const char* block = readBlock(count);
        if (!block || count == 0)
            break;
        // With a limit of 10 and 8 bytes gathered, a block of 3 is refused, while one of 2 still
        // fits. The unread rest makes the connection useless for another request, so it is closed.
        if (out.size() + static_cast<size_t>(count) > maxBytes) {
            close();
            m_bodyError = true;
            return -2;
        }
        out.append(block, static_cast<size_t>(count));
    }
    return m_bodyError ? -2 : 0;
}

// Reads the body to its end and throws it away, so that endBody can release the connection for
// reuse. Returns false if the body was broken.
bool XCHttpClient::drainBody() {
    int count = 0;
    while (readBlock(count) != nullptr && count > 0) {
    }
    return !m_bodyError;
}
