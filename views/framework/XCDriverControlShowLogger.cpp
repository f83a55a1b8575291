/*
 * Writes a button for logged data as a "showTable" or "showGraph" element, and supplies the
 * grouping word and time range helpers that the device events button also uses. Codes are turned
 * into words through fixed tables, and a code without a word simply drops its leaf.
 */
#include "views/framework/XCDriverControlShowLogger.h"

#include <cstdio>

#include "views/framework/XCViewSink.h"
#include "views/framework/writeImageXml.h"

namespace {

// Fields are zero-padded and run together without separators, so a time of 7:05:09 ends the text
// with 070509.
XCWString loggerCompactDate(const XCDateTime& t) {
    char text[48];
    std::snprintf(text, sizeof text, "%02d%02d%04d%02d%02d%02d", t.getDay(), t.getMonth(), t.getYear(),
                  t.getHour(), t.getMinute(), t.getSecond());
    return XCWString(text);
}

const wchar_t* loggerPeriodWord(int code) {
    static const wchar_t* const words[] = {L"AUTO", L"FILE", L"300",  L"600",   L"900",
                                           L"1200", L"1800", L"3600", L"86400", L"2678400"};
    // The bound must follow the table's ten entries; code 4 gives "900", while -1 or 10 gives
    // null.
    if (code < 0 || code > 9)
        return nullptr;
    return words[code];
}

} // namespace

const wchar_t* loggerGroupingWord(int code) {
    static const wchar_t* const words[] = {L"DAY", L"WEEK", L"MONTH", L"3MONTH", L"YEAR"};
    // Keeps the index within the five words: 3 gives "3MONTH", 5 gives null.
    if (code < 0 || code > 4)
        return nullptr;
    return words[code];
}

void describeLoggerRange(XCViewSink& sink, const XCDateTime& begin, const XCDateTime& end) {
    // The range is all or nothing; equal times also write neither leaf.
    if (!begin.isValid() || !end.isValid() || !(end > begin))
        return;
    sink.leaf(L"begin", loggerCompactDate(begin));
    sink.leaf(L"end", loggerCompactDate(end));
}

// Period and grouping start at -1, outside both tables, so neither leaf appears until a code is
// set.
XCDriverControlShowLogger::XCDriverControlShowLogger()
    : table(false), button(true), period(-1), grouping(-1), image(L""), imageIsFile(true) {}

XCDriverControlShowLogger::~XCDriverControlShowLogger() = default;

void XCDriverControlShowLogger::addVariable(const wchar_t* reference) {
    variables.emplace_back(reference ? reference : L"");
}

void XCDriverControlShowLogger::setImage(const wchar_t* newImage, bool isFile) {
    // The pointer is stored, not the text, so the buffer must last until the final describe.
    image = newImage;
    imageIsFile = isFile;
}

void XCDriverControlShowLogger::describe(XCViewSink& sink, int size, bool withFont) const {
    sink.open(table ? L"showTable" : L"showGraph");
    describeCommon(sink, size, withFont);
    sink.leafBool(L"button", button);
    // The same pointer goes in the file name argument or in the image id argument, with null in
    // the other.
    if (imageIsFile)
        describeImage(sink, nullptr, image, 16, 16, true, true, L"image");
    else
        describeImage(sink, image, nullptr, 16, 16, true, true, L"image");
    if (const wchar_t* word = loggerPeriodWord(period))
        sink.leaf(L"period", word);
    if (const wchar_t* word = loggerGroupingWord(grouping))
        sink.leaf(L"groupBy", word);
    describeLoggerRange(sink, begin, end);
    for (const XCWString& variable : variables) {
        sink.open(L"variable");
        sink.leaf(L"id", variable);
        sink.close();
    }
    sink.close();
}
