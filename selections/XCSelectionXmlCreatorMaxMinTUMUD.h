#pragma once

#include "selections/XCSelectionDocument.h"
#include "selections/XCSelectionMaxMinForm.h"

class XCDriver;
class XCDriverLayoutMetrics;
class XmlDocument;

// The maximum/minimum selection of the TUMUD power analyser: its measures,
// leakage current, powers and maximum demand (no generated powers, no
// cosine) and the analog inputs 1 to 3, in columns whose boxes take their
// natural height. Every variable that binds is offered.
class XCSelectionXmlCreatorMaxMinTUMUD {
public:
    typedef XCSelectionRowRecord SVariableData;

    static const XCSelectionMaxMinColumnsRow kRows[];

    XCSelectionXmlCreatorMaxMinTUMUD(XCDriver* device, const XCDriverLayoutMetrics* metrics);
    virtual ~XCSelectionXmlCreatorMaxMinTUMUD();

    // Writes the document; always 1.
    int build(XmlDocument& document);

private:
    XCDriver* driver;
    const XCDriverLayoutMetrics* metrics;
};
