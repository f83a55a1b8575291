/*
 * Turns single values (date-times, numbers, free text) into the text that answers carry, and
 * starts such an answer. For doubles and escaped text the functions returning XCString go through
 * the append functions and copy the result out, so both forms give the same characters. No state
 * is kept between calls.
 */
#include "http/webtools/AnswerTexts.h"

#include <cstdio>
#include <string>

#include "foundation/text/TextEncoding.h"
#include "foundation/time/XCDateTime.h"
#include "foundation/xml/XmlEscape.h"
#include "http/server/XCProcessHttpRequest.h"
#include "http/wire/XCHttpRequestHeader.h"
#include "http/wire/XCHttpResponse.h"

XCString answerDate(const XCDateTime& t, bool withMilliseconds) {
    if (!t.isValid())
        return XCString();
    char buffer[64];
    if (withMilliseconds)
        std::snprintf(buffer, sizeof(buffer), "%02d%02d%04d%02d%02d%02d%03d", t.getDay(), t.getMonth(),
                      t.getYear(), t.getHour(), t.getMinute(), t.getSecond(), t.getMillisecond());
    else
        std::snprintf(buffer, sizeof(buffer), "%02d%02d%04d%02d%02d%02d", t.getDay(), t.getMonth(),
                      t.getYear(), t.getHour(), t.getMinute(), t.getSecond());
    return XCString(buffer);
}

XCString answerDateShortest(const XCDateTime& t) {
    if (!t.isValid())
        return XCString();
    const int micro = t.getMicroseconds() % 1000;
    // The milliseconds are also written when only the microseconds are set, so that the digits
    // keep their places: 0 ms and 7 microseconds end in "000007", 5 ms and no microseconds in
    // "005".
    XCString out = answerDate(t, micro != 0 || t.getMillisecond() != 0);
    if (micro != 0) {
        char buffer[8];
        std::snprintf(buffer, sizeof(buffer), "%03d", micro);
        out += buffer;
    }
    return out;
}

XCString answerDouble(double value) {
    std::string text;
    appendAnswerDouble(text, value);
    XCString out;
    out.assignChars(text.data(), static_cast<int32_t>(text.size()));
    return out;
}

void appendAnswerDouble(std::string& out, double value) {
    // "%f" of the largest double takes 316 characters.
    char buffer[400];
    // snprintf returns the length the full text needs, which may exceed the buffer, so the append
    // is capped at the characters really stored. 0.5 gives "0.500000".
    const int n = std::snprintf(buffer, sizeof(buffer), "%f", value);
    if (n > 0)
        out.append(buffer,
                   static_cast<size_t>(n) < sizeof(buffer) ? static_cast<size_t>(n) : sizeof(buffer) - 1);
}

XCString answerInt(int value) {
    char buffer[16];
    std::snprintf(buffer, sizeof(buffer), "%d", value);
    return XCString(buffer);
}

XCString answerEscaped(const XCString& text) {
    std::string out;
    out.reserve(static_cast<size_t>(text.length()));
    appendAnswerEscaped(out, text.data(), static_cast<size_t>(text.length()));
    XCString escaped;
    escaped.assignChars(out.data(), static_cast<int32_t>(out.size()));
    return escaped;
}

void appendAnswerEscaped(std::string& out, const char* text, size_t length) {
    // The control characters XML 1.0 cannot hold are left out (the zero
    // unit with them); the rest is escaped as XML text.
    size_t kept = 0;
    for (size_t i = 0; i < length; ++i) {
        // Without the unsigned cast, bytes from 0x80 up would be negative where char is signed and
        // would be dropped, which would break UTF-8 text.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 || c == '\t' || c == '\n' || c == '\r')
            continue;
        // The characters from kept up to i are the run not yet written. For "a", 0x01, "b" this
        // appends "a" at i = 1, moves kept to 2 and leaves "b" to the call after the loop.
        appendEscapedXmlUtf8(out, text + kept, i - kept);
        kept = i + 1;
    }
    appendEscapedXmlUtf8(out, text + kept, length - kept);
}

XCString answerEscaped(const XCWString& text) {
    XCString utf8;
    wideToUtf8(utf8, text);
    return answerEscaped(utf8);
}

void answerBeginHeader(XCProcessHttpRequest* request, bool noCache) {
    const int flags = (noCache ? XCHttpResponse::FlagNoCache : 0) |
                      (request->getRequestHeader()->acceptsDeflate() ? XCHttpResponse::FlagDeflate
                                                                     : XCHttpResponse::FlagChunked);
    request->getResponse()->writeHeader(200, flags);
}
