#pragma once

#include "selections/SelectionTypeSet.h"
#include "selections/XCSelectionAnalyserPages.h"
#include "selections/XCSelectionDocument.h"

class XCDriver;
class XCDriverLayout;
class XCDriverLayoutMetrics;
class XmlDocument;

// The variable selection of the FIJUK panel analyser (and GOZU): the BABA
// sheets without leakage current and analog inputs, every value column
// shown, the current harmonics 1 to 31 in two halves and the digital
// outputs only.
class XCSelectionXmlCreatorFIJUK {
public:
    typedef XCSelectionRowRecord XCVariableData;

    static const XCSelectionAnalyserRowDef kGeneralRows[];

    XCSelectionXmlCreatorFIJUK(XCDriver* device, const XCDriverLayoutMetrics* metrics);
    virtual ~XCSelectionXmlCreatorFIJUK();

    // Writes the document; always 1.
    int build(XmlDocument& document, const SelectionTypeSet& request);

private:
    XCDriverLayout* buildGeneralGroup();
    XCDriverLayout* buildHarmonicsGroup();
    XCDriverLayout* buildDigitalGroup();
    XCDriverLayout* buildSpectrumGroup();

    XCSelectionAnalyserPages pages;
};
