#pragma once

#include "selections/SelectionTypeSet.h"
#include "selections/XCSelectionDocument.h"
#include "selections/XCSelectionSmallMeterPage.h"

class XCDriver;
class XCDriverLayout;
class XCDriverLayoutMetrics;
class XmlDocument;

// The variable selection of the JATE energy meter with tariffs: the small
// meter page with up to five value columns (the energy, its "P"
// counterpart, and its values for tariffs 1 to 3), then its pulse outputs,
// inputs and counters in the first column. Only the columns that hold a box
// are shown, sharing the width beside the label column.
class XCSelectionXmlCreatorJATE {
public:
    typedef XCSelectionRowRecord SVariableData;

    enum : int { kColumns = 5 };
    // Columns 0 and 1 with the row's number, 2 to 4 with tariffs 1 to 3;
    // the number is also the caption's parameter.
    typedef XCSelectionSmallMeterColumnsRowDef<kColumns> RowDef;
    static const RowDef kRows[];

    XCSelectionXmlCreatorJATE(XCDriver* device, const XCDriverLayoutMetrics* metrics);
    virtual ~XCSelectionXmlCreatorJATE();

    // Writes the document; always 1 (the outer layouts alone when nothing
    // is offered).
    int build(XmlDocument& document, const SelectionTypeSet& request);

    // The caption of a tariff column: language text 622 with the tariff
    // number filled in.
    static XCWString tariffCaption(int tariff);

private:
    XCDriverLayout* buildContent(XCSelectionSmallMeterPage& page);

    XCDriver* driver;
    const XCDriverLayoutMetrics* metrics;
};
