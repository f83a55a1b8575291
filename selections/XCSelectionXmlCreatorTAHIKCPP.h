#pragma once

#include "selections/SelectionTypeSet.h"

class XCDriver;
class XCDriverLayoutMetrics;
class XmlDocument;

// The variable selection of the TAHIKCPP contracted-power controller: the
// centred list of the panel indicators with two rows, the active power
// with its maximum and average, and the active energy.
class XCSelectionXmlCreatorTAHIKCPP {
public:
    XCSelectionXmlCreatorTAHIKCPP(XCDriver* driver, const XCDriverLayoutMetrics* metrics);
    virtual ~XCSelectionXmlCreatorTAHIKCPP();

    // Writes the document; always 1.
    int build(XmlDocument& document, const SelectionTypeSet& request);

private:
    XCDriver* driver;
    SelectionTypeSet mask;
    const XCDriverLayoutMetrics* metrics;
};
