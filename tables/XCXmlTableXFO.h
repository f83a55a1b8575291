#pragma once

#include "tables/XCXmlTableInstant.h"

// The time-stamped waveform captures of one logged instant by date: one row
// per distinct sample date (ascending) over every column, one cell per
// sample of a column at that date, in display units.
class XCXmlTableXFO : public XCXmlTableInstant {
public:
    int getTableType() const override { return 13; }
    int addVariable(const XCWString& name, const VariableInfo& info);

private:
    void writeTableInfo(XCHttpResponse& response) override;
    void writeRows(XCHttpResponse& response, const XCLoggerInfo& info,
                   const LoggerDataRecord& shown) override;
};
