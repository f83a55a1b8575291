#pragma once

#include "selections/XCSelectionDocument.h"

class XCDriver;
class XCDriverLayoutMetrics;
class XmlDocument;

// The maximum/minimum selection of the TOLOS compact analyser: the
// REDOX's for the extended type; the plain type keeps no maxima or minima,
// so its page has no columns (the root, the check images and a layout of
// gaps). A device not read yet gets the root only.
class XCSelectionXmlCreatorMaxMinTOLOS {
public:
    typedef XCSelectionRowRecord SVariableData;

    XCSelectionXmlCreatorMaxMinTOLOS(XCDriver* device, const XCDriverLayoutMetrics* metrics);
    virtual ~XCSelectionXmlCreatorMaxMinTOLOS();

    // Writes the document; always 1.
    int build(XmlDocument& document);

private:
    XCDriver* driver;
    const XCDriverLayoutMetrics* metrics;
};
