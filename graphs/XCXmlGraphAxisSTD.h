#pragma once

#include "graphs/XCXmlGraphAxis.h"

class XCDateTime;

// The axis of standard series: dates across, values up. Series share it
// when their scale kinds agree and, for ordinary scales, their unit, stored
// power of ten and fixed limits are the same.
class XCXmlGraphAxisSTD : public XCXmlGraphAxis {
public:
    bool addSubset(XCXmlGraphSubset* subset) override;
    int writeXml(XCHttpResponse& out, const GraphParameters& parameters, const XCLoggerInfo& info,
                 LoggerDataRecordList& records) override;
    int getGraphType() const override;

    // The x range: the plotted span moved back by half an aggregation
    // period, so that a period's bar stands over its own time; the local
    // variant keeps the span as it is when every variable is DISCRETE.
    static void xRange(const GraphParameters& parameters, const XCLoggerInfo& info,
                       const LoggerDataRecordList& records, bool localVariant, XCDateTime& minimum,
                       XCDateTime& maximum);

protected:
    void writeXContent(XCHttpResponse& out, const GraphParameters& parameters, const XCLoggerInfo& info,
                       LoggerDataRecordList& records) override;
    void writeYContent(XCHttpResponse& out, const GraphParameters& parameters) override;
    int unitTitlePower(const XCXmlGraphSubset& first) const override;
};
