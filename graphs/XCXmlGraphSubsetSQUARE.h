#pragma once

#include <vector>

#include "graphs/XCXmlGraphSubset.h"

// The series of a variable with the square-series property: it keeps the
// variable's unit information and writes only its identifier. No axis takes
// it, so its graph's zones stay without axes.
class XCXmlGraphSubsetSQUARE : public XCXmlGraphSubset {
public:
    explicit XCXmlGraphSubsetSQUARE(const XCWString& variableName);

    // Binds the variable and copies its unit information and description;
    // false when it does not bind.
    bool setVariable(const XCWString& variableName);

    int writeXml(XCHttpResponse& out, const GraphParameters& parameters, const XCLoggerInfo& info,
                 LoggerDataRecordList& records) override;
    int getGraphType() const override { return kGraphSQUARE; }
    int getUnit() const override { return m_unit; }
    int getDecimals() const override { return m_storedPower; }
    int getUnitExponent() const override { return m_displayPower; }
    // Two flags of this kind of series that nothing reads; 0.
    virtual int getExtraFlagA() const { return 0; }
    virtual int getExtraFlagB() const { return 0; }

private:
    XCWString m_variableCode;
    std::vector<XCString> m_description;
    int m_unit = 0;
    int m_storedPower = 0;
    int m_displayDecimals = 0;
    int m_displayPower = 0;
};
