/*
 * Runs one HTTP exchange on its own thread and picks the last XML part out of a multipart answer.
 * start launches run, which for each attempt connects, calls sendRequest and then receive; receive
 * hands the bytes to parseStream, a state machine that carries its state from one piece to the
 * next. A 401 leaves its challenge in m_challenge, where the next sendRequest finds it. Only
 * m_state is atomic: the results are plain members, to be read once it says STOPPED.
 */
#include "http/wire/XCDoStreamingHttpRequest.h"

#include <cstdio>
#include <cstring>
#include <system_error>

#include "foundation/sys/logMessage.h"
#include "foundation/text/TextEncoding.h"
#include "http/wire/XCHttpClient.h"
#include "http/wire/XCMd5.h"
#include "platform/XCClock.h"

namespace {

// The slice of a wait after which the thread looks at a stop request.
const int kStreamingSliceMs = 100;

// An empty suffix never matches, so a delimiter that is not set yet cannot end a part.
bool streamEndsWith(const std::string& text, const std::string& suffix) {
    return !suffix.empty() && text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Only the text is folded to lower case, so a prefix with capitals would never match.
bool streamStartsNoCase(const char* text, size_t length, const char* prefix) {
    const size_t n = std::strlen(prefix);
    if (length < n)
        return false;
    for (size_t i = 0; i < n; ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i])
            return false;
    }
    return true;
}

// The value of the first head line named name (lower case, with its
// colon), blanks skipped; false when there is none.
bool streamHeadValue(const std::string& head, const char* name, std::string& value) {
    // The search starts behind the first line break, which skips the status line. The blank line
    // at the end of a head stops the loop, because nothing follows its line break.
    size_t at = head.find("\r\n");
    while (at != std::string::npos && at + 2 < head.size()) {
        const size_t start = at + 2;
        size_t end = head.find("\r\n", start);
        if (end == std::string::npos)
            end = head.size();
        if (streamStartsNoCase(head.data() + start, end - start, name)) {
            size_t v = start + std::strlen(name);
            while (v < end && (head[v] == ' ' || head[v] == '\t'))
                ++v;
            value.assign(head, v, end - v);
            return true;
        }
        at = end;
    }
    return false;
}

} // namespace

XCDoStreamingHttpRequest::XCDoStreamingHttpRequest(const char* host, int port, int put, const char* target,
                                                   const XmlDocument* body, const char* user,
                                                   const char* password)
    : m_host(host ? host : ""), m_port(port), m_put(put), m_body(body), m_user(user ? user : ""),
      m_password(password ? password : ""), m_target(target ? target : ""), m_status(-1), m_parsed(false),
      m_state(STOPPED), m_parserState(1), m_connectTimeoutMs(XCSocket::kConnectTimeoutMs),
      m_answerTimeoutMs(XCSocket::kReadWaitMs), m_requestsSent(0) {}

XCDoStreamingHttpRequest::XCDoStreamingHttpRequest(const char* host, int port, int put, const wchar_t* target,
                                                   const XmlDocument* body, const char* user,
                                                   const char* password)
    : XCDoStreamingHttpRequest(host, port, put, "", body, user, password) {
    XCString utf8;
    wideToUtf8(utf8, XCWString(target ? target : L""));
    m_target = utf8.data();
}

XCDoStreamingHttpRequest::~XCDoStreamingHttpRequest() {
    // Destroying a std::thread that is still joinable ends the program, so the join in stop is
    // needed even when the request finished long ago.
    stop();
}

void XCDoStreamingHttpRequest::setTimeouts(int connectMs, int answerMs) {
    if (connectMs > 0)
        m_connectTimeoutMs = connectMs;
    if (answerMs > 0)
        m_answerTimeoutMs = answerMs;
}

int XCDoStreamingHttpRequest::start() {
    const int state = m_state.load();
    if (state == RUNNING || state == STARTING || state == STOP_REQUESTED)
        return 1;
    // A finished thread stays joinable until it is joined, and assigning a new thread over it
    // would end the program.
    if (m_thread.joinable())
        m_thread.join();
    m_document.clear();
    // Set before the thread exists: run goes ahead only if it finds STARTING, and would otherwise
    // leave at once without sending.
    m_state.store(STARTING);
    try {
        m_thread = std::thread(&XCDoStreamingHttpRequest::run, this);
    } catch (const std::system_error& e) {
        m_state.store(STOPPED);
        return e.code().value() != 0 ? e.code().value() : -1;
    }
    return 0;
}

void XCDoStreamingHttpRequest::stop() {
    int expected = RUNNING;
    m_state.compare_exchange_strong(expected, STOP_REQUESTED);
    expected = STARTING;
    m_state.compare_exchange_strong(expected, STOP_REQUESTED);
    if (m_thread.joinable())
        m_thread.join();
}

void XCDoStreamingHttpRequest::run() {
    int expected = STARTING;
    // Fails when a stop request came before the thread got this far; then no connection is made.
    if (m_state.compare_exchange_strong(expected, RUNNING)) {
        m_status = -1;
        m_parsed = false;
        try {
            for (int attempt = 0; attempt < kAttempts && m_state.load() == RUNNING; ++attempt) {
                m_socket.close();
                resetParser();
                // A failed connect has not reached the server: it may be
                // tried again.
                if (!m_socket.connect(m_host.c_str(), m_port, m_connectTimeoutMs))
                    continue;
                // Reset only after a successful connect, so a failed one keeps the result of the
                // attempt before it: after a 401 and two failed connects the status is still 401.
                m_status = -1;
                m_document.clear();
                m_parsed = false;
                // receive returns true only for a 401 with a Digest challenge, so going round the
                // loop from here means sending the request again with an answer to it. If every
                // attempt ends that way, the loop stops after three requests.
                if (!sendRequest() || !receive())
                    break;
            }
        } catch (...) {
            // An exception that left the thread's function would end the program, so it is logged
            // and becomes an unparsed result.
            logMessage(LogErr, L"Streaming request: unexpected exception");
            m_parsed = false;
        }
        m_socket.close();
    }
    // This must stay the thread's last write: a caller that sees STOPPED then also sees the status
    // and document written before it.
    m_state.store(STOPPED);
}

bool XCDoStreamingHttpRequest::sendRequest() {
    if (!m_socket.isOpen())
        return false;
    XCString body;
    if (m_body && m_body->hasRoot())
        m_body->toString(body, true);
    XCString encoded;
    if (m_targetEncoded)
        encoded = m_target.c_str();
    else
        urlEncode(encoded, m_target.c_str());
    // A line break in the target would end the request line early and turn the rest into header
    // lines, so a control character refuses the request before anything is sent.
    for (const char* p = encoded.data(); *p; ++p)
        if (static_cast<unsigned char>(*p) < 0x20)
            return false;
    std::string authorization;
    // Until a Digest challenge has been parsed, the request goes out without an Authorization
    // line.
    if (m_challenge.getScheme() == XCHttpAuthorization::SchemeDigest) {
        m_challenge.setMethod(m_put ? XCHttpAuthorization::MethodPut : XCHttpAuthorization::MethodGet);
        char entityHash[33];
        // The hash must cover the very bytes sent as the body, and the digest the same encoded
        // target as the request line, or the server's own calculation gives another result.
        md5Hex(body.data(), static_cast<size_t>(body.length()), entityHash);
        m_challenge.computeResponse(encoded.data(), entityHash, m_user.c_str(), m_password.c_str());
        XCString line;
        m_challenge.formatHeader(line);
        authorization = std::string(line.data()) + "\r\n";
    }
    std::string head = m_put ? "PUT " : "GET ";
    head += encoded.data();
    head += " HTTP/1.1\r\nHost: ";
    head += m_host;
    head += "\r\nUser-Agent: XCDoStreamingHttpRequest/1.0\r\n";
    char length[40];
    std::snprintf(length, sizeof length, "Content-Length: %d\r\n", body.length());
    head += length;
    head += authorization;
    head += "\r\n";
    // Counted before the send, so a request that breaks off halfway counts too.
    ++m_requestsSent;
    const int headLength = static_cast<int>(head.size());
    if (m_socket.send(head.data(), headLength, body.length() > 0) != headLength)
        return false;
    return body.length() == 0 || m_socket.send(body.data(), body.length()) == body.length();
}

bool XCDoStreamingHttpRequest::receive() {
    char buffer[2048];
    int idleMs = 0;
    while (m_state.load() == RUNNING) {
        const int n = m_socket.receive(buffer, sizeof buffer, kStreamingSliceMs);
        if (n < 0) {
            // Nothing yet: the answer is awaited on this same connection,
            // never asked for again; a socket error ends the attempt.
            idleMs += kStreamingSliceMs;
            // With an answer time-out of 250 ms, three empty waits bring idleMs to 300 and end the
            // attempt. Arriving bytes set it back to 0, so the bound is on silence, not on the
            // whole answer.
            if (!m_socket.isOpen() || idleMs >= m_answerTimeoutMs)
                return false;
            continue;
        }
        if (n == 0)
            return false;
        idleMs = 0;
        // parseStream returns false for a 401 as well as for a malformed stream; the status, reset
        // for this attempt, tells them apart.
        if (!parseStream(buffer, n))
            return m_status == 401 && m_challenge.getScheme() == XCHttpAuthorization::SchemeDigest;
        if (reachedEnd())
            return false;
    }
    return false;
}

void XCDoStreamingHttpRequest::resetParser() {
    m_parserState = 1;
    m_accumulator.clear();
    m_startDelimiter.clear();
    m_endDelimiter.clear();
}

bool XCDoStreamingHttpRequest::readBoundary() {
    std::string type;
    // Relies on m_accumulator still holding the whole answer head, so parseStream clears it only
    // after this call.
    if (!streamHeadValue(m_accumulator, "content-type:", type) ||
        !streamStartsNoCase(type.data(), type.size(), "multipart"))
        return false;
    size_t at = std::string::npos;
    for (size_t i = 0; i + 9 <= type.size(); ++i) {
        if (streamStartsNoCase(type.data() + i, type.size() - i, "boundary=")) {
            at = i + 9;
            break;
        }
    }
    if (at == std::string::npos)
        return false;
    std::string boundary;
    if (at < type.size() && type[at] == '"') {
        const size_t close = type.find('"', at + 1);
        if (close == std::string::npos)
            return false;
        boundary.assign(type, at + 1, close - at - 1);
    } else {
        size_t end = at;
        while (end < type.size() && type[end] != ';')
            ++end;
        // Blanks before the semicolon or the end of the line are not part of an unquoted boundary;
        // left in, they would keep the delimiters from matching.
        while (end > at && (type[end - 1] == ' ' || type[end - 1] == '\t'))
            --end;
        boundary.assign(type, at, end - at);
    }
    if (boundary.empty() || boundary.size() > static_cast<size_t>(kBoundaryLimit))
        return false;
    for (char c : boundary)
        if (static_cast<unsigned char>(c) < 0x20)
            return false;
    // For the boundary b1 the delimiters are CR LF, --b1, CR LF and CR LF, --b1--. The leading
    // line break belongs to the delimiter and so not to the XML text before it.
    m_startDelimiter = "\r\n--" + boundary + "\r\n";
    m_endDelimiter = "\r\n--" + boundary + "--";
    return true;
}

// Tests for the end of the current element after each byte, so a delimiter split between two
// socket reads is still found. The states are 1 fresh, 2 answer head, 4 text up to the first
// delimiter, 6 part head, 8 part body and 9 end; 6 and 8 take turns while parts follow.
bool XCDoStreamingHttpRequest::parseStream(const char* bytes, int length) {
    for (int i = 0; i < length; ++i) {
        if (m_parserState == 9)
            return true;
        if (m_parserState == 1) {
            m_accumulator.clear();
            m_startDelimiter.clear();
            m_endDelimiter.clear();
            m_parserState = 2;
        }
        if (m_accumulator.size() >= kElementLimit)
            return false;
        m_accumulator += bytes[i];
        switch (m_parserState) {
        case 2: {
            if (!streamEndsWith(m_accumulator, "\r\n\r\n")) {
                // A head that passes 16384 bytes without its blank line is given up, long before
                // kElementLimit applies.
                if (m_accumulator.size() > 0x4000)
                    return false;
                break;
            }
            XCHttpAnswerHead head;
            const int status =
                parseHttpAnswerHead(m_accumulator.data(), static_cast<int>(m_accumulator.size()), head);
            if (status < 0)
                return false;
            m_status = status;
            // The challenge is kept for the next attempt and false ends the reading, so the body
            // of the 401 is not looked at.
            if (status == 401) {
                m_challenge.parse(head.challenge.c_str());
                return false;
            }
            if (status != 200 || !readBoundary())
                return false;
            m_accumulator.clear();
            m_parserState = 4;
            break;
        }
        case 4:
            // The first delimiter; a stream may begin with it without the
            // line break before it.
            if (streamEndsWith(m_accumulator, m_startDelimiter) ||
                m_accumulator == m_startDelimiter.substr(2)) {
                m_accumulator.clear();
                m_parserState = 6;
            }
            break;
        case 6:
            if (streamEndsWith(m_accumulator, "\r\n\r\n")) {
                std::string type;
                // A part head has no status line, so a line break is put in front to make
                // streamHeadValue see its first line.
                const std::string partHead = "\r\n" + m_accumulator;
                // The order matters: the match of "text/" proves that type holds at least five
                // characters, which the offset of 5 in the next test needs.
                if (!streamHeadValue(partHead, "content-type:", type) ||
                    !streamStartsNoCase(type.data(), type.size(), "text/") ||
                    !streamStartsNoCase(type.data() + 5, type.size() - 5, "xml"))
                    return false;
                m_accumulator.clear();
                m_parserState = 8;
            } else if (m_accumulator.size() > 0x4000) {
                return false;
            }
            break;
        case 8:
            if (streamEndsWith(m_accumulator, m_startDelimiter)) {
                // A progress part: dropped.
                m_accumulator.clear();
                m_parserState = 6;
            } else if (streamEndsWith(m_accumulator, m_endDelimiter)) {
                m_accumulator.resize(m_accumulator.size() - m_endDelimiter.size());
                m_document.clear();
                // The stream counts as complete even if this XML does not parse; only m_parsed
                // tells the caller.
                m_parsed = m_document.parse(m_accumulator.c_str());
                m_accumulator.clear();
                m_parserState = 9;
                return true;
            }
            break;
        default:
            return false;
        }
    }
    return true;
}
