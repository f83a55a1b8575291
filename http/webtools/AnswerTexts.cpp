#include "http/webtools/AnswerTexts.h"

#include <cstdio>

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
    XCString out = answerDate(t, micro != 0 || t.getMillisecond() != 0);
    if (micro != 0) {
        char buffer[8];
        std::snprintf(buffer, sizeof(buffer), "%03d", micro);
        out += buffer;
    }
    return out;
}

XCString answerDouble(double value) {
    char buffer[400];
    std::snprintf(buffer, sizeof(buffer), "%f", value);
    return XCString(buffer);
}

XCString answerInt(int value) {
    char buffer[16];
    std::snprintf(buffer, sizeof(buffer), "%d", value);
    return XCString(buffer);
}

XCString answerEscaped(const XCString& text) {
    XCString out;
    escapeXmlUtf8(out, text);
    dropXmlControlCharacters(out);
    return out;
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
