#pragma once

class XCDriver;
class XCDriverLayoutMetrics;
class XmlDocument;

// The SUKUS meters' answer to a MAXMIN request: the meters' maximum/minimum
// selection (PK/VL, voltage, current, active power).
class XCSelectionXmlCreatorMaxMinSUKUS {
public:
    XCSelectionXmlCreatorMaxMinSUKUS(XCDriver* driver, const XCDriverLayoutMetrics* metrics);
    virtual ~XCSelectionXmlCreatorMaxMinSUKUS();
    // Always 1.
    int createXml(XmlDocument& document);

private:
    XCDriver* driver;
    const XCDriverLayoutMetrics* metrics;
};
