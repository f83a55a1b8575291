#pragma once

#include <vector>

#include "graphs/GraphAxisInfo.h"

class XCHttpResponse;
class XCLoggerInfo;
class LoggerDataRecordList;
class XCXmlGraphSubset;
struct GraphParameters;

// One axis of a zone: the description of its x and y scales and the series
// drawn against them. One class per graph type decides which series may
// share the axis and what the scale descriptions hold; the frame of the
// "<axis>" element is written here. The axis refers to its series; the
// builder owns them.
class XCXmlGraphAxis {
public:
    // Scale kinds.
    enum ScaleType : int { kDate = 0, kDouble = 1, kPfDouble = 2 };

    XCXmlGraphAxis();
    XCXmlGraphAxis(const XCXmlGraphAxis&) = delete;
    XCXmlGraphAxis& operator=(const XCXmlGraphAxis&) = delete;
    virtual ~XCXmlGraphAxis();

    // True when the series joined the axis.
    virtual bool addSubset(XCXmlGraphSubset* subset) = 0;
    // Writes the "<axis>" element; returns 1.
    virtual int writeXml(XCHttpResponse& out, const GraphParameters& parameters, const XCLoggerInfo& info,
                         LoggerDataRecordList& records) = 0;
    virtual int getGraphType() const = 0;

    // The graph information of a scale: texts, title, position, base line,
    // ticks, gaps and background.
    static void writeGraphInfo(XCHttpResponse& out, const GraphAxisInfo& info);
    // A font with the axis's style names (NORMAL, BOLD, ITALIC, ITALICBOLD,
    // SOLID, GRADIENT; other codes an empty name).
    static void writeFont(XCHttpResponse& out, const GraphFont& font);

    const std::vector<XCXmlGraphSubset*>& subsets() const { return m_subsets; }
    int getXType() const { return xType; }
    int getYType() const { return yType; }

protected:
    // The frame: "<axis>", the x scale (its type, the class's content, the
    // graph information when asked), the y scale (its type, the unit title,
    // the class's content, the graph information), the annotations and the
    // series, "</axis>".
    int writeFrame(XCHttpResponse& out, const GraphParameters& parameters, const XCLoggerInfo& info,
                   LoggerDataRecordList& records);
    virtual void writeXContent(XCHttpResponse& out, const GraphParameters& parameters,
                               const XCLoggerInfo& info, LoggerDataRecordList& records) = 0;
    virtual void writeYContent(XCHttpResponse& out, const GraphParameters& parameters) = 0;
    // The power of ten of the y title's unit prefix.
    virtual int unitTitlePower(const XCXmlGraphSubset& first) const = 0;
    // What the axis writes between its scales and its series; nothing here.
    virtual void writeMarkers(XCHttpResponse& out, const GraphParameters& parameters,
                              const XCLoggerInfo& info, LoggerDataRecordList& records);
    // "<title><text><textId>IDS_%05d</textId></text></title>".
    static void writeTitleId(XCHttpResponse& out, int id);

    std::vector<XCXmlGraphSubset*> m_subsets;
    int xType;
    int yType;
    GraphAxisInfo xInfo;
    GraphAxisInfo yInfo;
};
