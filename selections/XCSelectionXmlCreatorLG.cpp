#include "selections/XCSelectionXmlCreatorLG.h"

#include "selections/XCSelectionCallbackContract.h"
#include "views/framework/XCDriverLayout.h"
#include "views/framework/XCDriverLayoutHorizontal.h"

namespace {

enum : int32_t { LgSelection_kGenerated = 36, LgSelection_kOutput = 55, LgSelection_kFrequency = 4 };

} // namespace

const XCSelectionXmlCreatorLG::RowDef XCSelectionXmlCreatorLG::kRows[] = {
    {0, 342, -1, false}, {4, 135, -1, false},   {5, 24510, -1, false}, {9, 24535, -1, false},
    {34, 566, -1, true}, {36, 32247, -1, true}, {55, 0, -1, false},    {-1, 0, -1, false},
};

XCSelectionXmlCreatorLG::XCSelectionXmlCreatorLG(XCDriver* device, const XCDriverLayoutMetrics* layoutMetrics)
    : driver(device), metrics(layoutMetrics) {}

XCSelectionXmlCreatorLG::~XCSelectionXmlCreatorLG() = default;

int XCSelectionXmlCreatorLG::build(XmlDocument& document, const SelectionTypeSet& request) {
    XCSelectionSmallMeterPage page(driver, metrics, 2,
                                   {XCSelectionSmallMeterPage::Stacked, false, false, false, false});
    page.setRequest(request);
    const bool scada = request.test(XCSelectionCallbackContract::kScadaBit);
    SVariableData record;
    for (const RowDef* row = kRows; row->kind >= 0; ++row) {
        record.clearTexts();
        record.kind = row->kind;
        if (row->captionId != 0)
            XCSelectionDocument::fillCaption(record.texts, row->captionId, nullptr);
        if (row->oneValue && (row->kind != LgSelection_kGenerated || scada))
            page.addRow(record.texts, {page.offered(row->kind, -1, -1), XCWString()});
        if (row->kind == LgSelection_kOutput) {
            if (!scada)
                continue;
            // The output row: text 573 and its number.
            SVariableData output;
            XCSelectionDocument::fillCaption(output.texts, 573, L" 1");
            page.addRow(output.texts, {page.offered(row->kind, -1, 1), XCWString()});
            continue;
        }
        // The present value and the maximum of the first phase; the
        // frequency has no phase.
        const int32_t phase = row->kind == LgSelection_kFrequency ? -1 : 0;
        page.addRow(record.texts, {page.offered(row->kind, 0, phase), page.offered(row->kind, 1, phase)});
    }
    XCDriverLayout* content =
        XCSelectionSmallMeterPage::joinColumns(metrics, {{page.buildRowLabelColumn(), 34},
                                                         {page.buildValueColumn(0, 138), 33},
                                                         {page.buildValueColumn(1, 184), 33}});
    return XCSelectionSmallMeterPage::writeDocument(document, driver, content, metrics);
}
