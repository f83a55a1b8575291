#pragma once

class XCDriver;
class XCDriverLayoutMetrics;
class XmlDocument;

// The maximum/minimum selection of the TAHIK panel indicators: the
// two-column indicator list of the peak and valley of the measured value
// and the extremes of voltage, current and active power. Every variable
// that binds is offered; a device not yet read gets the root alone.
class XCSelectionXmlCreatorMaxMinTAHIK {
public:
    XCSelectionXmlCreatorMaxMinTAHIK(XCDriver* driver, const XCDriverLayoutMetrics* metrics);
    virtual ~XCSelectionXmlCreatorMaxMinTAHIK();

    // Writes the document; always 1.
    int build(XmlDocument& document);

private:
    XCDriver* driver;
    const XCDriverLayoutMetrics* metrics;
};
