#include "selections/XCSelectionXmlCreatorZADIX.h"

#include "model/tables/VariableMnemonics.h"
#include "selections/XCSelectionChecks.h"
#include "selections/XCSelectionHarmonicSetsPage.h"
#include "selections/XCSelectionOffer.h"
#include "selections/XCSelectionTariffGrid.h"
#include "selections/XCSelectionXmlCreatorGUTIL.h"
#include "views/framework/XCDriverControlBox.h"
#include "views/framework/XCDriverControlCheck.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCDriverLayoutVertical.h"

namespace {

enum : unsigned {
    kZadixEventBit = 2,
    kZadixScadaBit = 4,
    kZadixAllBit = 6,
    kZadixHarmonicBit = 7,
    kZadixQualityBit = 10
};
enum : int {
    kZadixFrequencyKind = 4,
    kZadixQualityEventKind = 124,
    kZadixInputs = 24,
    kZadixHarmonicOrders = 50,
    kZadixHarmonicRows = 17,
    // The energies: the total and tariffs 1 to 9.
    kZadixEnergyColumns = 10,
    kZadixTariffs = 9
};

const int kZadixGap = kSizeSymbol0;
const int kZadixHalfGap = kSizeSymbol1;

// The value rows: every variable that exists has its cell, disabled when it
// is not selectable; every row stands in all three value columns, its
// toggle disabled when it holds nothing.
// clang-format off
const XCSelectionColumnStyle kZadixValueStyle = {
    4, {25, 25, 25, 25}, {25, 25, 25, 25}, {L"L1", L"L2", L"L3", L"III"}, true, kSizeSymbol1, 0, 7u, false, 0,
    false, false, true, false, false, false, XCSelectionChecks::DisabledWith, true, true, true};
// The harmonic rows: L1, L2, L3 and the neutral at 25 % without a toggle;
// a variable that is not selectable shows an empty disabled cell.
const XCSelectionColumnStyle kZadixHarmonicStyle = {
    4, {25, 25, 25, 25}, {25, 25, 25, 25}, {L"L1", L"L2", L"L3", L"N"}, true, kSizeSymbol1, 0, 0u, false, 0,
    true, false, false, false, false, false, XCSelectionChecks::DisabledWithout, true, true, false};
// clang-format on

// The harmonic distortion totals, current first; the quality events have
// no neutral.
const XCSelectionHarmonicSetRow kZadixHarmonicTotalRows[] = {
    {L"ARMA", 809}, {L"ARMV", 808}, {L"DEVQ", 32680, nullptr, 32726, true}};

// The maximum demand by tariff: the total present or maximum demand of
// active and apparent power and of current, then the current by phase.
struct ZadixDemandRow {
    int kind;
    int captionId;
    const wchar_t* extraCaption;
    // 0 for the total, else the phase.
    int phase;
};
const ZadixDemandRow kZadixDemandRows[] = {
    {23, 33929, nullptr, 0}, {31, 33930, nullptr, 0}, {33, 33931, L" III", 0},
    {33, 33931, L" L1", 1},  {33, 33931, L" L2", 2},  {33, 33931, L" L3", 3},
};

// Quantities whose phases are instant values only (the flicker, the form
// factor and the quality events: "PST1"); their totals have all three.
bool zadixPhasesInstantOnly(int kind) {
    return kind == 80 || kind == 81 || kind == 233 || kind == kZadixQualityEventKind;
}

XCWString zadixNumber(int n) {
    return XCWString(std::to_wstring(n).c_str());
}

// Two columns of the items, the first half down the left one, rows stacked
// by the even split with a small gap between neighbours.
XCDriverLayoutVertical* zadixTwoColumns(const XCDriverLayoutMetrics* metrics,
                                        std::vector<XCDriverControl*> items) {
    if (items.size() % 2 != 0)
        items.push_back(nullptr);
    const size_t m = items.size() / 2;
    const XCSelectionDocument::Split split = XCSelectionDocument::evenSplit(static_cast<int>(m));
    XCDriverLayoutVertical* rows = new XCDriverLayoutVertical(metrics);
    if (split.leadingGap > 0)
        rows->addGap(split.leadingGap);
    for (size_t k = 0; k < m; ++k) {
        if (k > 0)
            rows->addGap(kZadixGap);
        XCDriverLayoutHorizontal* row = new XCDriverLayoutHorizontal(metrics);
        row->addControl(items[k], 50, true);
        row->addGap(kZadixGap);
        if (items[k + m] != nullptr)
            row->addControl(items[k + m], 50, true);
        else
            row->addGap(50);
        rows->addOwnedLayout(row, split.shares[k]);
    }
    if (split.trailingGap > 0)
        rows->addGap(split.trailingGap);
    return rows;
}

// [G, the first at 50, G, the second at 50 when both exist, or 25, the one
// at 50 and 25, G] in the orientation of the layout; null when neither.
template <class Layout>
XCDriverLayout* zadixPair(const XCDriverLayoutMetrics* metrics, XCDriverLayout* first, XCDriverLayout* second,
                          bool framed) {
    if (first == nullptr && second == nullptr)
        return nullptr;
    Layout* pair = new Layout(metrics);
    if (framed)
        pair->addGap(kZadixGap);
    if (first != nullptr && second != nullptr) {
        pair->addOwnedLayout(first, 50);
        pair->addGap(kZadixGap);
        pair->addOwnedLayout(second, 50);
    } else {
        pair->addGap(25);
        pair->addOwnedLayout(first != nullptr ? first : second, 50);
        pair->addGap(25);
    }
    if (framed)
        pair->addGap(kZadixGap);
    return pair;
}

} // namespace

const XCSelectionAnalyserRowDef XCSelectionXmlCreatorZADIX::kGeneralRows[] = {
    {0, 342, nullptr, AnalyserRowStandard},     {1, 343, nullptr, AnalyserRowStandard},
    {2, 32929, nullptr, AnalyserRowStandard},   {3, 346, nullptr, AnalyserRowStandard},
    {238, 34381, nullptr, AnalyserRowStandard}, {4, 135, nullptr, AnalyserRowFrequency},
    {5, 24510, nullptr, AnalyserRowStandard},   {6, 169, nullptr, AnalyserRowStandard},
    {8, 347, nullptr, AnalyserRowStandard},     {239, 34382, nullptr, AnalyserRowStandard},
    {82, 33079, nullptr, AnalyserRowStandard},  {83, 33080, nullptr, AnalyserRowStandard},
    {84, 33081, nullptr, AnalyserRowStandard},  {85, 33082, nullptr, AnalyserRowStandard},
    {233, 34333, nullptr, AnalyserRowStandard}, {80, 34335, nullptr, AnalyserRowStandard},
    {81, 34451, nullptr, AnalyserRowStandard},  {234, 34327, nullptr, AnalyserRowStandard},
    {235, 34330, nullptr, AnalyserRowStandard}, {237, 32750, nullptr, AnalyserRowStandard},
    {124, 32680, nullptr, AnalyserRowStandard}, {-1, 0, nullptr, -1},
};

const XCSelectionRowDef XCSelectionXmlCreatorZADIX::kEnergyRows[] = {
    {34, 566, L" (+)", -1},   {38, 567, L" (+)", -1},   {44, 568, L" (+)", -1},
    {50, 32235, L" (+)", -1}, {35, 566, L" (-)", -1},   {39, 567, L" (-)", -1},
    {45, 568, L" (-)", -1},   {51, 32235, L" (-)", -1}, {-1, 0, nullptr, -1},
};

XCSelectionXmlCreatorZADIX::XCSelectionXmlCreatorZADIX(XCDriver* device, const XCDriverLayoutMetrics* metrics)
    : pages(device, metrics) {
    pages.setValueRowStyle(kZadixValueStyle);
    pages.setHarmonicStyles(kZadixHarmonicStyle, kZadixHarmonicStyle);
}

XCSelectionXmlCreatorZADIX::~XCSelectionXmlCreatorZADIX() = default;

void XCSelectionXmlCreatorZADIX::buildPhaseRow(const SVariableData& record) {
    std::vector<XCWString> cells;
    std::vector<int> outcomes;
    XCWString mnemonic;
    const bool instantPhases = zadixPhasesInstantOnly(record.kind);
    for (int c = 0; c < XCSelectionAnalyserPages::kValueColumns; ++c) {
        for (int p = 0; p < 4; ++p) {
            XCWString reference;
            int outcome = XCSelectionOffer::Missing;
            if (p == 3 || !instantPhases)
                outcome = pages.outcomeOf(
                    buildVariableMnemonic(mnemonic, record.kind, c, p, false, XCWString()), reference);
            else if (c == 0)
                outcome = pages.outcomeOf(
                    buildVariableMnemonic(mnemonic, record.kind, -1, p, false, XCWString()), reference);
            cells.push_back(outcome == XCSelectionOffer::Missing ? XCWString() : reference);
            outcomes.push_back(outcome);
        }
    }
    pages.form().setRowStyle(kZadixValueStyle);
    pages.form().addRow(record.texts, cells, outcomes, true);
}

void XCSelectionXmlCreatorZADIX::buildFrequencyRow(const SVariableData& record) {
    std::vector<XCWString> cells;
    std::vector<int> outcomes;
    XCWString mnemonic;
    for (int c = 0; c < XCSelectionAnalyserPages::kValueColumns; ++c) {
        XCWString reference;
        const int outcome = pages.outcomeOf(
            buildVariableMnemonic(mnemonic, record.kind, c, 3, false, XCWString()), reference);
        cells.push_back(outcome == XCSelectionOffer::Missing ? XCWString() : reference);
        outcomes.push_back(outcome);
        cells.insert(cells.end(), 3, XCWString());
        outcomes.insert(outcomes.end(), 3, XCSelectionOffer::Missing);
    }
    pages.form().setRowStyle(kZadixValueStyle);
    pages.form().addRow(record.texts, cells, outcomes, false);
}

XCDriverLayout* XCSelectionXmlCreatorZADIX::buildValuesPage() {
    if (!pages.form().hasRows())
        return nullptr;
    std::vector<XCDriverLayout*> columns = {pages.form().buildLabelColumn()};
    for (int c = 0; c < XCSelectionAnalyserPages::kValueColumns; ++c)
        columns.push_back(pages.buildValueColumn(c, kZadixValueStyle));
    return XCSelectionAnalyserPages::spreadColumns(pages.metrics(), columns, kZadixHalfGap);
}

XCDriverLayout* XCSelectionXmlCreatorZADIX::buildTableSheet() {
    pages.form().clear();
    SVariableData record;
    for (const XCSelectionAnalyserRowDef* row = kGeneralRows; row->kind >= 0; ++row) {
        if (row->kind == kZadixQualityEventKind && !pages.offer().request().test(kZadixAllBit))
            continue;
        record.refill(row->kind, 0, row->captionId, row->extraCaption);
        if (row->kind == kZadixQualityEventKind) {
            record.texts.push_back(new XCDriverControl::XCText(L" - "));
            XCSelectionDocument::fillCaption(record.texts, 32209, nullptr);
        }
        if (row->kind == kZadixFrequencyKind)
            buildFrequencyRow(record);
        else
            buildPhaseRow(record);
    }
    return buildValuesPage();
}

XCDriverLayout* XCSelectionXmlCreatorZADIX::buildPhaseTableSheet() {
    pages.form().clear();
    SVariableData record;
    for (const XCSelectionAnalyserRowDef* row = XCSelectionXmlCreatorGUTIL::kPowerRows; row->kind >= 0;
         ++row) {
        record.refill(row->kind, 0, row->captionId, row->extraCaption);
        buildPhaseRow(record);
    }
    return buildValuesPage();
}

XCDriverLayout* XCSelectionXmlCreatorZADIX::buildDemandTariffBlock(int valueKind) {
    XCSelectionTariffGrid grid(pages.offer(), pages.metrics(), pages.rowHeight(), kZadixTariffs + 1);
    SVariableData record;
    XCWString base;
    for (const ZadixDemandRow& row : kZadixDemandRows) {
        record.refill(row.kind, 0, row.captionId, row.extraCaption);
        buildVariableMnemonic(base, row.kind, valueKind, -1, false, XCWString());
        std::vector<XCWString> mnemonics;
        for (int t = 1; t <= kZadixTariffs; ++t) {
            XCWString mnemonic = base;
            if (row.phase > 0)
                mnemonic += zadixNumber(row.phase);
            mnemonic += L"T";
            mnemonic += zadixNumber(t);
            mnemonics.push_back(mnemonic);
        }
        grid.addRow(record.texts, mnemonics, 1);
    }
    return grid.buildTariffBlock(XCSelectionAnalyserPages::kValueCaptions[valueKind]);
}

XCDriverLayout* XCSelectionXmlCreatorZADIX::buildDemandSheet() {
    XCDriverLayout* present = buildDemandTariffBlock(XCSelectionAnalyserPages::kColumnI);
    XCDriverLayout* maximum = buildDemandTariffBlock(XCSelectionAnalyserPages::kColumnMX);
    XCDriverLayout* blocks = zadixPair<XCDriverLayoutVertical>(pages.metrics(), present, maximum, false);
    if (blocks == nullptr)
        return nullptr;
    // The blocks stand below a small gap, between the page's half gaps.
    XCDriverLayoutVertical* column = new XCDriverLayoutVertical(pages.metrics());
    column->addGap(kZadixGap);
    column->addOwnedLayout(blocks, 100);
    XCDriverLayoutHorizontal* page = new XCDriverLayoutHorizontal(pages.metrics());
    page->addGap(kZadixHalfGap);
    page->addOwnedLayout(column, 100);
    page->addGap(kZadixHalfGap);
    return page;
}

XCDriverLayout* XCSelectionXmlCreatorZADIX::buildEnergyTariffSheet() {
    XCSelectionTariffGrid grid(pages.offer(), pages.metrics(), pages.rowHeight(), kZadixEnergyColumns);
    SVariableData record;
    XCWString base;
    for (const XCSelectionRowDef* row = kEnergyRows; row->kind >= 0; ++row) {
        record.refill(row->kind, 0, row->captionId, row->extraCaption);
        buildVariableMnemonic(base, row->kind, -1, -1, false, XCWString());
        std::vector<XCWString> mnemonics = {base};
        for (int t = 1; t <= kZadixTariffs; ++t)
            mnemonics.push_back(base + XCWString(L"T") + zadixNumber(t));
        grid.addRow(record.texts, mnemonics, 0);
    }
    return grid.buildTotalLastGrid(32312);
}

XCDriverLayout* XCSelectionXmlCreatorZADIX::buildHarmonicSheet(bool voltage) {
    return pages.buildHarmonicPartsSheet(voltage ? 57 : 56, {1, 18, 35}, kZadixHarmonicOrders, {33, 34, 33},
                                         kZadixHarmonicRows);
}

XCDriverLayout* XCSelectionXmlCreatorZADIX::buildHarmonicTotalSheet() {
    const SelectionTypeSet& request = pages.offer().request();
    if (!request.test(kZadixHarmonicBit) && !request.test(kZadixQualityBit))
        return nullptr;
    return XCSelectionHarmonicSetsPage::build(pages.offer(), pages.metrics(), kZadixHarmonicTotalRows, 3,
                                              true, true);
}

std::vector<XCDriverControl*> XCSelectionXmlCreatorZADIX::describedInputs(int kind, int valueKind) {
    std::vector<XCDriverControl*> checks;
    XCWString mnemonic;
    for (int n = 1; n <= kZadixInputs; ++n) {
        XCWString reference;
        buildVariableMnemonic(mnemonic, kind, valueKind, n, false, XCWString());
        if (pages.outcomeOf(mnemonic, reference) != XCSelectionOffer::Selectable)
            continue;
        checks.push_back(XCSelectionChecks::described(reference, pages.offer().info().description));
    }
    return checks;
}

XCDriverLayout* XCSelectionXmlCreatorZADIX::buildDigitalInputSheet() {
    XCDriverLayout* frames[2] = {nullptr, nullptr};
    const int kinds[2] = {54, 60};
    const int captions[2] = {570, 487};
    for (int k = 0; k < 2; ++k) {
        const std::vector<XCDriverControl*> checks = describedInputs(kinds[k], -1);
        if (checks.empty())
            continue;
        XCDriverControlBox* box = new XCDriverControlBox();
        box->hide = false;
        XCSelectionDocument::addTextId(box, captions[k]);
        box->layout = zadixTwoColumns(pages.metrics(), checks);
        XCDriverLayoutVertical* frame = new XCDriverLayoutVertical(pages.metrics());
        frame->addControl(box, 100, true);
        frames[k] = frame;
    }
    XCDriverLayout* pair = zadixPair<XCDriverLayoutHorizontal>(pages.metrics(), frames[0], frames[1], true);
    if (pair == nullptr)
        return nullptr;
    XCDriverLayoutVertical* page = new XCDriverLayoutVertical(pages.metrics());
    page->addGap(kZadixGap);
    page->addOwnedLayout(pair, 100);
    page->addGap(kZadixGap);
    return page;
}

XCDriverLayout* XCSelectionXmlCreatorZADIX::buildAnalogInputSheet() {
    const std::vector<XCDriverControl*> checks = describedInputs(52, 0);
    if (checks.empty())
        return nullptr;
    XCDriverLayoutHorizontal* band = new XCDriverLayoutHorizontal(pages.metrics());
    band->addGap(kZadixGap);
    band->addGap(25);
    band->addOwnedLayout(zadixTwoColumns(pages.metrics(), checks), 50);
    band->addGap(25);
    band->addGap(kZadixGap);
    XCDriverLayoutVertical* page = new XCDriverLayoutVertical(pages.metrics());
    page->addGap(kZadixGap);
    page->addOwnedLayout(band, 100);
    page->addGap(kZadixGap);
    return page;
}

int XCSelectionXmlCreatorZADIX::build(XmlDocument& document, const SelectionTypeSet& request) {
    XmlNode* root = pages.startDocument(document, request);
    const bool harmonicGraph = request.test(kZadixHarmonicBit);
    const bool eventOrScada = request.test(kZadixEventBit) || request.test(kZadixScadaBit);
    // The distortion totals stand before the inputs.
    XCSelectionSheet sheets[] = {
        {buildTableSheet(), L"", 825},
        {buildPhaseTableSheet(), L"", 24534},
        {buildDemandSheet(), L"", 271},
        {buildEnergyTariffSheet(), L"", 181},
        {buildHarmonicSheet(true), L"", 808},
        {buildHarmonicSheet(false), L"", 809},
        {buildHarmonicTotalSheet(), L"", harmonicGraph ? 562 : 32680},
        {buildDigitalInputSheet(), L"", eventOrScada ? 570 : 487, eventOrScada ? L" / " : nullptr, 487},
        {buildAnalogInputSheet(), L"", 540},
    };
    XCSelectionDocument::writeSheets(root, sheets, 9, pages.metrics());
    return 1;
}
