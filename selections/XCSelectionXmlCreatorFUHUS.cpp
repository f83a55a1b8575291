/*
 * Lists the mirrored variables of a device that the request may select and writes them as one
 * framed sheet. build stores the request and creates the root, then buildVariablesSheet collects
 * names by kind, keeps the offered ones, sorts them and cuts them into pages. The stored request
 * is the filter, so it has to be set before the sheet is built.
 */
#include "selections/XCSelectionXmlCreatorFUHUS.h"

#include <vector>

#include "model/variables/XCVSVariable.h"
#include "selections/XCSelectionDocument.h"
#include "selections/XCSelectionPagedRows.h"
#include "views/framework/XCDriverControlTab.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutVertical.h"

namespace {

// The variables the engine mirrors from its remote server.
const int32_t kRemoteVariableKind = 3;

} // namespace

XCSelectionXmlCreatorFUHUS::XCSelectionXmlCreatorFUHUS(XCDriver* d, const XCDriverLayoutMetrics* m)
    : driver(d), metrics(m), rowsPerPage(XCSelectionPagedRows::kDefaultRowsPerPage) {}

XCSelectionXmlCreatorFUHUS::~XCSelectionXmlCreatorFUHUS() = default;

XCDriverLayoutVertical* XCSelectionXmlCreatorFUHUS::buildVariablesSheet() {
    std::vector<XCSelectionPagedRows::Record> records;
    const auto mirrored = [](const XCVSVariable& variable) {
        return variable.getKind() == kRemoteVariableKind;
    };
    for (const XCWString& name : XCSelectionPagedRows::collectNames(driver, mirrored)) {
        XCSelectionPagedRows::Record record;
        if (XCSelectionPagedRows::offered(driver, name, mask, record))
            records.push_back(record);
    }
    // Sorting comes before the paging, so the order by text runs on from one page to the next.
    XCSelectionPagedRows::sortByText(records);
    const int rows = XCSelectionPagedRows::rowsForCount(static_cast<int>(records.size()));
    // A row count of zero or less falls back to the default, so buildPages and getRowsPerPage work
    // with the same usable number.
    rowsPerPage = rows > 0 ? rows : static_cast<int>(XCSelectionPagedRows::kDefaultRowsPerPage);
    XCDriverLayout* pages = XCSelectionPagedRows::buildPages(records, rowsPerPage, metrics);
    XCDriverLayoutHorizontal* middle = new XCDriverLayoutHorizontal(metrics);
    middle->addGap(kSizeSymbol0);
    // Without pages no tab is created, and the sheet still comes back with its gaps, so build can
    // add it without a null test.
    if (pages != nullptr) {
        XCDriverControlTab* tab = new XCDriverControlTab();
        XCSelectionDocument::addSheet(*tab, pages, L"TELVARO-var_numeric.png", kSheetTextId);
        middle->addControl(tab, 100, true);
    }
    middle->addGap(kSizeSymbol0);
    XCDriverLayoutVertical* sheet = new XCDriverLayoutVertical(metrics);
    sheet->addGap(kSizeSymbol0);
    sheet->addOwnedLayout(middle, 100);
    sheet->addGap(kSizeSymbol0);
    return sheet;
}

int XCSelectionXmlCreatorFUHUS::build(XmlDocument& document, const SelectionTypeSet& request) {
    mask = request;
    XmlNode* root = XCSelectionDocument::createRoot(document, driver);
    XCDriverLayoutHorizontal frame(metrics);
    frame.addGap(kSizeSymbol0);
    frame.addOwnedLayout(buildVariablesSheet(), 100);
    frame.addGap(kSizeSymbol0);
    frame.writeXml(root);
    return 1;
}
