#include "http/wire/XCHttpResponse.h"

#include "foundation/sys/StdRuntimeException.h"
#include "foundation/sys/XCDeflateStream.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/time/XCDateTime.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpRequestHeader.h"
#include "http/wire/XCSocket.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

namespace {

const char* const kMultipartBoundary = "simple boundary";

// zlib's result codes as the deflate stream passes them on.
const int kZStreamEnd = 1;
const int kZBufError = -5;

bool holdsLineBreak(const char* text) {
    return text && std::strpbrk(text, "\r\n") != nullptr;
}

void appendFormat(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void appendFormat(std::string& out, const char* format, ...) {
    char line[128];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (n > 0)
        out.append(line, static_cast<size_t>(n < static_cast<int>(sizeof line) ? n : sizeof line - 1));
}

void appendDateLine(std::string& out, const char* name, const XCDateTime* date) {
    char text[30];
    if (date && formatHttpDate(*date, text) > 0) {
        out += name;
        out += text;
        out += "\r\n";
    }
}

} // namespace

XCHttpResponse::XCHttpResponse()
    : m_socket(nullptr), m_flags(0), m_bufferFill(0), m_status(0), m_framing(FramingNone),
      m_headerWritten(false), m_deflateChunked(false), m_failed(false), m_closing(false), m_declaredLength(0),
      m_writtenLength(0) {}

XCHttpResponse::XCHttpResponse(XCSocket& socket) : XCHttpResponse() {
    m_socket = &socket;
}

XCHttpResponse::~XCHttpResponse() {
    // A head whose answer was never finished still reaches the client.
    if (!m_heldHead.empty() && !m_failed)
        sendRaw(nullptr, 0);
}

void XCHttpResponse::setContentType(const XCString& type) {
    m_contentType = type;
}

bool XCHttpResponse::fail() {
    m_failed = true;
    return false;
}

bool XCHttpResponse::sendRaw(const void* bytes, int length, bool more) {
    if (!m_heldHead.empty())
        return sendAfterHead(bytes, length, more);
    if (length <= 0)
        return !m_failed;
    if (!m_socket || m_socket->send(bytes, length, more) != length)
        return fail();
    return true;
}

// The held head and the bytes in one send when they are few (one system
// call and one segment for a small answer), else the head marked as
// followed by more.
bool XCHttpResponse::sendAfterHead(const void* bytes, int length, bool more) {
    std::string out;
    out.swap(m_heldHead);
    if (length > 0 && length <= kJoinedSendLimit) {
        out.append(static_cast<const char*>(bytes), static_cast<size_t>(length));
        length = 0;
    }
    const int outLength = static_cast<int>(out.size());
    if (!m_socket || m_socket->send(out.data(), outLength, more || length > 0) != outLength)
        return fail();
    if (length > 0 && m_socket->send(bytes, length, more) != length)
        return fail();
    return true;
}

bool XCHttpResponse::writeHeader(int status, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const bool ok = writeHeaderList(status, flags, args);
    va_end(args);
    return ok;
}

bool XCHttpResponse::writeErrorAnswer(int status, const XCString& reason) {
    m_errorReason = reason;
    return writeHeader(status, 0);
}

bool XCHttpResponse::writeHeaderList(int status, int flags, va_list args) {
    if (m_headerWritten || m_deflate || m_buffer)
        throw StdRuntimeException("Unexpected situation detected!");
    m_status = status;
    m_flags = flags;
    // An error without a body of its own says in one line what went wrong.
    std::string errorBody;
    if (status >= 400 &&
        (flags & (FlagContentLength | FlagDeflate | FlagChunked | FlagMultipart | FlagNoBody)) == 0) {
        XCString text = m_errorReason;
        if (text.isEmpty())
            httpReasonPhrase(status, text);
        errorBody.assign(text.data(), static_cast<size_t>(text.length()));
        if (errorBody.size() > static_cast<size_t>(kMaxReasonLength))
            errorBody.resize(static_cast<size_t>(kMaxReasonLength));
        for (char& c : errorBody)
            if (static_cast<unsigned char>(c) < 32 || c == 127)
                c = ' ';
        errorBody += '\n';
        m_contentType = "text/plain; charset=utf-8";
    }
    m_errorReason = "";

    const int length = (flags & FlagContentLength) ? va_arg(args, int) : 0;
    const char* location = (flags & FlagLocation) ? va_arg(args, const char*) : nullptr;
    const XCDateTime* lastModified = (flags & FlagLastModified) ? va_arg(args, const XCDateTime*) : nullptr;
    const XCDateTime* expires = (flags & FlagExpires) ? va_arg(args, const XCDateTime*) : nullptr;
    const char* challenge = (flags & FlagWwwAuthenticate) ? va_arg(args, const char*) : nullptr;
    const char* entityTag = (flags & FlagETag) ? va_arg(args, const char*) : nullptr;
    // A 304 stands for the full answer the client holds: it is written with
    // that answer's flags and says what the answer says of its variants (one
    // that goes deflated or in chunks varies with Accept-Encoding) and of
    // its validators, without its body or the framing of one.
    if (status == 304) {
        if (flags & (FlagDeflate | FlagChunked))
            flags |= kVaryEncoding;
        flags &= ~(FlagContentLength | FlagDeflate | FlagChunked | FlagMultipart | FlagKeepAfterDeflate);
        m_flags = flags;
    }

    const XCString banner = getBanner();
    // A value that could end the line early would let it add lines of its
    // own to the head.
    if (status < 100 || status > 999 || length < 0 || holdsLineBreak(location) || holdsLineBreak(challenge) ||
        holdsLineBreak(entityTag) || holdsLineBreak(m_contentType.data()) || holdsLineBreak(banner.data()))
        return fail();

    // What the client reads: an HTTP/1.0 client knows no chunks, so a body
    // that would go in chunks goes as it is and ends with the connection;
    // one that asked for keep-alive keeps it only behind a length. A client
    // that asked for close, and every refused head (400, 413, 414, 431: what
    // follows it cannot be trusted), get "Connection: close".
    const XCSocket::ClientFraming client = m_socket ? m_socket->getClientFraming() : XCSocket::ClientHttp11;
    const bool http10 = client == XCSocket::ClientHttp10 || client == XCSocket::ClientHttp10KeepAlive;
    const bool lengthKnown =
        (flags & FlagContentLength) != 0 || (flags & (FlagDeflate | FlagChunked | FlagMultipart)) == 0;
    m_closing = status == 400 || status == 413 || status == 414 || status == 431 ||
                client == XCSocket::ClientHttp11Close || client == XCSocket::ClientHttp10 ||
                (client == XCSocket::ClientHttp10KeepAlive && !lengthKnown);

    XCString reason;
    httpReasonPhrase(status, reason);
    std::string head;
    head.reserve(512);
    appendFormat(head, "HTTP/1.1 %03d ", status);
    head += reason.data();
    head += "\r\nServer: ";
    head += banner.data();
    head += m_closing ? "\r\nConnection: close\r\n" : "\r\nConnection: keep-alive\r\n";
    XCDateTime now;
    now.setToNowUtc();
    appendDateLine(head, "Date:", &now);

    if (flags & FlagContentLength) {
        m_framing = FramingLength;
        m_declaredLength = length;
        appendFormat(head, "Content-Length: %d\r\n", length);
    } else if (flags & FlagDeflate) {
        m_framing = FramingDeflate;
        m_deflateChunked = (flags & FlagKeepAfterDeflate) != 0 && !http10;
        head += m_deflateChunked ? "Content-Encoding: deflate\r\nTransfer-Encoding: chunked\r\n"
                                 : "Content-Encoding: deflate\r\n";
    } else if ((flags & FlagChunked) && http10) {
        m_framing = FramingUntilClose;
    } else if (flags & FlagChunked) {
        m_framing = FramingChunked;
        head += "Transfer-Encoding: chunked\r\n";
    } else if (flags & FlagMultipart) {
        m_framing = FramingMultipart;
        head += "Content-type: multipart/mixed; boundary=";
        head += kMultipartBoundary;
        head += "\r\n";
    } else if (!errorBody.empty()) {
        m_framing = FramingLength;
        m_declaredLength = static_cast<long long>(errorBody.size());
        appendFormat(head, "Content-Length: %d\r\n", static_cast<int>(errorBody.size()));
    } else {
        m_framing = FramingNone;
        m_declaredLength = 0;
        // A 304 has no body, and a length would have to be the one of the
        // full answer it stands for.
        if (status != 304)
            head += "Content-Length: 0\r\n";
    }
    if (!m_contentType.isEmpty()) {
        head += "Content-type: ";
        head += m_contentType.data();
        head += "\r\n";
    }
    if (flags & (FlagDeflate | FlagChunked | kVaryEncoding))
        head += "Vary: Accept-Encoding\r\n";
    if (flags & FlagNoCache)
        head += "Cache-control: no-cache\r\nPragma: no-cache\r\n";
    if (location) {
        head += "Location: ";
        head += location;
        head += "\r\n";
    }
    if (flags & FlagLastModified)
        appendDateLine(head, "Last-Modified:", lastModified);
    if (flags & FlagExpires)
        appendDateLine(head, "Expires:", expires);
    if (entityTag) {
        head += "ETag: ";
        head += entityTag;
        head += "\r\n";
    }
    if (challenge) {
        head += "WWW-Authenticate:";
        head += challenge;
        head += "\r\n";
    }
    head += "\r\n";
    if (head.size() > static_cast<size_t>(kHeadBufferSize))
        return fail();
    // The error line leaves with the head.
    head += errorBody;
    m_writtenLength = static_cast<long long>(errorBody.size());

    m_headerWritten = true;
    if (m_closing && m_socket)
        m_socket->markCloseAfterAnswer();
    const bool streamed = m_framing == FramingMultipart;
    if (m_framing == FramingDeflate) {
        m_buffer.reset(new uint8_t[kDeflateBufferSize]);
        m_deflate.reset(new XCDeflateStream());
        m_deflate->nextOut = m_buffer.get();
        m_deflate->availOut = kDeflateBufferSize;
    } else if (m_framing == FramingChunked) {
        m_buffer.reset(new uint8_t[kChunkBufferSize]);
        m_bufferFill = 0;
    }
    // A multipart stream's parts come one by one over a long exchange: its
    // head goes at once. Any other head leaves with the first body bytes.
    if (streamed)
        return sendRaw(head.data(), static_cast<int>(head.size()));
    m_heldHead.swap(head);
    return true;
}

bool XCHttpResponse::withdrawHead() {
    if (!m_headerWritten || m_heldHead.empty() || m_bodyWritten || m_failed)
        return false;
    m_heldHead.clear();
    m_headerWritten = false;
    m_deflate.reset();
    m_buffer.reset();
    m_bufferFill = 0;
    m_framing = FramingNone;
    m_deflateChunked = false;
    m_closing = false;
    m_status = 0;
    m_flags = 0;
    m_declaredLength = 0;
    m_writtenLength = 0;
    m_errorReason = XCString();
    return true;
}

bool XCHttpResponse::emitDeflated(const uint8_t* bytes, int length) {
    if (length <= 0)
        return true;
    return m_deflateChunked ? writeChunk(bytes, length) : sendRaw(bytes, length);
}

// Runs the deflate stream over its input (or to its end when finishing),
// sending each full output buffer; the output left at the end of a finish
// is sent too.
bool XCHttpResponse::drainDeflate(bool finishing) {
    XCDeflateStream& z = *m_deflate;
    for (;;) {
        const uint32_t inBefore = z.availIn;
        const uint32_t outBefore = z.availOut;
        const int rc = finishing ? z.deflateFinish() : z.deflateStep();
        if (rc < 0 && rc != kZBufError)
            return fail();
        const bool progress = z.availIn != inBefore || z.availOut != outBefore;
        if (z.availOut == 0) {
            if (!emitDeflated(m_buffer.get(), kDeflateBufferSize))
                return false;
            z.nextOut = m_buffer.get();
            z.availOut = kDeflateBufferSize;
        }
        if (finishing && rc == kZStreamEnd) {
            const int pending = kDeflateBufferSize - static_cast<int>(z.availOut);
            if (m_deflateChunked
                    ? (pending > 0 ? !sendChunk(m_buffer.get(), pending, true) : !sendRaw("0\r\n\r\n", 5))
                    : !emitDeflated(m_buffer.get(), pending))
                return false;
            z.nextOut = m_buffer.get();
            z.availOut = kDeflateBufferSize;
            return true;
        }
        if (!finishing && z.availIn == 0)
            return true;
        if (!progress && z.availOut != 0)
            return fail(); // zlib can make no headway: give up rather than spin
    }
}

bool XCHttpResponse::write(const void* bytes, int length) {
    if (m_failed || length < 0 || (length > 0 && !bytes))
        return fail();
    if (length == 0)
        return true;
    m_bodyWritten = true;
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    switch (m_framing) {
    case FramingDeflate:
        m_deflate->nextIn = p;
        m_deflate->availIn = static_cast<uint32_t>(length);
        return drainDeflate(false);
    case FramingChunked:
        while (length > 0) {
            const int take =
                length < kChunkBufferSize - m_bufferFill ? length : kChunkBufferSize - m_bufferFill;
            std::memcpy(m_buffer.get() + m_bufferFill, p, static_cast<size_t>(take));
            m_bufferFill += take;
            p += take;
            length -= take;
            if (m_bufferFill == kChunkBufferSize) {
                m_bufferFill = 0;
                if (!writeChunk(m_buffer.get(), kChunkBufferSize))
                    return false;
            }
        }
        return true;
    default:
        m_writtenLength += length;
        return sendRaw(p, length);
    }
}

bool XCHttpResponse::writeText(const char* text, int length) {
    if (!text)
        return length <= 0 ? !m_failed : fail();
    if (length < 0)
        length = static_cast<int>(std::strlen(text));
    return write(text, length);
}

bool XCHttpResponse::writeString(const XCString& text) {
    return write(text.data(), text.length());
}

bool XCHttpResponse::writeWideText(const wchar_t* text) {
    if (!text)
        return !m_failed;
    XCString utf8;
    wideToUtf8(utf8, XCWString(text));
    return writeString(utf8);
}

bool XCHttpResponse::writeChunk(const void* bytes, int length) {
    return sendChunk(bytes, length, false);
}

// One chunk, followed by the zero chunk that ends the body when last is set.
// A chunk of at most the buffer size leaves in one send with its size line,
// its closing CR LF and the end; a larger one in pieces held back to leave
// in one segment with the closing CR LF.
bool XCHttpResponse::sendChunk(const void* bytes, int length, bool last) {
    static const char kEnd[] = "0\r\n\r\n";
    if (length < 0 || (length > 0 && !bytes))
        return fail();
    char frame[16 + kChunkBufferSize + 2 + sizeof kEnd];
    int n = std::snprintf(frame, 16, "%X\r\n", length);
    if (length <= kChunkBufferSize) {
        if (length > 0)
            std::memcpy(frame + n, bytes, static_cast<size_t>(length));
        n += length;
        frame[n++] = '\r';
        frame[n++] = '\n';
        if (last) {
            std::memcpy(frame + n, kEnd, sizeof kEnd - 1);
            n += static_cast<int>(sizeof kEnd - 1);
        }
        return sendRaw(frame, n);
    }
    if (!sendRaw(frame, n, true) || !sendRaw(bytes, length, true))
        return false;
    return last ? sendRaw("\r\n0\r\n\r\n", 7) : sendRaw("\r\n", 2);
}

int XCHttpResponse::finish() {
    const int kept = finishBody();
    return m_closing ? 0 : kept;
}

int XCHttpResponse::finishBody() {
    if (m_failed || !m_headerWritten)
        return 0;
    switch (m_framing) {
    case FramingChunked: {
        const int fill = m_bufferFill;
        m_bufferFill = 0;
        if (fill > 0)
            return sendChunk(m_buffer.get(), fill, true) ? 1 : 0;
        return sendRaw("0\r\n\r\n", 5) ? 1 : 0;
    }
    case FramingDeflate:
        m_deflate->nextIn = nullptr;
        m_deflate->availIn = 0;
        // Chunked, the last output leaves with the zero chunk.
        if (!drainDeflate(true) || !sendRaw(nullptr, 0))
            return 0;
        return m_deflateChunked ? 1 : 0;
    case FramingMultipart:
    case FramingUntilClose:
        sendRaw(nullptr, 0);
        return 0;
    default:
        if (!sendRaw(nullptr, 0))
            return 0;
        // The client reads exactly the announced length: anything else would
        // shift the next answer.
        return m_writtenLength == m_declaredLength ? 1 : 0;
    }
}

bool XCHttpResponse::beginMultipartPart(int length) {
    std::string part = "\r\n--";
    part += kMultipartBoundary;
    part += "\r\nContent-type: text/xml\r\n";
    if (length > 0)
        appendFormat(part, "Content-Length: %d\r\n", length);
    part += "\r\n";
    return sendRaw(part.data(), static_cast<int>(part.size()));
}

bool XCHttpResponse::endMultipart() {
    std::string end = "\r\n--";
    end += kMultipartBoundary;
    end += "--";
    return sendRaw(end.data(), static_cast<int>(end.size()));
}

bool XCHttpResponse::writeXmlDocument(const XmlDocument* document, bool declaration) {
    if (!document || !document->hasRoot())
        return false;
    if (declaration && !writeText("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"))
        return false;
    return writeXmlNode(document->getRoot());
}

void XCHttpResponse::beginRun(const char*, int) {}

bool XCHttpResponse::writeXmlNode(const XmlNode* node) {
    if (!node)
        return false;
    XCString text;
    node->writeTo(text);
    return writeString(text);
}

void httpReasonPhrase(int status, XCString& out) {
    static const struct {
        int status;
        const char* phrase;
    } kPhrases[] = {
        {100, "Continue"},
        {101, "Switching Protocols"},
        {200, "OK"},
        {201, "Created"},
        {202, "Accepted"},
        {203, "Non-Authoritative Information"},
        {204, "No Content"},
        {205, "Reset Content"},
        {206, "Partial Content"},
        {300, "Multiple Choices"},
        {301, "Moved Permanently"},
        {302, "Found"},
        {303, "See Other"},
        {304, "Not Modified"},
        {305, "Use Proxy"},
        {307, "Temporary Redirect"},
        {400, "Bad Request"},
        {401, "Unauthorized"},
        {402, "Payment Required"},
        {403, "Forbidden"},
        {404, "Not Found"},
        {405, "Method Not Allowed"},
        {406, "Not Acceptable"},
        {407, "Proxy Authentication Required"},
        {408, "Request Time-out"},
        {409, "Conflict"},
        {410, "Gone"},
        {411, "Length Required"},
        {412, "Precondition Failed"},
        {413, "Request Entity Too Large"},
        {414, "Request-URI Too Large"},
        {415, "Unsupported Media Type"},
        {416, "Requested range not satisfiable"},
        {417, "Expectation Failed"},
        {431, "Request Header Fields Too Large"},
        {500, "Internal Server Error"},
        {501, "Not Implemented"},
        {502, "Bad Gateway"},
        {503, "Service Unavailable"},
        {504, "Gateway Time-out"},
        {505, "HTTP Version not supported"},
    };
    for (const auto& entry : kPhrases) {
        if (entry.status == status) {
            out = entry.phrase;
            return;
        }
    }
    out = "Unknown response code";
}

// ---------------------------------------------------------------------------
// Server banner

namespace {

std::mutex& bannerMutex() {
    static std::mutex mutex;
    return mutex;
}

std::string& bannerText() {
    static std::string banner("XCHttpServer 1.0");
    return banner;
}

} // namespace

void XCHttpResponse::setBanner(const char* banner) {
    std::lock_guard<std::mutex> guard(bannerMutex());
    bannerText() = banner ? banner : "";
}

XCString XCHttpResponse::getBanner() {
    std::lock_guard<std::mutex> guard(bannerMutex());
    return XCString(bannerText().c_str());
}
