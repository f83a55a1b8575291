#pragma once

#include "graphs/XCXmlGraphAxisRecord.h"

// What tells the axes of the one-record and quality-event graphs apart.
struct XCXmlGraphAxisRecord::Rule {
    // What a series must share with the axis's first series.
    enum Compare : int { kAll = 0, kUnit = 1, kUnitQuantity = 2, kUnitQuantityOrder = 3 };
    // What the x scale describes.
    enum XContent : int { kOrders = 0, kOffsets = 1, kDurations = 2, kEventDates = 3, kSampleDates = 4 };
    // What stands between the scales and the series.
    enum Markers : int { kNoMarkers = 0, kCaptureMarkers = 1, kEventMarkers = 2 };

    int graphType;
    Compare compare;
    int xType;
    int yType;
    XContent x;
    bool yFromZero;
    Markers markers;
};

extern const XCXmlGraphAxisRecord::Rule kGraphAxisARM;
extern const XCXmlGraphAxisRecord::Rule kGraphAxisFO;
extern const XCXmlGraphAxisRecord::Rule kGraphAxisDEVQ;
extern const XCXmlGraphAxisRecord::Rule kGraphAxisVEVQ;
extern const XCXmlGraphAxisRecord::Rule kGraphAxisXFO;
extern const XCXmlGraphAxisRecord::Rule kGraphAxisXFO3;
