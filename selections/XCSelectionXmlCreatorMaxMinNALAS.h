#pragma once

#include "selections/XCSelectionMaxMinForm.h"

class XCDriver;
class XCDriverLayoutMetrics;
class XmlDocument;

// The NALAS and KODAX meters' answer to a MAXMIN request: the meters'
// maximum/minimum selection (PK/VL, voltage, current, active power).
class XCSelectionXmlCreatorMaxMinNALAS {
public:
    XCSelectionXmlCreatorMaxMinNALAS(XCDriver* d, const XCDriverLayoutMetrics* m) : driver(d), metrics(m) {}
    virtual ~XCSelectionXmlCreatorMaxMinNALAS() = default;
    // Always 1.
    int createXml(XmlDocument& document) {
        return XCSelectionMaxMinForm::createXml(driver, metrics, document);
    }

private:
    XCDriver* driver;
    const XCDriverLayoutMetrics* metrics;
};

// The KODAX keeps the same maxima and minima.
typedef XCSelectionXmlCreatorMaxMinNALAS XCSelectionXmlCreatorMaxMinKODAX;
