#include "selections/XCSelectionXmlCreatorZone.h"

#include <vector>

#include "model/tables/VariableMnemonics.h"
#include "selections/XCSelectionAnalyserPages.h"
#include "selections/XCSelectionChecks.h"
#include "selections/XCSelectionColumnForm.h"
#include "selections/XCSelectionDocument.h"
#include "selections/XCSelectionOffer.h"
#include "selections/XCSelectionTariffGrid.h"
#include "views/framework/XCDriverLayoutMetrics.h"

namespace {

enum : int { kZoneFrequencyKind = 4, kZoneBlocks = 3, kZonePlaces = 4, kZoneTariffs = 10 };

// The grid rows: a cell for every variable that exists, disabled when it
// may not be selected, on the lines of the blocks that have a selectable
// one; the row toggle holds the phases. Set off by the font height, the
// headers in the small font.
// clang-format off
const XCSelectionColumnStyle kZoneRowStyle = {
    4, {25, 25, 25, 25}, {25, 25, 25, 25}, {L"L1", L"L2", L"L3", L"III"}, true, kSizeSymbol1, 0, 7u, false, 0,
    false, false, true, false, false, false, XCSelectionChecks::DisabledWith, false, true, true, true};
// The frequency's one value a block: its line whenever it exists, the row
// toggle and the label disabled when it may not be selected.
const XCSelectionColumnStyle kZoneFrequencyStyle = {
    4, {25, 25, 25, 25}, {25, 25, 25, 25}, {L"L1", L"L2", L"L3", L"III"}, true, kSizeSymbol1, 0, 7u, false, 0,
    false, false, true, false, false, false, XCSelectionChecks::DisabledWith, true, true, true, false};
// The blocks' headers: a select-all and a check per place, disabled when
// they hold nothing; every block is shown.
const XCSelectionColumnStyle kZoneHeaderStyle = {
    4, {25, 25, 25, 25}, {25, 25, 25, 25}, {L"L1", L"L2", L"L3", L"III"}, true, kSizeSymbol1, 0, 7u, false, 0,
    false, false, true, false, false, false, XCSelectionChecks::DisabledWith, true, true, true, true};
// clang-format on

} // namespace

// clang-format off
const XCSelectionRowDef XCSelectionXmlCreatorZone::kMeasureRows[] = {
    {0, 342, nullptr, -1}, {1, 343, nullptr, -1}, {2, 32929, nullptr, -1}, {4, 135, nullptr, -1},
    {5, 24510, nullptr, -1}, {6, 169, nullptr, -1}, {237, 32750, nullptr, -1}, {-1, 0, nullptr, -1}};
const XCSelectionRowDef XCSelectionXmlCreatorZone::kPowerRows[] = {
    {9, 24535, L" (+)", -1}, {11, 344, L" (+)", -1}, {13, 345, L" (+)", -1}, {15, 241, L" (+)", -1},
    {17, 133, L" (+)", -1}, {10, 24535, L" (-)", -1}, {12, 344, L" (-)", -1}, {14, 345, L" (-)", -1},
    {16, 241, L" (-)", -1}, {18, 133, L" (-)", -1}, {-1, 0, nullptr, -1}};
const XCSelectionRowDef XCSelectionXmlCreatorZone::kEnergyRows[] = {
    {34, 566, L" (+)", -1}, {38, 567, L" (+)", -1}, {44, 568, L" (+)", -1}, {50, 32235, L" (+)", -1},
    {35, 566, L" (-)", -1}, {39, 567, L" (-)", -1}, {45, 568, L" (-)", -1}, {51, 32235, L" (-)", -1},
    {-1, 0, nullptr, -1}};
// clang-format on

XCSelectionXmlCreatorZone::XCSelectionXmlCreatorZone(XCDriver* d, const XCDriverLayoutMetrics* m)
    : driver(d), metrics(m),
      rowSize(m == nullptr ? 0 : m->pixelsToMillimetres(m->resolveItemSize(kSizeSymbol1).cy).cy),
      offer(new XCSelectionOffer(d, SelectionTypeSet())),
      form(new XCSelectionColumnForm(m, rowSize, kZoneBlocks, kZoneRowStyle)) {}

XCSelectionXmlCreatorZone::~XCSelectionXmlCreatorZone() {
    delete form;
    delete offer;
}

bool XCSelectionXmlCreatorZone::addMagnitudeRow(const XCSelectionRowDef& row) {
    const bool frequency = row.kind == kZoneFrequencyKind;
    form->setRowStyle(frequency ? kZoneFrequencyStyle : kZoneRowStyle);
    std::vector<XCWString> cells;
    std::vector<int> outcomes;
    XCWString mnemonic;
    for (int block = 0; block < kZoneBlocks; ++block)
        for (int place = 0; place < kZonePlaces; ++place) {
            // The frequency has one value a block, under L1.
            if (frequency && place > 0) {
                cells.emplace_back();
                outcomes.push_back(XCSelectionOffer::Missing);
                continue;
            }
            const XCWString reference = offer->referenceOf(
                buildVariableMnemonic(mnemonic, row.kind, block, frequency ? 3 : place, false, XCWString()));
            cells.push_back(reference);
            outcomes.push_back(offer->test(reference));
        }
    XCSelectionRowRecord record;
    record.refill(row.kind, 0, row.captionId, row.extraCaption);
    return form->addRow(record.texts, cells, outcomes, false);
}

XCDriverLayout* XCSelectionXmlCreatorZone::buildGridSheet(const XCSelectionRowDef* rows) {
    form->clear();
    for (const XCSelectionRowDef* row = rows; row->kind >= 0; ++row)
        addMagnitudeRow(*row);
    if (!form->hasRows())
        return nullptr;
    std::vector<XCDriverLayout*> columns = {form->buildLabelColumn()};
    for (int block = 0; block < kZoneBlocks; ++block)
        columns.push_back(form->buildReferenceColumn(block, XCSelectionAnalyserPages::kValueCaptions[block],
                                                     kZoneHeaderStyle));
    return XCSelectionAnalyserPages::spreadColumns(metrics, columns, kSizeSymbol1);
}

XCDriverLayout* XCSelectionXmlCreatorZone::buildMeasuresSheet() {
    return buildGridSheet(kMeasureRows);
}

XCDriverLayout* XCSelectionXmlCreatorZone::buildPowersSheet() {
    return buildGridSheet(kPowerRows);
}

XCDriverLayout* XCSelectionXmlCreatorZone::buildEnergiesSheet() {
    XCSelectionTariffGrid grid(*offer, metrics, rowSize, kZoneTariffs);
    XCWString base, tariff;
    for (const XCSelectionRowDef* row = kEnergyRows; row->kind >= 0; ++row) {
        // The total, then the tariffs T1 to T9: AE, AET1 ... AET9.
        buildVariableMnemonic(base, row->kind, -1, -1, false, XCWString());
        std::vector<XCWString> mnemonics = {base};
        for (int t = 0; t < kZoneTariffs - 1; ++t)
            mnemonics.push_back(buildVariableMnemonic(tariff, row->kind, -1, t, true, XCWString()));
        XCSelectionRowRecord record;
        record.refill(row->kind, 0, row->captionId, row->extraCaption);
        grid.addRow(record.texts, mnemonics, 0);
    }
    return grid.buildTotalLastGrid(kTotalTextId);
}

int XCSelectionXmlCreatorZone::build(XmlDocument& document, const SelectionTypeSet& request) {
    offer->setRequest(request);
    XmlNode* root = XCSelectionDocument::createRoot(document, driver);
    form->setImages(XCSelectionDocument::writeCheckImages(root));
    const XCSelectionSheet sheets[] = {{buildMeasuresSheet(), L"", kMeasuresTextId},
                                       {buildPowersSheet(), L"", kPowersTextId},
                                       {buildEnergiesSheet(), L"", kEnergiesTextId}};
    XCSelectionDocument::writeSheets(root, sheets, 3, metrics);
    return 1;
}
