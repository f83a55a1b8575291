#pragma once

#include "selections/SelectionTypeSet.h"

class XCDriver;
class XCDriverLayoutMetrics;
class XCDriverLayoutVertical;
class XmlDocument;

// The variable selection of a remote charge-point engine: every variable
// mirrored from the remote server that the request may select, one check
// row each, sorted by description and cut into pages, on one sheet.
class XCSelectionXmlCreatorFUHUS {
public:
    enum : int { kSheetTextId = 3329 };

    XCSelectionXmlCreatorFUHUS(XCDriver* driver, const XCDriverLayoutMetrics* metrics);
    virtual ~XCSelectionXmlCreatorFUHUS();

    // Always 1.
    int build(XmlDocument& document, const SelectionTypeSet& request);
    // Owned by the caller; never null (only its gaps without a variable).
    XCDriverLayoutVertical* buildVariablesSheet();
    int getRowsPerPage() const { return rowsPerPage; }

private:
    XCDriver* driver;
    SelectionTypeSet mask;
    const XCDriverLayoutMetrics* metrics;
    int rowsPerPage;
};
