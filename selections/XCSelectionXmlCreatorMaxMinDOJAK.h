#pragma once

#include "selections/XCSelectionDocument.h"
#include "selections/XCSelectionMaxMinForm.h"

class XCDriver;
class XCDriverLayoutMetrics;
class XmlDocument;

// The maximum/minimum selection of the DOJAK panel analysers (FUDEX, KIGIR,
// BERED and the KIGIRTCP container alike): the label, maximum and minimum
// columns over the measures, the powers and maximum demands of both signs
// and analog input 1. No leakage current and no energies. Every variable
// that binds is offered.
class XCSelectionXmlCreatorMaxMinDOJAK {
public:
    typedef XCSelectionRowRecord SVariableData;

    static const XCSelectionMaxMinColumnsRow kRows[];

    XCSelectionXmlCreatorMaxMinDOJAK(XCDriver* device, const XCDriverLayoutMetrics* metrics);
    virtual ~XCSelectionXmlCreatorMaxMinDOJAK();

    // Writes the document; always 1.
    int build(XmlDocument& document);

private:
    XCDriver* driver;
    const XCDriverLayoutMetrics* metrics;
};
