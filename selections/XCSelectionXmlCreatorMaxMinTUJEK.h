#pragma once

#include "selections/XCSelectionDocument.h"
#include "selections/XCSelectionMaxMinForm.h"

class XCDriver;
class XCDriverLayoutMetrics;
class XmlDocument;

// The maximum/minimum selection of the TUJEK multi-circuit analyser (and
// of the REZI): the device's voltages and frequency in the label, maximum
// and minimum columns at the top, and below them a tab of the four
// circuits, each page the same columns over the circuit's currents, powers
// and demands. Every circuit has its page, empty under its headers when the
// circuit has nothing. Every variable that binds is offered.
class XCSelectionXmlCreatorMaxMinTUJEK {
public:
    typedef XCSelectionRowRecord SVariableData;

    static const XCSelectionMaxMinColumnsRow kDeviceRows[];
    static const XCSelectionMaxMinColumnsRow kCircuitRows[];

    XCSelectionXmlCreatorMaxMinTUJEK(XCDriver* device, const XCDriverLayoutMetrics* metrics);
    virtual ~XCSelectionXmlCreatorMaxMinTUJEK();

    // Writes the document; always 1.
    int build(XmlDocument& document);

private:
    XCDriver* driver;
    const XCDriverLayoutMetrics* metrics;
};
