#pragma once

#include <vector>

#include "foundation/text/XCStringT.h"
#include "foundation/time/XCDateTime.h"
#include "views/framework/XCDriverControl.h"

// A button that opens a graph or table of logged data (kind 11): "showGraph"
// or "showTable"; no streamed form.
class XCDriverControlShowLogger : public XCDriverControl {
public:
    enum { kKind = 11 };
    XCDriverControlShowLogger();
    ~XCDriverControlShowLogger() override;

    int getControlType() const override { return kKind; }
    void describe(XCViewSink& sink, int size, bool withFont) const override;
    bool hasTextForm() const override { return false; }

    void addVariable(const wchar_t* reference);
    // isFile false: the text is an image id.
    void setImage(const wchar_t* image, bool isFile);

    bool table;
    bool button;
    std::vector<XCWString> variables;
    // 0 AUTO, 1 FILE, 2 to 9 seconds from 300 to 2678400; others not written.
    int32_t period;
    // 0 DAY, 1 WEEK, 2 MONTH, 3 3MONTH, 4 YEAR; others not written.
    int32_t grouping;
    const wchar_t* image;
    bool imageIsFile;
    XCDateTime begin;
    XCDateTime end;
};

// The grouping word of a code, or null.
const wchar_t* loggerGroupingWord(int code);
// "begin" and "end" as day, month, year, hour, minute, second, only when
// both are valid and end is later than begin.
void describeLoggerRange(XCViewSink& sink, const XCDateTime& begin, const XCDateTime& end);
