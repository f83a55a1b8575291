#pragma once

#include "selections/XCSelectionDocument.h"
#include "selections/XCSelectionMaxMinForm.h"

class XCDriver;
class XCDriverLayoutMetrics;
class XmlDocument;

// The maximum/minimum selection of the BABA panel analyser: the label,
// maximum and minimum columns over its magnitudes, the frequency and the
// three analog inputs. Every variable that binds is offered.
class XCSelectionXmlCreatorMaxMinBABA {
public:
    typedef XCSelectionRowRecord SVariableData;

    static const XCSelectionMaxMinColumnsRow kRows[];

    XCSelectionXmlCreatorMaxMinBABA(XCDriver* device, const XCDriverLayoutMetrics* metrics);
    virtual ~XCSelectionXmlCreatorMaxMinBABA();

    // Writes the document; always 1.
    int build(XmlDocument& document);

private:
    XCDriver* driver;
    const XCDriverLayoutMetrics* metrics;
};
