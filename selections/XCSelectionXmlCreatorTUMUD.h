#pragma once

#include "selections/SelectionTypeSet.h"
#include "selections/XCSelectionAnalyserPages.h"
#include "selections/XCSelectionDocument.h"

class XCDriver;
class XCDriverLayoutMetrics;
class XmlDocument;

// The variable selection of the TUMUD power analyser: one page without a
// tab, the labels beside the blocks of present values, maxima and minima
// that hold a row; the energies offer their totals only.
class XCSelectionXmlCreatorTUMUD {
public:
    typedef XCSelectionRowRecord SVariableData;

    static const XCSelectionAnalyserRowDef kRows[];

    XCSelectionXmlCreatorTUMUD(XCDriver* device, const XCDriverLayoutMetrics* metrics);
    virtual ~XCSelectionXmlCreatorTUMUD();

    // Writes the document; always 1 (the outer layouts alone when nothing
    // is offered).
    int build(XmlDocument& document, const SelectionTypeSet& request);

private:
    XCSelectionAnalyserPages pages;
};
