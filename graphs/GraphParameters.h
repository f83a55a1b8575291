#pragma once

#include <vector>

#include "foundation/text/XCStringT.h"
#include "foundation/time/XCDateTime.h"
#include "foundation/time/XCTimeSpan.h"

// What a graph document holds beside its structure: point values, the
// presentation blocks, the toolbar. 7 means all three.
enum GraphInfoFlags : int {
    kGraphInfoValues = 1,
    kGraphInfoGraphInfo = 2,
    kGraphInfoToolbar = 4,
    kGraphInfoAll = 7
};

// The parameter block of one graph: the builder holds one and hands it to
// every zone, axis and series when they write.
struct GraphParameters {
    // The plotted span (UTC): the earliest window begin and the latest
    // window end.
    XCDateTime begin, end;
    // Seconds: -1 the builder chooses, 0 the variables' own store period,
    // a positive length, or -2 one aggregate per request window.
    XCTimeSpan period;
    int infoFlags = kGraphInfoAll;
    // "DAY", "WEEK", "MONTH", "3MONTH", "YEAR" or "AUTO".
    XCString groupBy = XCString("WEEK");
    // The distinct windows of the variables; entry i of both is window i.
    std::vector<XCDateTime> windowBegins, windowEnds;
    // The window of the request itself.
    XCDateTime requestBegin, requestEnd;
};

// One variable of a graph request.
struct GraphVariableRequest {
    // Device, a full stop and the variable, optionally with an engine scope
    // and a go-back marker.
    XCWString name;
    // Given to a standard series; the builder writes the graph type here for
    // every other series.
    int scaleKind = 0;
    // The variable's window in windowBegins / windowEnds.
    int windowIndex = 0;
    // Fixed y limits of a standard series.
    double minValue = -1.0;
    double maxValue = -1.0;
    bool hasMinValue = false;
    bool hasMaxValue = false;
};
