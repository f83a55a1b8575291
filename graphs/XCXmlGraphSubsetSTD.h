#pragma once

#include <cstdint>

#include "graphs/XCXmlGraphSubset.h"

struct GraphVariableRequest;
struct VariableInfo;

// The standard series: a variable's logged (or aggregated) values against
// time, one point per record whose cell is set. Counters (DIFFERENTIAL) are
// drawn as bars with a SUM legend, DISCRETE variables as points with a
// marker taken from a process-wide counter, everything else as a line.
class XCXmlGraphSubsetSTD : public XCXmlGraphSubset {
public:
    // Style kinds.
    enum StyleKind : int { kStyleLine = 0, kStyleBar = 1, kStylePoint = 2, kStyleSquareLine = 3 };

    XCXmlGraphSubsetSTD(const GraphVariableRequest& request, const VariableInfo& info);

    // Copies the variable's information, builds the title text (added to
    // the legend) and chooses the legend kind.
    void setVariableInfo(const XCWString& name, int scaleKind, const VariableInfo& info);

    int writeXml(XCHttpResponse& out, const GraphParameters& parameters, const XCLoggerInfo& info,
                 LoggerDataRecordList& records) override;
    int getGraphType() const override { return kGraphSTD; }
    int getUnit() const override { return m_unit; }
    int getDecimals() const override { return m_storedPower; }
    int getUnitExponent() const override { return m_displayPower; }
    int getVariableFlags() const override { return m_aggregation; }
    double getMaxValue() const override { return m_maxValue; }
    double getMinValue() const override { return m_minValue; }
    bool hasMaxValue() const override { return m_hasMaxValue; }
    bool hasMinValue() const override { return m_hasMinValue; }
    int getScaleKind() const override { return m_scaleKind; }

    const XCString& getTitleText() const { return m_title; }

    // The marker of a POINT series written without one: the counter's value,
    // the counter moving on by one, or back to 1 once it has passed 5. One
    // atomic step, so concurrent requests never take the same turn.
    static int takeMarker();
    static int markerCounter();

private:
    void writePresentation(XCHttpResponse& out);
    void writeDeviceName(XCHttpResponse& out) const;
    void writePoints(XCHttpResponse& out, const XCLoggerInfo& info, LoggerDataRecordList& records) const;

    XCWString m_infoName;
    XCString m_title;
    int m_aggregation = 0;
    int m_unit = 0;
    int m_storedPower = 0;
    int m_decimals = 0;
    int m_displayPower = 0;
    int m_displayDecimals = 0;
    int m_storePeriod = 0;
    uint64_t m_propertyFlags = 0;
    int m_styleKind = -1;
    int m_marker = -1;
    int m_continuousLine = 0;
    double m_minValue = -1.0;
    double m_maxValue = -1.0;
    bool m_hasMaxValue = false;
    bool m_hasMinValue = false;
    int m_scaleKind = 0;
};
