#pragma once

#include "selections/XCSelectionDocument.h"
#include "selections/XCSelectionMaxMinForm.h"

class XCDriver;
class XCDriverLayoutMetrics;
class XmlDocument;

// The maximum/minimum selection of the ZADIX analyser: the label, maximum
// and minimum columns over its measures (with the neutral's), powers of
// both signs, crest and form factors, the temperature total and the
// maximum demands by tariff. Every variable that binds is offered.
class XCSelectionXmlCreatorMaxMinZADIX {
public:
    typedef XCSelectionRowRecord SVariableData;

    static const XCSelectionMaxMinColumnsRow kRows[];

    XCSelectionXmlCreatorMaxMinZADIX(XCDriver* device, const XCDriverLayoutMetrics* metrics);
    virtual ~XCSelectionXmlCreatorMaxMinZADIX();

    // Writes the document; always 1.
    int build(XmlDocument& document);

private:
    XCDriver* driver;
    const XCDriverLayoutMetrics* metrics;
};
