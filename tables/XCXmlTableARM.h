#pragma once

#include "tables/XCXmlTableInstant.h"

// The harmonics of one logged instant: one row per harmonic order, one
// column per harmonics variable, the values of each variable's spectrum
// payload in display units. The rows reach the highest order for which the
// columns' devices have a harmonic variable.
class XCXmlTableARM : public XCXmlTableInstant {
public:
    int getTableType() const override { return 2; }
    // 1 when the variable is a column afterwards (also when it was one
    // already); 0 when its mnemonic names no harmonics.
    int addVariable(const XCWString& name, const VariableInfo& info);
    int getHighestOrder() const { return highestOrder; }

private:
    void writeTableInfo(XCHttpResponse& response) override;
    void writeRows(XCHttpResponse& response, const XCLoggerInfo& info,
                   const LoggerDataRecord& shown) override;

    // The highest harmonic order (2 to 50) found over every column.
    int highestOrder = 0;
};
