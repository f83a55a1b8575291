#include "http/wire/XCHttpRequestHeader.h"

#include "foundation/text/NumericTextConversions.h"

#include <cstdio>
#include <cstring>
#include <strings.h>
#include <string>
#include <vector>

namespace {

const char* const kDayNames[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

char toLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Reads exactly `digits` decimal digits at p; -1 when one is missing.
int readDigits(const char* p, int digits) {
    int value = 0;
    for (int i = 0; i < digits; ++i) {
        if (p[i] < '0' || p[i] > '9')
            return -1;
        value = value * 10 + (p[i] - '0');
    }
    return value;
}

// The leading decimal number of a text, saturated at the largest unsigned.
unsigned readUnsigned(const char* p) {
    unsigned long long value = 0;
    while (*p >= '0' && *p <= '9') {
        value = value * 10 + static_cast<unsigned>(*p - '0');
        if (value > 0xFFFFFFFFull)
            return 0xFFFFFFFFu;
        ++p;
    }
    return static_cast<unsigned>(value);
}

// The leading decimal number at p within the text's end, as atoi reads it.
int readLeadingNumber(const char* p, const char* end) {
    int value = 0;
    while (p < end && *p >= '0' && *p <= '9' && value < 100000) {
        value = value * 10 + (*p - '0');
        ++p;
    }
    return value;
}

// The length of the well-made UTF-8 sequence whose bytes are bytes[0..n)
// and which starts at bytes[0]; 0 when there is none.
size_t utf8SequenceLength(const unsigned char* bytes, size_t n) {
    const unsigned char lead = bytes[0];
    size_t length;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0; // no overlong forms
        else if (lead == 0xED)
            high = 0x9F; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F; // nothing above U+10FFFF
    } else {
        return 0;
    }
    if (n < length || bytes[1] < low || bytes[1] > high)
        return 0;
    for (size_t i = 2; i < length; ++i) {
        if (bytes[i] < 0x80 || bytes[i] > 0xBF)
            return 0;
    }
    return length;
}

bool endsWith(const XCString& text, int32_t length, const char* suffix) {
    const int32_t n = static_cast<int32_t>(std::strlen(suffix));
    return length >= n && std::memcmp(text.data() + length - n, suffix, static_cast<size_t>(n)) == 0;
}

} // namespace

XCHttpRequestHeader::XCHttpRequestHeader()
    : m_flags(0), m_contentLength(0), m_method(MethodOther), m_httpVersion(0) {}

XCHttpRequestHeader::~XCHttpRequestHeader() = default;

void XCHttpRequestHeader::reset() {
    m_path = "";
    m_target = "";
    m_referer = "";
    m_userAgent = "";
    m_ifNoneMatch = "";
    m_eventsCredential = "";
    m_authorization = XCHttpAuthorization();
    m_answerUse = AnswerUseUnchecked;
    m_flags = 0;
    m_contentLength = 0;
    m_ifModifiedSince = XCDateTime();
    m_method = MethodOther;
    m_httpVersion = 0;
}

bool XCHttpRequestHeader::parse(const char* bytes, int32_t length) {
    reset();
    if (!bytes)
        return false;
    if (length < 0)
        length = static_cast<int32_t>(std::strlen(bytes));
    if (length < 4 || std::memcmp(bytes + length - 4, "\r\n\r\n", 4) != 0)
        return false;
    // A private copy with a NUL behind it, so that the readers below can
    // never run past the head.
    const std::string head(bytes, static_cast<size_t>(length));
    const char* p = head.c_str();
    const char* const end = p + length;

    if (std::strncmp(p, "GET ", 4) == 0) {
        m_method = MethodGet;
        p += 4;
    } else if (std::strncmp(p, "PUT ", 4) == 0) {
        m_method = MethodPut;
        p += 4;
    } else if (std::strncmp(p, "POST ", 5) == 0) {
        m_method = MethodPost;
        p += 5;
    } else {
        return true;
    }
    m_authorization.setMethod(m_method);

    std::string path;
    const char* const target = p;
    while (p < end && *p != ' ' && *p != '\r' && *p != 0 &&
           static_cast<int32_t>(path.size()) < kMaxPathLength) {
        if (*p == '%' && p + 1 < end && p[1] == '%') {
            path += '%';
            p += 2;
        } else if (*p == '%' && p + 2 < end && hexDigitValue(p[1]) >= 0 && hexDigitValue(p[2]) >= 0) {
            const char byte = static_cast<char>(hexDigitValue(p[1]) * 16 + hexDigitValue(p[2]));
            // A NUL inside the path would cut it short wherever it is used
            // as a C text (a file name ending early, a different type).
            if (byte == 0)
                return false;
            path += byte;
            p += 3;
        } else {
            path += *p++;
        }
    }
    m_path.assignChars(path.data(), static_cast<int32_t>(path.size()));
    m_target.assignChars(target, static_cast<int32_t>(p - target));

    if (end - p >= 6 && std::strncmp(p, " HTTP/", 6) == 0) {
        const int major = readLeadingNumber(p + 6, end);
        const int minor = p + 8 < end ? readLeadingNumber(p + 8, end) : 0;
        m_httpVersion = static_cast<unsigned>(major * 10 + minor);
    }

    // Header lines, one per LF, up to the line that begins with CR.
    const char* line = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
    while (line && ++line < end && *line != '\r') {
        const char* lineEnd =
            static_cast<const char*>(std::memchr(line, '\n', static_cast<size_t>(end - line)));
        const char* stop = lineEnd ? lineEnd : end;
        const char* colon =
            static_cast<const char*>(std::memchr(line, ':', static_cast<size_t>(stop - line)));
        // A blank between a name and its colon ("Content-Length : 5") makes
        // the head ambiguous: a peer that reads the name with the blank
        // would frame the body otherwise than one that ignores the line. Such
        // a head is refused as one whose body cannot be told.
        if (colon && colon > line && (colon[-1] == ' ' || colon[-1] == '\t'))
            m_flags |= FlagInvalidBodyLength;
        // A folded line continues the one before it: a peer that unfolds it
        // reads another header than one that takes it as a line of its own.
        if (*line == ' ' || *line == '\t')
            m_flags |= FlagInvalidBodyLength;
        if (colon) {
            const char* v = colon + 1;
            while (v < stop && (*v == ' ' || *v == '\t'))
                ++v;
            const char* vEnd = v;
            while (vEnd < stop && *vEnd != '\r' && vEnd - v < kMaxValueLength)
                ++vEnd;
            const std::string value(v, static_cast<size_t>(vEnd - v));
            readHeaderLine(line, static_cast<int32_t>(colon - line + 1), value.c_str());
        }
        line = lineEnd;
    }
    if ((m_flags & FlagHasContentLength) != 0 && (m_flags & FlagBodyLengthUnknown) != 0)
        m_flags |= FlagInvalidBodyLength;
    return true;
}

void XCHttpRequestHeader::readHeaderLine(const char* name, int32_t nameLength, const char* value) {
    char lower[24];
    if (nameLength >= static_cast<int32_t>(sizeof lower))
        return;
    for (int32_t i = 0; i < nameLength; ++i)
        lower[i] = toLower(name[i]);
    lower[nameLength] = 0;

    if (std::strcmp(lower, "content-length:") == 0) {
        // Only digits (and blanks behind them) say where the body ends; a
        // repeated line must say the same.
        const char* p = value;
        while (*p >= '0' && *p <= '9')
            ++p;
        const char* digitsEnd = p;
        while (*p == ' ' || *p == '\t')
            ++p;
        const unsigned length = readUnsigned(value);
        if (digitsEnd == value || *p != 0 ||
            ((m_flags & FlagHasContentLength) != 0 && length != m_contentLength))
            m_flags |= FlagInvalidBodyLength;
        m_flags |= FlagHasContentLength;
        m_contentLength = length;
    } else if (std::strcmp(lower, "authorization:") == 0) {
        m_authorization.parse(value);
        m_authorization.setMethod(m_method);
    } else if (std::strcmp(lower, "if-modified-since:") == 0) {
        XCDateTime date;
        if (parseHttpDate(value, date)) {
            m_ifModifiedSince = date;
            m_flags |= FlagIfModifiedSince;
        }
    } else if (std::strcmp(lower, "if-none-match:") == 0) {
        m_ifNoneMatch = value;
        m_flags |= FlagIfNoneMatch;
    } else if (std::strcmp(lower, "x-events-credential:") == 0) {
        m_eventsCredential = value;
    } else if (std::strcmp(lower, "referer:") == 0) {
        m_referer = value;
    } else if (std::strcmp(lower, "accept-encoding:") == 0) {
        if (std::strstr(value, "deflate"))
            m_flags |= FlagAcceptsDeflate;
        if (std::strstr(value, "gzip"))
            m_flags |= FlagAcceptsGzip;
    } else if (std::strcmp(lower, "user-agent:") == 0) {
        m_userAgent = value;
    } else if (std::strcmp(lower, "expect:") == 0) {
        if (strncasecmp(value, "100-continue", 12) == 0)
            m_flags |= FlagExpectsContinue;
    } else if (std::strcmp(lower, "transfer-encoding:") == 0) {
        m_flags |= FlagBodyLengthUnknown;
    } else if (std::strcmp(lower, "connection:") == 0) {
        // A comma-separated list of tokens in any case ("Keep-Alive",
        // "close, TE").
        for (const char* p = value; *p != 0;) {
            while (*p == ' ' || *p == '\t' || *p == ',')
                ++p;
            const char* start = p;
            while (*p != 0 && *p != ',' && *p != ' ' && *p != '\t')
                ++p;
            const size_t length = static_cast<size_t>(p - start);
            if (length == 5 && strncasecmp(start, "close", 5) == 0)
                m_flags |= FlagConnectionClose;
            else if (length == 10 && strncasecmp(start, "keep-alive", 10) == 0)
                m_flags |= FlagConnectionKeepAlive;
        }
    }
}

void XCHttpRequestHeader::getMimeType(XCString& out) const {
    static const struct {
        const char* ending;
        const char* type;
    } kTypes[] = {{".xml", "application/xml"},
                  {".json", "application/json; charset=utf-8"},
                  {".html", "text/html"},
                  {"/", "text/html"},
                  {".css", "text/css"},
                  {".png", "image/png"},
                  {".jpg", "image/jpeg"},
                  {".gif", "image/gif"},
                  {".ico", "image/x-icon"},
                  {".js", "application/javascript"},
                  {".manifest", "text/cache-manifest"},
                  {".jar", "application/java-archive"}};
    const int32_t query = m_path.find("?");
    const int32_t length = query >= 0 ? query : m_path.length();
    for (const auto& entry : kTypes) {
        if (endsWith(m_path, length, entry.ending)) {
            out = entry.type;
            return;
        }
    }
    out = "";
}

bool parseHttpDate(const char* text, XCDateTime& out) {
    if (!text)
        return false;
    const char* comma = std::strchr(text, ',');
    if (!comma || comma[1] != ' ')
        return false;
    // Fixed positions after the comma: ", DD Mon YYYY hh:mm:ss".
    if (std::strlen(comma) < 22)
        return false;
    int month = 0;
    for (int i = 0; i < 12; ++i) {
        if (std::strncmp(comma + 5, kMonthNames[i], 3) == 0)
            month = i + 1;
    }
    const int day = readDigits(comma + 2, 2);
    const int year = readDigits(comma + 9, 4);
    const int hour = readDigits(comma + 14, 2);
    const int minute = readDigits(comma + 17, 2);
    const int second = readDigits(comma + 20, 2);
    if (month == 0 || day < 1 || year < 0 || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
        second < 0 || second > 59)
        return false;
    XCDateTime date;
    date.set(year, month, day, hour, minute, second, 0, 0);
    if (!date.isValid() || date.getDay() != day)
        return false;
    out = date;
    return true;
}

int formatHttpDate(const XCDateTime& t, char* buffer) {
    if (!buffer)
        return 0;
    if (!t.isValid()) {
        buffer[0] = 0;
        return 0;
    }
    const int n = std::snprintf(buffer, 30, "%s, %02d %s %04d %02d:%02d:%02d GMT",
                                kDayNames[t.getDayOfWeek() - 1], t.getDay(), kMonthNames[t.getMonth() - 1],
                                t.getYear(), t.getHour(), t.getMinute(), t.getSecond());
    return n > 0 && n < 30 ? n : 0;
}

void urlDecode(XCString& out, const XCString& in) {
    // First the bytes, each marked as escaped or not.
    std::vector<unsigned char> bytes;
    std::vector<bool> escaped;
    const char* p = in.data();
    const char* const end = p + in.length();
    while (p < end) {
        if (*p == '%' && p + 1 < end && p[1] == '%') {
            bytes.push_back('%');
            escaped.push_back(true);
            p += 2;
        } else if (*p == '%' && p + 2 < end && hexDigitValue(p[1]) >= 0 && hexDigitValue(p[2]) >= 0) {
            bytes.push_back(static_cast<unsigned char>(hexDigitValue(p[1]) * 16 + hexDigitValue(p[2])));
            escaped.push_back(true);
            p += 3;
        } else {
            bytes.push_back(static_cast<unsigned char>(*p++));
            escaped.push_back(false);
        }
    }
    std::string decoded;
    decoded.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();) {
        const unsigned char b = bytes[i];
        if (b < 0x80 || !escaped[i]) {
            decoded += static_cast<char>(b);
            ++i;
            continue;
        }
        size_t run = 0;
        while (i + run < bytes.size() && escaped[i + run] && run < 4)
            ++run;
        const size_t sequence = utf8SequenceLength(&bytes[i], run);
        if (sequence > 0) {
            decoded.append(reinterpret_cast<const char*>(&bytes[i]), sequence);
            i += sequence;
        } else {
            decoded += static_cast<char>(0xC0 | (b >> 6));
            decoded += static_cast<char>(0x80 | (b & 0x3F));
            ++i;
        }
    }
    XCString piece;
    piece.assignChars(decoded.data(), static_cast<int32_t>(decoded.size()));
    out.append(piece);
}
