#include "selections/XCSelectionXmlCreatorJATE.h"

#include "foundation/text/LanguageTable.h"
#include "foundation/text/XCSafeFormat.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"

namespace {

enum : int32_t { JateSelection_kTariffCaption = 622 };

} // namespace

const XCSelectionXmlCreatorJATE::RowDef XCSelectionXmlCreatorJATE::kRows[] = {
    {{34, 36, 34, 34, 34}, 566, L" (+)", -1},  {{44, 46, 44, 44, 44}, 568, L" (+)", -1},
    {{38, 40, 38, 38, 38}, 567, L" (+)", -1},  {{35, 37, 35, 35, 35}, 566, L" (-)", -1},
    {{45, 47, 45, 45, 45}, 568, L" (-)", -1},  {{39, 41, 39, 39, 39}, 567, L" (-)", -1},
    {{55, -1, -1, -1, -1}, 572, nullptr, 1},   {{55, -1, -1, -1, -1}, 572, nullptr, 2},
    {{54, -1, -1, -1, -1}, 572, nullptr, 1},   {{54, -1, -1, -1, -1}, 572, nullptr, 2},
    {{60, -1, -1, -1, -1}, 32065, nullptr, 1}, {{60, -1, -1, -1, -1}, 32065, nullptr, 2},
    {{-1, -1, -1, -1, -1}, 0, nullptr, -1},
};

XCSelectionXmlCreatorJATE::XCSelectionXmlCreatorJATE(XCDriver* device,
                                                     const XCDriverLayoutMetrics* layoutMetrics)
    : driver(device), metrics(layoutMetrics) {}

XCSelectionXmlCreatorJATE::~XCSelectionXmlCreatorJATE() = default;

XCWString XCSelectionXmlCreatorJATE::tariffCaption(int tariff) {
    // The language text is data: its conversions are filled by the safe
    // formatter, never by printf, and the result is not cut.
    return XCSafeFormat::format(getLanguageString(JateSelection_kTariffCaption),
                                {XCSafeFormat::Param::ofInteger(tariff)});
}

int XCSelectionXmlCreatorJATE::build(XmlDocument& document, const SelectionTypeSet& request) {
    XCSelectionSmallMeterPage page(driver, metrics, kColumns,
                                   {XCSelectionSmallMeterPage::Spread, true, false, false, false});
    page.setRequest(request);
    return XCSelectionSmallMeterPage::writeDocument(document, driver, buildContent(page), metrics);
}

XCDriverLayout* XCSelectionXmlCreatorJATE::buildContent(XCSelectionSmallMeterPage& page) {
    SVariableData record;
    for (const RowDef* row = kRows; row->kinds[0] >= 0; ++row) {
        record.refill(row->kinds[0], 0, row->captionId, row->extraCaption);
        if (row->index >= 1)
            record.texts.front()->addIntegerParam(row->index);
        std::vector<XCWString> cells;
        for (int k = 0; k < kColumns; ++k) {
            if (row->kinds[k] < 0)
                cells.push_back(XCWString());
            else if (k < 2)
                cells.push_back(page.offered(row->kinds[k], -1, row->index));
            else
                // Tariffs 1 to 3 ("AET1" ... "AET3").
                cells.push_back(page.offered(row->kinds[k], -1, k - 2, true));
        }
        page.addRow(record.texts, cells);
    }
    if (!page.hasRows())
        return nullptr;
    XCDriverLayout* label = page.buildRowLabelColumn();
    XCDriverLayout* columns[kColumns] = {};
    int count = 0;
    for (int k = 0; k < kColumns; ++k) {
        if (!page.columnHasCells(k))
            continue;
        columns[k] = k == 0   ? page.buildValueColumn(k, 32943)
                     : k == 1 ? page.buildValueColumn(k, 32944)
                              : page.buildValueColumn(k, tariffCaption(k - 1));
        ++count;
    }
    // The value columns share 70 percent; what is left over goes to the
    // label column and to two equal outer gaps.
    const int share = count > 1 ? 70 / count : 30;
    const int rest = 70 - count * share;
    const int outerGap = rest / 2;
    XCDriverLayoutHorizontal* content = new XCDriverLayoutHorizontal(metrics);
    content->addGap(kSizeSymbol0);
    content->addGap(outerGap);
    content->addOwnedLayout(label, 30 + rest % 2);
    for (int k = 0; k < kColumns - 1; ++k) {
        if (columns[k] == nullptr)
            continue;
        content->addOwnedLayout(columns[k], share);
        content->addGap(kSizeSymbol0);
    }
    if (columns[kColumns - 1] != nullptr)
        content->addOwnedLayout(columns[kColumns - 1], share);
    if (outerGap != 0)
        content->addGap(outerGap);
    content->addGap(kSizeSymbol0);
    return content;
}
