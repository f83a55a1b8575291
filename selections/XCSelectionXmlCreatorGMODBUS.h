#pragma once

#include <vector>

#include "foundation/text/XCStringT.h"
#include "selections/SelectionTypeSet.h"

class XCDriver;
class XCDriverLayout;
class XCDriverLayoutMetrics;
class XmlDocument;

// The variable selection of a Generic Modbus device: one check row per
// Modbus variable offered for the request, the numeric and the binary
// variables on two sheets, each sheet cut into pages of one common number
// of rows, sorted by the variables' description texts.
class XCSelectionXmlCreatorGMODBUS {
public:
    // One offered variable: its reference, its description fragment and
    // the description's display text, resolved once for sorting and titles.
    struct Record {
        XCWString reference;
        XCString description;
        XCWString text;
    };

    enum : int { kDefaultRowsPerPage = 15, kNothingTextId = 34246 };

    XCSelectionXmlCreatorGMODBUS(XCDriver* driver, const XCDriverLayoutMetrics* metrics);
    virtual ~XCSelectionXmlCreatorGMODBUS();

    // Always 1.
    int build(XmlDocument& document, const SelectionTypeSet& request);
    // Owned by the caller; null when no variable is offered.
    XCDriverLayout* buildLayout();
    // Owned by the caller; null for an empty list.
    XCDriverLayout* buildPages(const std::vector<Record>& records);

    // The rows of one page for a list of n records: n halved, thirded, ...
    // until it is 15 or less; 0 for an empty list.
    static int rowsForCount(int n);
    int getRowsPerPage() const { return rowsPerPage; }

private:
    XCDriver* driver;
    SelectionTypeSet mask;
    const XCDriverLayoutMetrics* metrics;
    int rowsPerPage;
};
