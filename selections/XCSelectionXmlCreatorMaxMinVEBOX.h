#pragma once

#include <vector>

#include "selections/XCSelectionMaxMinForm.h"

class XCDriver;
class XCDriverLayoutMetrics;
class XmlDocument;

// The VEBOX regulator's answer to a MAXMIN request: the row names beside
// the maximum and the minimum columns (L1, L2, L3, III), over the
// magnitudes of its analyser, its analog input and the powers of both
// directions.
class XCSelectionXmlCreatorMaxMinVEBOX {
public:
    // The table, ended by a negative kind.
    static const std::vector<XCSelectionMaxMinColumnsRow>& rows();

    XCSelectionXmlCreatorMaxMinVEBOX(XCDriver* d, const XCDriverLayoutMetrics* m) : driver(d), metrics(m) {}
    virtual ~XCSelectionXmlCreatorMaxMinVEBOX() = default;
    // Always 1.
    int createXml(XmlDocument& document) {
        return XCSelectionMaxMinForm::createColumnsXml(driver, metrics, document, rows().data());
    }

private:
    XCDriver* driver;
    const XCDriverLayoutMetrics* metrics;
};
