#pragma once

#include "selections/SelectionTypeSet.h"
#include "selections/XCSelectionAnalyserPages.h"
#include "selections/XCSelectionDocument.h"

class XCDriver;
class XCDriverLayout;
class XCDriverLayoutMetrics;
class XmlDocument;

// The variable selection of the BABA panel analyser: sheets of the general
// magnitudes (I, MX and MN beside the labels, only the columns that have a
// line), the current harmonics 1 to 15, the analog inputs, the digital
// inputs and outputs and, for harmonic graph and table requests (bit 7),
// the distortion spectrum.
class XCSelectionXmlCreatorBABA {
public:
    typedef XCSelectionRowRecord SVariableData;

    static const XCSelectionAnalyserRowDef kGeneralRows[];

    XCSelectionXmlCreatorBABA(XCDriver* device, const XCDriverLayoutMetrics* metrics);
    virtual ~XCSelectionXmlCreatorBABA();

    // Writes the document; always 1 (a tab without sheets when nothing is
    // offered).
    int build(XmlDocument& document, const SelectionTypeSet& request);

private:
    XCDriverLayout* buildGeneralGroup();
    XCDriverLayout* buildHarmonicsGroup();
    XCDriverLayout* buildAnalogInputsGroup();
    XCDriverLayout* buildDigitalGroup();
    XCDriverLayout* buildSpectrumGroup();

    XCDriver* driver;
    XCSelectionAnalyserPages pages;
};
