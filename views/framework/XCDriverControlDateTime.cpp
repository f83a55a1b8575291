#include "views/framework/XCDriverControlDateTime.h"

#include <cstdio>

#include "foundation/time/XCTimeSpan.h"
#include "views/framework/XCViewSink.h"

namespace {

// Day, month, four-digit year, hour, minute and second run together.
XCWString dateControlText(const XCDateTime& value) {
    char text[64];
    std::snprintf(text, sizeof text, "%02d%02d%04d%02d%02d%02d", value.getDay(), value.getMonth(),
                  value.getYear(), value.getHour(), value.getMinute(), value.getSecond());
    return XCWString(text);
}

} // namespace

XCDriverControlDateTime::XCDriverControlDateTime()
    : hasDate(true), hasTime(true), hasMinutes(true), hasSeconds(true), fromDate(2000, 1, 1, 0, 0, 0, 0, 0) {
    date.setToNowUtc();
    toDate = date + XCTimeSpan(1, 0, 0, 0, 0, 0);
}

XCDriverControlDateTime::~XCDriverControlDateTime() = default;

void XCDriverControlDateTime::describe(XCViewSink& sink, int size, bool) const {
    sink.open(L"dateSelectionControl");
    describeCommon(sink, size, false);
    if (!id.isEmpty())
        sink.leaf(L"id", id);
    sink.leafBool(L"hasDate", hasDate);
    sink.leafBool(L"hasTime", hasTime);
    sink.leafBool(L"hasMinutes", hasMinutes);
    sink.leafBool(L"hasSeconds", hasSeconds);
    sink.leaf(L"fromDate", dateControlText(fromDate));
    sink.leaf(L"toDate", dateControlText(toDate));
    sink.leaf(L"date", dateControlText(date));
    if (!variable.isEmpty()) {
        sink.open(L"variable");
        sink.leaf(L"id", variable);
        sink.close();
    }
    sink.close();
}
