#pragma once

#include <vector>

#include "foundation/text/XCStringT.h"
#include "selections/SelectionTypeSet.h"
#include "selections/XCSelectionPagedRows.h"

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
    typedef XCSelectionPagedRows::Record Record;

    enum : int { kDefaultRowsPerPage = XCSelectionPagedRows::kDefaultRowsPerPage, kNothingTextId = 34246 };

    XCSelectionXmlCreatorGMODBUS(XCDriver* driver, const XCDriverLayoutMetrics* metrics);
    virtual ~XCSelectionXmlCreatorGMODBUS();

    // Always 1.
    int build(XmlDocument& document, const SelectionTypeSet& request);
    // Owned by the caller; null when no variable is offered.
    XCDriverLayout* buildLayout();
    int getRowsPerPage() const { return rowsPerPage; }

private:
    XCDriver* driver;
    SelectionTypeSet mask;
    const XCDriverLayoutMetrics* metrics;
    int rowsPerPage;
};
