/*
 * Fills a small meter page from a fixed table, joins its label column with one or two value
 * columns and writes the result. A table row gives one line with a cell for each of the two
 * columns. The page must receive the request before it is asked what is offered.
 */
#include "selections/XCSelectionXmlCreatorTOREL.h"

#include "views/framework/XCDriverLayoutHorizontal.h"

const XCSelectionXmlCreatorTOREL::RowDef XCSelectionXmlCreatorTOREL::kRows[] = {
    {{34, 36}, 566, L" (+)", -1}, {{44, 46}, 568, L" (+)", -1}, {{38, 40}, 567, L" (+)", -1},
    {{35, 37}, 566, L" (-)", -1}, {{45, 47}, 568, L" (-)", -1}, {{39, 41}, 567, L" (-)", -1},
    {{55, -1}, 572, nullptr, 1},  {{55, -1}, 572, nullptr, 2},  {{-1, -1}, 0, nullptr, -1},
};

XCSelectionXmlCreatorTOREL::XCSelectionXmlCreatorTOREL(XCDriver* device,
                                                       const XCDriverLayoutMetrics* layoutMetrics)
    : driver(device), metrics(layoutMetrics) {}

XCSelectionXmlCreatorTOREL::~XCSelectionXmlCreatorTOREL() = default;

int XCSelectionXmlCreatorTOREL::build(XmlDocument& document, const SelectionTypeSet& request) {
    XCSelectionSmallMeterPage page(driver, metrics, 2,
                                   {XCSelectionSmallMeterPage::Spread, true, false, false, false});
    page.setRequest(request);
    SVariableData record;
    for (const RowDef* row = kRows; row->kinds[0] >= 0; ++row) {
        record.refill(row->kinds[0], 0, row->captionId, row->extraCaption);
        // Both columns get a cell even where the kind is -1, which keeps cells and columns
        // aligned. The last pulse row, {55, -1} with index 2, asks for kind 55 with number 2 in
        // the first column and leaves the second empty.
        std::vector<XCWString> cells;
        for (int32_t kind : row->kinds)
            cells.push_back(kind >= 0 ? page.offered(kind, -1, row->index) : XCWString());
        page.addRow(record.texts, cells);
    }
    // Stays null when no row was added; the document is written all the same.
    XCDriverLayout* content = nullptr;
    if (page.hasRows()) {
        XCDriverLayout* label = page.buildRowLabelColumn();
        XCDriverLayout* first = page.columnHasCells(0) ? page.buildValueColumn(0, 32943) : nullptr;
        XCDriverLayout* second = page.columnHasCells(1) ? page.buildValueColumn(1, 32944) : nullptr;
        // The shares add up to 100 either way: 34 + 33 + 33 with both columns, 17 + 33 + 33 + 17
        // with one.
        if (first != nullptr && second != nullptr)
            content =
                XCSelectionSmallMeterPage::joinColumns(metrics, {{label, 34}, {first, 33}, {second, 33}});
        else
            // One column: the two columns centred between gaps of 17.
            content = XCSelectionSmallMeterPage::joinColumns(
                metrics, {{label, 33}, {first != nullptr ? first : second, 33}}, 17, 17);
    }
    return XCSelectionSmallMeterPage::writeDocument(document, driver, content, metrics);
}
