#pragma once

#include "selections/XCSelectionDocument.h"
#include "selections/XCSelectionMaxMinForm.h"

class XCDriver;
class XCDriverLayoutMetrics;
class XmlDocument;

// The maximum/minimum selection of the GUTIL compact analyser: the label,
// maximum and minimum columns over its measures, powers of both signs and
// maximum demands (per phase and total, no tariffs), the frequency under
// L1. Every variable that binds is offered.
class XCSelectionXmlCreatorMaxMinGUTIL {
public:
    typedef XCSelectionRowRecord SVariableData;

    static const XCSelectionMaxMinColumnsRow kRows[];

    XCSelectionXmlCreatorMaxMinGUTIL(XCDriver* device, const XCDriverLayoutMetrics* metrics);
    virtual ~XCSelectionXmlCreatorMaxMinGUTIL();

    // Writes the document; always 1.
    int build(XmlDocument& document);

private:
    XCDriver* driver;
    const XCDriverLayoutMetrics* metrics;
};
