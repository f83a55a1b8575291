#pragma once

#include <cstdint>

#include "graphs/XCXmlGraphSubset.h"

struct VariableInfo;

// What the two quality-event series keep of their variable: its
// description (the title, also the legend's text), aggregation kind, unit
// and powers of ten. They plot the quality-event payloads of the records
// and never refuse a variable.
class XCXmlGraphSubsetEvents : public XCXmlGraphSubset {
public:
    int getUnit() const override { return m_unit; }
    int getDecimals() const override { return m_storedPower; }
    int getUnitExponent() const override { return m_displayPower; }
    int getVariableFlags() const override { return m_aggregation; }
    // Two flags of this kind of series that nothing reads; 0.
    virtual int getExtraFlagA() const { return 0; }
    virtual int getExtraFlagB() const { return 0; }

    // The colour of the semicycle series of a column: 28 entries, seven
    // hues (blue, yellow, cyan, green, red, magenta, white) in four
    // intensities.
    static int columnColour(int column);

protected:
    XCXmlGraphSubsetEvents(const XCWString& variableName, const VariableInfo& info);

    // "<title>" + the description + "</title>".
    void writeTitle(XCHttpResponse& out) const;
    double shown(double value) const;

    XCWString m_infoName;
    XCString m_description;
    int m_aggregation = 0;
    int m_unit = 0;
    int m_storedPower = 0;
    int m_decimals = 0;
    int m_displayPower = 0;
    int m_displayDecimals = 0;
    int m_storePeriod = 0;
    uint64_t m_propertyFlags = 0;
};
