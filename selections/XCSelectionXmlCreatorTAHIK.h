#pragma once

#include "selections/SelectionTypeSet.h"

class XCDriver;
class XCDriverLayoutMetrics;
class XmlDocument;

// The variable selection of the TAHIK panel indicators: a centred list
// without tab or check images, one row per quantity the device offers for
// the request (measured value with its peak and valley, voltage, current
// and active power with their extremes, active energy, counter), the flow
// F1 for SCADA requests only. Which rows show depends on the variables the
// identified model enables.
class XCSelectionXmlCreatorTAHIK {
public:
    XCSelectionXmlCreatorTAHIK(XCDriver* driver, const XCDriverLayoutMetrics* metrics);
    virtual ~XCSelectionXmlCreatorTAHIK();

    // Writes the document; always 1.
    int build(XmlDocument& document, const SelectionTypeSet& request);

private:
    XCDriver* driver;
    SelectionTypeSet mask;
    const XCDriverLayoutMetrics* metrics;
};
