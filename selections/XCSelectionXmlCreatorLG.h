#pragma once

#include "selections/SelectionTypeSet.h"
#include "selections/XCSelectionDocument.h"
#include "selections/XCSelectionSmallMeterPage.h"

class XCDriver;
class XCDriverLayoutMetrics;
class XmlDocument;

// The variable selection of the LG energy and power meter: the small meter
// page with the present value (138) and maximum (184) columns. The energies
// are one-value rows; the generated energy "PAE" and the output "DO1" are
// offered to SCADA requests only.
class XCSelectionXmlCreatorLG {
public:
    typedef XCSelectionRowRecord SVariableData;

    // {kind, caption text id (0: none), -1, one-value row}; ends at kind -1.
    struct RowDef {
        int32_t kind;
        int32_t captionId;
        int32_t reserved;
        bool oneValue;
    };
    static const RowDef kRows[];

    XCSelectionXmlCreatorLG(XCDriver* device, const XCDriverLayoutMetrics* metrics);
    virtual ~XCSelectionXmlCreatorLG();

    // Writes the document; always 1. The columns are written also when no
    // row is offered.
    int build(XmlDocument& document, const SelectionTypeSet& request);

private:
    XCDriver* driver;
    const XCDriverLayoutMetrics* metrics;
};
