#pragma once

#include <vector>

class XCHttpResponse;
class XCLoggerInfo;
class LoggerDataRecordList;
class XCXmlGraphAxis;
class XCXmlGraphSubset;
struct GraphParameters;

// One drawing area of a graph document: its axes, each with the series that
// share it. The zone decides which axis a series joins and when it needs a
// new axis; it owns its axes, the builder the series.
class XCXmlGraphZone {
public:
    XCXmlGraphZone();
    XCXmlGraphZone(const XCXmlGraphZone&) = delete;
    XCXmlGraphZone& operator=(const XCXmlGraphZone&) = delete;
    virtual ~XCXmlGraphZone();

    // Places the series on an axis of the zone: an existing axis that takes
    // it, else a new axis when allowNewAxis is set, or when a refusing axis
    // found the zone's first unit (or mixUnitsInZone is set). False when the
    // series was not placed.
    bool addSubset(XCXmlGraphSubset* subset, bool allowNewAxis, bool mixUnitsInZone);
    // Writes the "<zone>" element; returns 1.
    int writeXml(XCHttpResponse& out, const GraphParameters& parameters, const XCLoggerInfo& info,
                 LoggerDataRecordList& records);

    const std::vector<XCXmlGraphAxis*>& axes() const { return m_axes; }

    // A new axis of the graph type; null for a type without an axis class.
    static XCXmlGraphAxis* createAxis(int graphType);

private:
    std::vector<XCXmlGraphAxis*> m_axes;
};
