#pragma once

#include "graphs/XCXmlGraphSubsetEvents.h"

// The semicycle voltages of quality events against time, one line per
// variable in its column's colour, with a start and an end marker per
// event.
class XCXmlGraphSubsetVEVQ : public XCXmlGraphSubsetEvents {
public:
    XCXmlGraphSubsetVEVQ(const XCWString& variableName, const VariableInfo& info);

    int writeXml(XCHttpResponse& out, const GraphParameters& parameters, const XCLoggerInfo& info,
                 LoggerDataRecordList& records) override;
    // The start and end markers of every event; 0 without point values or
    // without a column.
    int writeAnnotations(XCHttpResponse& out, const GraphParameters& parameters, const XCLoggerInfo& info,
                         LoggerDataRecordList& records) override;
    int getGraphType() const override { return kGraphVEVQ; }
};
