#pragma once

class XCDriver;
class XCDriverLayoutMetrics;
class XmlDocument;

// The maximum/minimum selection of the FABIXP power indicators: the
// two-column indicator list of the maxima and minima of the display value,
// the voltage, current and powers, the power factor and its tangent, the
// frequency and the averages. Every variable that binds is offered; a
// device not yet read gets the root alone.
class XCSelectionXmlCreatorMaxMinFABIXP {
public:
    XCSelectionXmlCreatorMaxMinFABIXP(XCDriver* driver, const XCDriverLayoutMetrics* metrics);
    virtual ~XCSelectionXmlCreatorMaxMinFABIXP();

    // Writes the document; always 1.
    int build(XmlDocument& document);

private:
    XCDriver* driver;
    const XCDriverLayoutMetrics* metrics;
};
