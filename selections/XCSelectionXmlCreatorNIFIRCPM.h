#pragma once

#include <cstdint>
#include <vector>

#include "foundation/text/XCStringT.h"
#include "selections/SelectionTypeSet.h"

class XCDriver;
class XCDriverControl;
class XCDriverLayout;
class XCDriverLayoutMetrics;
class XCSelectionOffer;
class XmlDocument;

// The variable selection of the NIFIRCPM process meter: the spread box of
// the NIFIR meters with three value columns (present value, maximum,
// minimum) under a check per column. Voltage, current, active power and
// the energies of both directions show on the process meter itself; the
// inputs and outputs on every meter of the family.
class XCSelectionXmlCreatorNIFIRCPM {
public:
    // One row: the variable family, its number, the caption text id, an
    // extra caption or null, and the number of value columns the row's
    // label selects (3 for the measures, 1 otherwise).
    struct Row {
        int32_t kind;
        int32_t index;
        int32_t captionId;
        const wchar_t* suffix;
        int32_t count;
    };
    static const Row kRows[];

    XCSelectionXmlCreatorNIFIRCPM(XCDriver* driver, const XCDriverLayoutMetrics* metrics);
    virtual ~XCSelectionXmlCreatorNIFIRCPM();

    // The selection limit of the request (1 for EVENT, SCADA and REPORT
    // requests, else 50) is kept; it does not change the answer. Always 1.
    int build(XmlDocument& document, const SelectionTypeSet& request);
    int build(XmlDocument& document, const SelectionTypeSet& request, int limit);

private:
    enum : int { kColumns = 3 };

    XCDriverControl* buildContent();
    XCDriverLayout* buildQuantityRow(XCSelectionOffer& offer, const Row& row);

    XCDriver* driver;
    std::vector<XCWString> columnNames[kColumns];
    int rowHeight;
    SelectionTypeSet mask;
    const XCDriverLayoutMetrics* metrics;
    int limit;
};
