#pragma once

class XCDriver;
class XCDriverLayoutMetrics;
class XmlDocument;

// The VAGAR meter' answer to a MAXMIN request: the meters' maximum/minimum
// selection (PK/VL, voltage, current, active power).
class XCSelectionXmlCreatorMaxMinVAGAR {
public:
    XCSelectionXmlCreatorMaxMinVAGAR(XCDriver* driver, const XCDriverLayoutMetrics* metrics);
    virtual ~XCSelectionXmlCreatorMaxMinVAGAR();
    // Always 1.
    int createXml(XmlDocument& document);

private:
    XCDriver* driver;
    const XCDriverLayoutMetrics* metrics;
};
