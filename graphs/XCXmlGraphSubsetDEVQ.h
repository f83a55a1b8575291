#pragma once

#include "graphs/XCXmlGraphSubsetEvents.h"

// The quality events of a period as points: each event's duration across
// and its value up, ordered by duration and then by value.
class XCXmlGraphSubsetDEVQ : public XCXmlGraphSubsetEvents {
public:
    XCXmlGraphSubsetDEVQ(const XCWString& variableName, const VariableInfo& info);

    int writeXml(XCHttpResponse& out, const GraphParameters& parameters, const XCLoggerInfo& info,
                 LoggerDataRecordList& records) override;
    int getGraphType() const override { return kGraphDEVQ; }
};
