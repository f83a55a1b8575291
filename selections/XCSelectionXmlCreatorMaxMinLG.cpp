/*
 * Writes a page with a label column beside a single column of maxima. The root comes first and is
 * all that a device without initialised status gets. Otherwise each table row is added to the page
 * object, the two columns are built from those rows, and a framed vertical layout writes them
 * under the root.
 */
#include "selections/XCSelectionXmlCreatorMaxMinLG.h"

#include "drivers/framework/XCDriver.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCDriverLayoutVertical.h"

const XCSelectionSmallMaxMinRowDef XCSelectionXmlCreatorMaxMinLG::kRows[] = {
    {0, 342, -1}, {4, 135, -1}, {5, 24510, -1}, {9, 24535, -1}, {-1, 0, -1},
};

XCSelectionXmlCreatorMaxMinLG::XCSelectionXmlCreatorMaxMinLG(XCDriver* device,
                                                             const XCDriverLayoutMetrics* layoutMetrics)
    : driver(device), metrics(layoutMetrics) {}

XCSelectionXmlCreatorMaxMinLG::~XCSelectionXmlCreatorMaxMinLG() = default;

int XCSelectionXmlCreatorMaxMinLG::build(XmlDocument& document) {
    XmlNode* root = XCSelectionDocument::createRoot(document, driver);
    if (driver->getStatus() == XCDriver::STATUS_NOINIT)
        return 1;
    XCSelectionSmallMeterPage page(driver, metrics, 1,
                                   {XCSelectionSmallMeterPage::Framed, false, true, false, true});
    SVariableData record;
    // The entry with kind -1 ends the loop; without it the loop would run past the table.
    for (const XCSelectionSmallMaxMinRowDef* row = kRows; row->kind >= 0; ++row) {
        // One record serves all rows and is refilled for each before its texts are passed on.
        record.refill(row->kind, 0, row->captionId, nullptr);
        // The maximum of the first phase; the frequency has none.
        page.addRow(record.texts, {page.offered(row->kind, 1, row->kind == 4 ? -1 : 0)});
    }
    XCDriverLayoutHorizontal* columns = new XCDriverLayoutHorizontal(metrics);
    columns->addGap(10);
    // The columns come from the rows already added, so this has to follow the loop. The widths 10,
    // 40, 40 and 10 make up 100, with the small gap between the two columns.
    columns->addOwnedLayout(page.buildRowLabelColumn(), 40);
    columns->addGap(kSizeSymbol0);
    columns->addOwnedLayout(page.buildValueColumn(0, 184), 40);
    columns->addGap(10);
    // The columns are written once, framed like every other selection.
    XCDriverLayoutVertical frame(metrics);
    frame.addGap(kSizeSymbol0);
    frame.addOwnedLayout(columns, 100);
    frame.addGap(kSizeSymbol0);
    frame.writeXml(root);
    return 1;
}
