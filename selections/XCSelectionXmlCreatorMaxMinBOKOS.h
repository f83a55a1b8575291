#pragma once

#include "selections/XCSelectionMaxMinForm.h"

class XCDriver;
class XCDriverLayoutMetrics;
class XmlDocument;

// The BOKOS regulator's answer to a MAXMIN request: the row names beside
// the maximum and the minimum columns (L1, L2, L3, III), over its general
// and power magnitudes.
class XCSelectionXmlCreatorMaxMinBOKOS {
public:
    static const XCSelectionMaxMinColumnsRow kRows[];

    XCSelectionXmlCreatorMaxMinBOKOS(XCDriver* d, const XCDriverLayoutMetrics* m) : driver(d), metrics(m) {}
    virtual ~XCSelectionXmlCreatorMaxMinBOKOS() = default;
    // Always 1.
    int createXml(XmlDocument& document) {
        return XCSelectionMaxMinForm::createColumnsXml(driver, metrics, document, kRows);
    }

private:
    XCDriver* driver;
    const XCDriverLayoutMetrics* metrics;
};
