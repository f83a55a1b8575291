/*
 * Writes numbers, dates and texts into a graph answer, each formatted into a local buffer or
 * string first.
 */
#include "graphs/GraphText.h"

#include <cstdio>

#include "foundation/text/TextEncoding.h"
#include "foundation/time/DateTimeTexts.h"
#include "foundation/time/XCDateTime.h"
#include "foundation/xml/XmlEscape.h"
#include "http/wire/XCHttpResponse.h"

void writeGraphDouble(XCHttpResponse& out, double value) {
    // Room for the longest "%f": the largest double has 309 digits before the point, so 317
    // characters with sign, point and six decimals.
    char text[400];
    std::snprintf(text, sizeof text, "%f", value);
    out.writeText(text);
}

void writeGraphInt(XCHttpResponse& out, int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    out.writeText(text);
}

void writeGraphDate(XCHttpResponse& out, const XCDateTime& date) {
    XCString text;
    formatDateTimeCompact(text, date, false, false);
    out.writeString(text);
}

void writeGraphEscaped(XCHttpResponse& out, const XCWString& text) {
    XCString utf8, escaped;
    wideToUtf8(utf8, text);
    escapeXmlUtf8(escaped, utf8);
    out.writeString(escaped);
}
