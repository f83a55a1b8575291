#pragma once

#include "tables/XCXmlTableInstant.h"

// The quality events of one logged instant: a title that describes each
// variable's event (its kind, its duration and its three values against
// the nominal voltage), and one row per date of the events' sample series
// with the sampled values.
class XCXmlTableVEVQ : public XCXmlTableInstant {
public:
    int getTableType() const override { return 6; }

private:
    void writeTitle(XCHttpResponse& response, const XCLoggerInfo& info,
                    const LoggerDataRecord* shown) override;
    void writeTableInfo(XCHttpResponse& response) override;
    void writeRows(XCHttpResponse& response, const XCLoggerInfo& info,
                   const LoggerDataRecord& shown) override;
};
