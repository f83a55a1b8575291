#pragma once

#include <cstdint>

#include "foundation/text/XCStringT.h"
#include "foundation/time/XCDateTime.h"
#include "http/wire/XCHttpAuthorization.h"

// The parsed head of one request. A connection worker builds one for every
// complete head it reads and hands it to the request callback; it lives
// until the callback returns.
class XCHttpRequestHeader {
public:
    enum Method { MethodOther = 0, MethodGet = 2, MethodPut = 3, MethodPost = 4 };
    enum Flags : unsigned {
        FlagIfModifiedSince = 0x1,
        FlagAcceptsDeflate = 0x2,
        FlagAcceptsGzip = 0x4,
        // A Transfer-Encoding line was present: the end of the body cannot
        // be told from the head, so the connection cannot carry a further
        // request.
        FlagBodyLengthUnknown = 0x8,
        // Where the body ends cannot be told: a Content-Length that is not a
        // plain decimal number, two that differ, or one beside a
        // Transfer-Encoding. The request is refused (400).
        FlagInvalidBodyLength = 0x10,
        FlagHasContentLength = 0x20,
        // The Connection line holds the token "close" / "keep-alive".
        FlagConnectionClose = 0x40,
        FlagConnectionKeepAlive = 0x80,
        // An If-None-Match line was present (its value kept).
        FlagIfNoneMatch = 0x100,
        // "Expect: 100-continue": the client waits for a 100 answer (or the
        // refusal) before it sends the body.
        FlagExpectsContinue = 0x200
    };

    // Longest decoded request target kept.
    static constexpr int32_t kMaxPathLength = 4094;
    // Longest header value read.
    static constexpr int32_t kMaxValueLength = 4095;
    // The header that carries the secret a server handed the sender of its
    // producer documents when it registered as that sender's listener.
    static constexpr const char* kEventsCredentialHeader = "X-Events-Credential";

    XCHttpRequestHeader();
    ~XCHttpRequestHeader();
    XCHttpRequestHeader(const XCHttpRequestHeader&) = delete;
    XCHttpRequestHeader& operator=(const XCHttpRequestHeader&) = delete;

    // Parses a head of length bytes (-1: up to the first NUL), which must end
    // with CR LF CR LF. A request line that begins with none of "GET ",
    // "PUT " and "POST " gives method 0 and success without reading further.
    // The target is percent-decoded ("%%" and "%" with two hexadecimal
    // digits; nothing else) and cut at kMaxPathLength characters; the header
    // lines Content-Length, Authorization, If-Modified-Since, Referer,
    // Accept-Encoding, User-Agent, Transfer-Encoding, Connection,
    // If-None-Match, Expect and the events credential (kEventsCredentialHeader)
    // are read, names in any case. A line that begins with a blank (a folded
    // line, which HTTP/1.1 no longer allows) makes the head one whose body
    // cannot be told (hasInvalidBodyLength): what it would add to the line
    // before it is never taken for a header of its own nor dropped. False for
    // a head without its blank line, and for a target that decodes to a NUL
    // byte.
    bool parse(const char* bytes, int32_t length);

    // The decoded target, query included.
    const XCString& getPath() const { return m_path; }
    // The target as it was sent, before decoding (as far as the decoded
    // path reaches). Query parameters are split on it and decoded one by
    // one, so that an encoded "&", "=" or "?" stays inside its value.
    const XCString& getTarget() const { return m_target; }
    int getMethod() const { return m_method; }
    // Ten times the major version digit plus the minor one; 0 without one.
    unsigned getHttpVersion() const { return m_httpVersion; }
    const XCString& getReferer() const { return m_referer; }
    const XCString& getUserAgent() const { return m_userAgent; }
    XCHttpAuthorization& getAuthorization() { return m_authorization; }
    const XCHttpAuthorization& getAuthorization() const { return m_authorization; }
    unsigned getContentLength() const { return m_contentLength; }
    bool hasIfModifiedSince() const { return (m_flags & FlagIfModifiedSince) != 0; }
    const XCDateTime& getIfModifiedSince() const { return m_ifModifiedSince; }
    bool hasIfNoneMatch() const { return (m_flags & FlagIfNoneMatch) != 0; }
    // The entity tags of the If-None-Match line as sent ("*" or a comma
    // separated list).
    const XCString& getIfNoneMatch() const { return m_ifNoneMatch; }
    // The value of the events credential line; empty without one.
    const XCString& getEventsCredential() const { return m_eventsCredential; }
    bool acceptsDeflate() const { return (m_flags & FlagAcceptsDeflate) != 0; }
    bool acceptsGzip() const { return (m_flags & FlagAcceptsGzip) != 0; }
    bool isBodyLengthUnknown() const { return (m_flags & FlagBodyLengthUnknown) != 0; }
    bool hasInvalidBodyLength() const { return (m_flags & FlagInvalidBodyLength) != 0; }
    bool expectsContinue() const { return (m_flags & FlagExpectsContinue) != 0; }
    // The client reads answers as HTTP/1.0 does: no chunks, and the
    // connection ends after the answer unless it asked to keep it.
    bool isHttp10() const { return m_httpVersion < 11; }
    // The connection ends after this answer: asked for ("Connection:
    // close"), or an HTTP/1.0 client that did not ask for keep-alive.
    bool wantsClose() const {
        return (m_flags & FlagConnectionClose) != 0 ||
               (isHttp10() && (m_flags & FlagConnectionKeepAlive) == 0);
    }
    unsigned getFlags() const { return m_flags; }

    // Whether this request's Digest answer is the first use of its nonce,
    // client nonce and count, as the server's record of accepted answers
    // found it; asked of the record once per request, so that every check
    // of one request sees the same verdict.
    enum AnswerUse { AnswerUseUnchecked = 0, AnswerUseFirst, AnswerUseRepeated };
    int getAnswerUse() const { return m_answerUse; }
    void setAnswerUse(int use) const { m_answerUse = use; }

    // The MIME type of the path (up to its first "?") by its ending; empty
    // for an ending that has none.
    void getMimeType(XCString& out) const;

private:
    void reset();
    void readHeaderLine(const char* name, int32_t nameLength, const char* value);

    XCString m_path;
    XCString m_target;
    XCString m_referer;
    XCString m_userAgent;
    XCString m_ifNoneMatch;
    XCString m_eventsCredential;
    XCHttpAuthorization m_authorization;
    mutable int m_answerUse = AnswerUseUnchecked;
    unsigned m_flags;
    unsigned m_contentLength;
    XCDateTime m_ifModifiedSince;
    int m_method;
    unsigned m_httpVersion;
};

// Reads an HTTP date of the RFC 1123 form "Sun, 06 Nov 2024 08:49:37 GMT"
// (the fixed positions after the first comma). False, with out left as it
// was, for any other form or a date-time that cannot be represented.
bool parseHttpDate(const char* text, XCDateTime& out);

// Writes the UTC date-time in the RFC 1123 form (29 characters and a NUL)
// into buffer, which holds at least 30 characters, and returns its length.
// The invalid date-time writes an empty text and returns 0.
int formatHttpDate(const XCDateTime& t, char* buffer);

// Appends the percent-decoded input to out: "%%" gives "%", "%" with two
// hexadecimal digits gives the byte they name, every other byte is copied
// ("+" stays "+"). Decoded bytes of 0x80 and more that form well-made UTF-8
// sequences are kept as they are; any other such byte is taken as an
// ISO-8859-1 character and appended as its two-byte UTF-8 form.
void urlDecode(XCString& out, const XCString& in);
