#pragma once

#include "selections/XCSelectionDocument.h"
#include "selections/XCSelectionMaxMinForm.h"

class XCDriver;
class XCDriverLayoutMetrics;
class XmlDocument;

// The maximum/minimum selection of the BATOL compact analyser: the label,
// maximum and minimum columns over its measures (no DV, no DA), powers of
// both signs and maximum demand of both signs, the frequency under L1.
// Every variable that binds is offered; a device not read yet gets the root
// only.
class XCSelectionXmlCreatorMaxMinBATOL {
public:
    typedef XCSelectionRowRecord SVariableData;

    static const XCSelectionMaxMinColumnsRow kRows[];

    XCSelectionXmlCreatorMaxMinBATOL(XCDriver* device, const XCDriverLayoutMetrics* metrics);
    virtual ~XCSelectionXmlCreatorMaxMinBATOL();

    // Writes the document; always 1.
    int build(XmlDocument& document);

private:
    XCDriver* driver;
    const XCDriverLayoutMetrics* metrics;
};
