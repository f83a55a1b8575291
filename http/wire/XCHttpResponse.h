#pragma once

#include <cstdarg>
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/text/XCStringT.h"

class XCSocket;
class XCDeflateStream;
class XmlDocument;
class XmlNode;

// Writes one answer onto the socket of a connection worker: the status line
// and the header lines chosen by a set of flags, then the body (as it is, in
// chunks, deflated, or as multipart parts) and its end. The result of
// `finish` tells the worker whether the connection can carry a further
// request.
//
// Calling order: optionally setContentType; exactly one writeHeader; body
// writes (or multipart parts); finish. A write that fails (a short send, a
// stream error) returns false, and finish then returns 0 so that the
// connection is closed; nothing is retried.
class XCHttpResponse {
public:
    // Header flags.
    enum Flags {
        FlagNoCache = 0x1,          // Cache-control and Pragma no-cache
        FlagChunked = 0x2,          // chunks of up to 4096 bytes
        FlagDeflate = 0x4,          // deflate content coding (zlib format)
        FlagContentLength = 0x8,    // the body as it is, with its length
        FlagLocation = 0x10,        // Location line
        FlagLastModified = 0x20,    // Last-Modified date
        FlagExpires = 0x40,         // Expires date
        FlagWwwAuthenticate = 0x80, // WWW-Authenticate challenge
        FlagKeepAfterDeflate = 0x100,
        FlagMultipart = 0x200, // multipart/mixed, boundary "simple boundary"
        FlagNoBody = 0x400,    // no error line either (the answer to a HEAD)
        FlagETag = 0x800       // ETag line (the entity tag as given, quotes included)
    };

    static const int kChunkBufferSize = 4096;
    static const int kDeflateBufferSize = 2048;
    static const int kHeadBufferSize = 8192;
    // Body bytes that leave in one send with the held head.
    static const int kJoinedSendLimit = 16384;

    // A writer bound later (setSocket).
    XCHttpResponse();
    // The socket stays the caller's.
    explicit XCHttpResponse(XCSocket& socket);
    virtual ~XCHttpResponse();
    XCHttpResponse(const XCHttpResponse&) = delete;
    XCHttpResponse& operator=(const XCHttpResponse&) = delete;

    // The process-wide value of every answer's Server line ("XCHttpServer
    // 1.0" until set; a null banner sets the empty text). The server sets it
    // when it is configured.
    static void setBanner(const char* banner);
    static XCString getBanner();

    void setSocket(XCSocket* socket) { m_socket = socket; }
    XCSocket* getSocket() const { return m_socket; }

    // Writes the head: "HTTP/1.1", the status and its reason phrase, the
    // Server banner, the Connection line, the Date, the one framing
    // line of the flags (the first of 0x8, 0x4, 0x2, 0x200 that is set;
    // "Content-Length: 0" and no body when none is, below for a 304), the
    // content type when
    // set, and the lines of 0x1, 0x10, 0x20, 0x40 and 0x80. The values of
    // the flags that take one follow the flags, each only when its flag is
    // set, in this order: the length (int) for 0x8, the location (const
    // char*) for 0x10, the last-modified and expiry times (const XCDateTime*)
    // for 0x20 and 0x40, the challenge (const char*) for 0x80, the entity
    // tag (const char*) for 0x800. A date that is null or invalid, or a null
    // tag, leaves its line out.
    //
    // A 304 without a framing flag carries no Content-Length at all: its
    // length would be the one of the full answer it stands for, which the
    // writer does not know.
    //
    // A body sent deflated or in chunks is one the server deflates for a
    // client that accepts it and sends plain to another, so its head says
    // "Vary: Accept-Encoding", and a shared cache keeps the two apart; so
    // does the 304 that stands for such a one (below).
    //
    // Deflated with 0x100 the body is also sent in chunks, so that the
    // connection can carry a further request.
    //
    // The Connection line says "keep-alive" unless the connection ends with
    // this answer: the status is 400, 413, 414 or 431, or the client of the request
    // (the socket's client framing) asked for close, or it is an HTTP/1.0
    // client that did not ask for keep-alive, or asked for it but the
    // answer has no length. An HTTP/1.0 client gets no chunks: a chunked or
    // chunked-deflated body is sent as it is and ends with the connection.
    // After "Connection: close" finish returns 0 and the socket is marked
    // to close after the answer.
    //
    // The head is held back and leaves in one send with the first body
    // bytes, or at finish (or when the writer goes, for an answer never
    // finished); a multipart stream's head goes at once. A send that comes
    // short makes the write that carried it fail.
    //
    // A status of 400 or more written without a body framing (none of 0x8,
    // 0x4, 0x2, 0x200, 0x400) gets a one-line plain-text body: the reason given to
    // writeErrorAnswer, else the status's reason phrase, and a line feed.
    //
    // A 304 is written with the flags of the full answer it stands for: it
    // has no body and no framing, and it carries "Vary: Accept-Encoding"
    // when that answer would (deflated or chunked), with the validators
    // given.
    //
    // False, with nothing sent, for a status outside 100..999, a negative
    // length, a value holding CR or LF, or a head longer than 8 KiB; false
    // too when the send of a multipart head is short. A second head on the same writer throws
    // StdRuntimeException "Unexpected situation detected!".
    virtual bool writeHeader(int status, int flags, ...);
    // The head of an error status whose body is the reason (one line of
    // plain text: control characters become spaces, at most
    // kMaxReasonLength bytes) and a line feed; finish follows.
    bool writeErrorAnswer(int status, const XCString& reason);
    static const int kMaxReasonLength = 400;
    // The body bytes, framed as the head said.
    virtual bool write(const void* bytes, int length);
    // A text of length bytes (-1: up to its NUL).
    virtual bool writeText(const char* text, int length = -1);
    virtual bool writeString(const XCString& text);
    // A wide text, written as UTF-8.
    virtual bool writeWideText(const wchar_t* text);
    // Ends the body: the last chunk and the zero chunk of a chunked answer,
    // the end of the deflate stream of a deflated one. 1 when the connection
    // can carry a further request: a chunked answer, a deflated one with
    // 0x100, an answer with a length whose body had exactly that length; 0
    // for a deflated answer without 0x100, a multipart stream and an
    // HTTP/1.0 client's unchunked body (their end is marked by closing the
    // connection), after a head that said "Connection: close", and after
    // any failed write.
    virtual int finish();
    // A write failed: the client went away or took nothing for the write
    // time-out, and nothing more of the answer reaches it.
    bool hasFailed() const { return m_failed; }
    // The declaration "<?xml version="1.0" encoding="UTF-8"
    // standalone="yes"?>" when asked, then the root element. False for a
    // missing document or one without root.
    virtual bool writeXmlDocument(const XmlDocument* document, bool declaration);
    // The element as compact UTF-8 XML: attributes in name order, children,
    // then the element's own text; names, attribute values and texts
    // escaped; never self-closing.
    virtual bool writeXmlNode(const XmlNode* node);
    // Said by a producer inside an element whose long run of children named
    // name follows (items of them in all when known, else -1), and after
    // them only children whose names sort after it. The XML form has
    // nothing to do with it; a writer that makes the JSON form as the XML
    // comes follows it (XmlToJsonStream::beginRun).
    virtual void beginRun(const char* name, int items = -1);

    // Forgets the head written while none of it nor of the body has been
    // sent, so that another head (a refusal) can stand in its place. False,
    // and nothing changed, once the head or a body byte has gone.
    bool withdrawHead();

    // The value of the Content-type line; only a type set before writeHeader
    // reaches the head.
    void setContentType(const XCString& type);

    // The delimiter and head of a multipart part: "\r\n--simple boundary",
    // "Content-type: text/xml" and, for a length above 0, its
    // Content-Length; the part's body follows through write.
    bool beginMultipartPart(int length);
    // The closing delimiter "\r\n--simple boundary--".
    bool endMultipart();

    // One chunk: the length in upper-case hexadecimal, CR LF, the bytes, CR
    // LF.
    bool writeChunk(const void* bytes, int length);

    int getStatus() const { return m_status; }
    int getFlags() const { return m_flags; }
    bool hasHeader() const { return m_headerWritten; }

private:
    // Vary: Accept-Encoding on a 304 whose full answer varies with it.
    static const int kVaryEncoding = 0x1000;

    enum Framing {
        FramingNone,
        FramingLength,
        FramingDeflate,
        FramingChunked,
        FramingMultipart,
        FramingUntilClose
    };

    bool writeHeaderList(int status, int flags, va_list args);
    // Sends the bytes, after the held head when there is one; more marks
    // them as followed by further bytes of the answer.
    bool sendRaw(const void* bytes, int length, bool more = false);
    bool sendAfterHead(const void* bytes, int length, bool more);
    bool sendChunk(const void* bytes, int length, bool last);
    // Sends compressed output: in chunks when the deflated answer is also
    // chunked, else as it is.
    bool emitDeflated(const uint8_t* bytes, int length);
    bool drainDeflate(bool finishing);
    bool fail();
    int finishBody();

    XCSocket* m_socket;
    int m_flags;
    std::unique_ptr<XCDeflateStream> m_deflate;
    std::unique_ptr<uint8_t[]> m_buffer;
    int m_bufferFill;
    int m_status;
    XCString m_contentType;
    // The reason of the next error head (writeErrorAnswer).
    XCString m_errorReason;
    // The head written and not yet sent: it leaves with the first body
    // bytes, at finish, or when the writer goes.
    std::string m_heldHead;

    Framing m_framing;
    bool m_headerWritten;
    bool m_deflateChunked;
    bool m_failed;
    // The head said "Connection: close".
    bool m_closing;
    long long m_declaredLength;
    long long m_writtenLength;
    // A body byte was handed to write (it may still lie in a buffer).
    bool m_bodyWritten = false;
};

// The reason phrase of RFC 2616 (and 431 of RFC 6585) for a status code;
// "Unknown response code" for a code it does not list.
void httpReasonPhrase(int status, XCString& out);
