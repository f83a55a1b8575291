/*
 * Builds the variable selection of the billing meters as a tab of check-box sheets. Each subclass
 * supplies a Model of row tables, widths and flags, and the shared base turns it into sheets.
 * createXml() stores the request and the check images and then runs the sheet builders in tab
 * order. The table-driven builders ask the offer about each cell, gather finished rows in rows and
 * references by column in columnIds, and make the headings from those lists afterwards. Both lists
 * are shared, so one sheet has to be finished before the next is begun. A builder that finds
 * nothing offered returns null and its sheet is left out.
 */
#include "selections/XCSelectionXmlCreatorBillingMeter.h"

#include <string>

#include "drivers/energy_meters/XCDriverDeviceBillingMeter.h"
#include "drivers/energy_meters/XCDriverDeviceHEMUN.h"
#include "drivers/energy_meters/XCDriverDeviceKOVU.h"
#include "drivers/generic/XCDriverDeviceGIEC.h"
#include "foundation/text/LanguageTable.h"
#include "foundation/text/TextIds.h"
#include "model/tables/VariableMnemonics.h"
#include "model/variables/XCVSUnits.h"
#include "selections/XCSelectionCallbackContract.h"
#include "selections/XCSelectionChecks.h"
#include "selections/XCSelectionInputList.h"
#include "selections/XCSelectionOffer.h"
#include "views/framework/XCDriverControlCheck.h"
#include "views/framework/XCDriverControlLabel.h"
#include "views/framework/XCDriverControlTab.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCDriverLayoutVertical.h"

namespace {

constexpr unsigned kBillingForcedBit = 3;
constexpr unsigned kBillingAllBit = 6;
// Places 0 to 2 are the phases L1 to L3 and place 3 is the total, so the last index doubles as the
// place of the total in mnemonics and column lists.
constexpr int kBillingPhasePlaces = 4;
// This has to match the kind of the frequency row in the general tables, since buildPhaseSheet()
// recognises that row by it.
constexpr int kBillingFrequencyKind = 4;
constexpr int kBillingOutputMagnitude = 55;
constexpr int kBillingKovuOutputs = 4;
constexpr int kBillingCounters = 4;
// The label and the four cells fill the width: 40 + 4 x 15 = 100. Changing one of these means
// changing the other.
constexpr int kBillingPhaseLabelWidth = 40;
constexpr int kBillingPhaseCellWidth = 15;
constexpr int kBillingTariffLabelWidth = 30;
constexpr int kBillingTotalLabelWidth = 40;

void billingHeaderFont(XCDriverControl* widget) {
    XCSelectionDocument::setFont(widget, 8.0, XCDriverControlFont::Normal, XCDriverControlFont::Center,
                                 XCDriverControlFont::Center);
}

// The header check carries the references of its whole column, so the column must be complete
// before this is called.
XCDriverControlCheck* billingHeader(const wchar_t* caption, const std::vector<XCWString>& references) {
    XCDriverControlCheck* header = XCSelectionChecks::header(caption);
    billingHeaderFont(header);
    XCSelectionChecks::addAll(header, references);
    return header;
}

} // namespace

// Rows of the general sheets; the energies (flag 1) carry no statistic.
const XCSelectionBillingRowDef XCSelectionXmlCreatorKOVU::kGeneralRows[] = {
    {0, 342, 0, nullptr, 0},    {1, 343, 0, nullptr, 0},   {4, 135, 0, nullptr, 0},
    {5, 24510, 0, nullptr, 0},  {9, 24535, 0, nullptr, 0}, {11, 344, 0, nullptr, 0},
    {13, 345, 0, nullptr, 0},   {15, 241, 0, nullptr, 0},  {17, 133, 0, nullptr, 0},
    {34, 24500, 0, nullptr, 1}, {35, 24500, 0, L" -", 1},  {48, 167, 0, L" 1Q", 1},
    {42, 168, 0, L" 2Q", 1},    {49, 167, 0, L" 3Q", 1},   {43, 168, 0, L" 4Q", 1},
    {-1, 0, 0, nullptr, 0},
};

const XCSelectionBillingRowDef XCSelectionXmlCreatorHEMUN::kGeneralRows[] = {
    {0, 342, 0, nullptr, 0},    {5, 24510, 0, nullptr, 0},  {9, 35116, 0, nullptr, 0},
    {10, 35122, 0, nullptr, 0}, {11, 35117, 0, nullptr, 0}, {12, 35123, 0, nullptr, 0},
    {13, 35118, 0, nullptr, 0}, {14, 35124, 0, nullptr, 0}, {15, 35119, 0, nullptr, 0},
    {16, 35125, 0, nullptr, 0}, {17, 35121, 0, nullptr, 0}, {18, 35127, 0, nullptr, 0},
    {34, 24500, 0, nullptr, 1}, {35, 24500, 0, L" -", 1},   {48, 167, 0, L" 1Q", 1},
    {42, 168, 0, L" 2Q", 1},    {49, 167, 0, L" 3Q", 1},    {43, 168, 0, L" 4Q", 1},
    {-1, 0, 0, nullptr, 0},
};

// The ZESUL's values read over IEC: the general sheet's mnemonics with
// "IEC" after them.
const XCSelectionBillingRowDef XCSelectionXmlCreatorHEMUN::kIecRows[] = {
    {0, 342, 0, nullptr, 0},  {1, 343, 0, nullptr, 0},   {4, 135, 0, nullptr, 0},  {5, 24510, 0, nullptr, 0},
    {9, 799, 0, nullptr, 0},  {143, 400, 0, nullptr, 0}, {17, 133, 0, nullptr, 0}, {34, 24500, 0, nullptr, 1},
    {35, 24500, 0, L" -", 1}, {48, 167, 0, L" 1Q", 1},   {42, 168, 0, L" 2Q", 1},  {49, 167, 0, L" 3Q", 1},
    {43, 168, 0, L" 4Q", 1},  {-1, 0, 0, nullptr, 0},
};

// The contract rows are written once, with the caption of row 17 as the only difference between
// the two tables: 133 in one and 15104 in the other. Rows 223 to 225 and 226 to 228 repeat the
// captions 24500, 167 and 168, and the second caption, 34457 or 34458, tells the two groups apart.
// The end row is part of the macro, so its users add none.
#define TELVARO_BILLING_CONTRACT_ROWS(PF_CAPTION)                                                            \
    {223, 24500, 34457, nullptr, 0}, {224, 167, 34457, nullptr, 0}, {225, 168, 34457, nullptr, 0},           \
        {226, 24500, 34458, nullptr, 0}, {227, 167, 34458, nullptr, 0}, {228, 168, 34458, nullptr, 0},       \
        {21, 271, 0, nullptr, 0}, {230, 34309, 0, nullptr, 0}, {232, 34336, 0, L"~", 0},                     \
        {17, PF_CAPTION, 0, L"~", 0}, {                                                                      \
        -1, 0, 0, nullptr, 0                                                                                 \
    }

const XCSelectionBillingRowDef XCSelectionXmlCreatorKOVU::kContractRows[] = {
    TELVARO_BILLING_CONTRACT_ROWS(133)};
const XCSelectionBillingRowDef XCSelectionXmlCreatorHEMUN::kContractRows[] = {
    TELVARO_BILLING_CONTRACT_ROWS(15104)};

#undef TELVARO_BILLING_CONTRACT_ROWS

// This table serves two builders: the contract energy sheets of the base class and, through its
// Model, the general sheet of the GIEC.
const XCSelectionBillingRowDef XCSelectionXmlCreatorBillingMeter::kContractEnergyRows[] = {
    {34, 24500, 0, nullptr, 1}, {35, 24500, 0, L" -", 1}, {48, 167, 0, L" 1Q", 1}, {42, 168, 0, L" 2Q", 1},
    {49, 167, 0, L" 3Q", 1},    {43, 168, 0, L" 4Q", 1},  {-1, 0, 0, nullptr, 0},
};

XCSelectionXmlCreatorBillingMeter::XCSelectionXmlCreatorBillingMeter(XCDriverDeviceBillingMeter* d,
                                                                     const XCDriverLayoutMetrics* m,
                                                                     const Model& own, bool isZesul,
                                                                     int outputs)
    : device(d), rowHeight(XCSelectionDocument::rowHeight(m)), metrics(m), model(own), zesul(isZesul),
      outputCount(outputs) {}

XCSelectionXmlCreatorBillingMeter::~XCSelectionXmlCreatorBillingMeter() = default;

// The cast gives null for a driver of another class. The object can still be constructed then, and
// createXml() answers 0.
XCSelectionXmlCreatorKOVU::XCSelectionXmlCreatorKOVU(XCDriver* d, const XCDriverLayoutMetrics* m)
    : XCSelectionXmlCreatorBillingMeter(dynamic_cast<XCDriverDeviceKOVU*>(d), m,
                                        Model{kGeneralRows, nullptr, kContractRows, L"III",
                                              L"KOVU-contract.png", L"KOVU-var_digital.png", 9, 10, 0, 7, 50,
                                              50, false, true},
                                        false, kBillingKovuOutputs) {}

// The GIEC's general sheet lists the contract energy rows as totals; its
// contract sheets have the KOVU's rows.
XCSelectionXmlCreatorGIEC::XCSelectionXmlCreatorGIEC(XCDriver* d, const XCDriverLayoutMetrics* m)
    : XCSelectionXmlCreatorBillingMeter(
          dynamic_cast<XCDriverDeviceGIEC*>(d), m,
          Model{kContractEnergyRows, nullptr, XCSelectionXmlCreatorKOVU::kContractRows, L"III",
                L"KOVU-contract.png", nullptr, 9, 10, 0, 7, 50, 50, false, false, true, false, true},
          false, 0) {}

namespace {

// These two helpers run while the arguments of the base constructor are being made, before any
// member exists, so they take the driver itself. A driver of another class counts as not premium
// and as having no outputs.
bool billingIsZesul(XCDriver* d) {
    auto* hemun = dynamic_cast<XCDriverDeviceHEMUN*>(d);
    return hemun != nullptr && hemun->isPremium();
}

int billingHemunOutputs(XCDriver* d) {
    auto* hemun = dynamic_cast<XCDriverDeviceHEMUN*>(d);
    return hemun != nullptr ? hemun->getOutputCount() : 0;
}

} // namespace

XCSelectionXmlCreatorHEMUN::XCSelectionXmlCreatorHEMUN(XCDriver* d, const XCDriverLayoutMetrics* m)
    : XCSelectionXmlCreatorBillingMeter(dynamic_cast<XCDriverDeviceHEMUN*>(d), m,
                                        Model{kGeneralRows, kIecRows, kContractRows, L"I",
                                              L"HEMUN-contract.png", L"HEMUN-var_digital.png", 6, 14, 1, 10,
                                              0, 100, true, false},
                                        billingIsZesul(d), billingHemunOutputs(d)) {}

// Puts the caption together in a fixed order: the first text, then a space and the second text if
// there is one, then the extra text. Row 223 reads as text 24500, a space and text 34457; row 35
// reads as text 24500 followed by " -". A second caption id of 0 means that there is none.
void XCSelectionXmlCreatorBillingMeter::fillRecord(XCSelectionRowRecord& record,
                                                   const XCSelectionBillingRowDef& row) const {
    record.refill(row.kind, 0, row.captionId, nullptr);
    if (row.secondCaptionId != 0) {
        XCWString second;
        makeStringIdW(row.secondCaptionId, second);
        record.texts.push_back(new XCDriverControl::XCText(L" "));
        record.texts.push_back(new XCDriverControl::XCText(second.data()));
    }
    if (row.extraCaption != nullptr)
        record.texts.push_back(new XCDriverControl::XCText(row.extraCaption));
}

// References left from the sheet before would otherwise end up in the headers and the select-all
// box of the next one. The rows are not deleted here, because spreadRows() has already given them
// to their sheet.
void XCSelectionXmlCreatorBillingMeter::clearColumns(int count) {
    rows.clear();
    for (int i = 0; i < count; ++i)
        columnIds[i].clear();
}

// Makes the cell of one variable and files its reference twice, under its row for the label and
// under its column for the header and the select-all box. A variable that is not offered gives
// null and leaves both lists untouched, so no heading refers to a variable without a cell. The
// column must lie within columnIds.
XCDriverControlCheck* XCSelectionXmlCreatorBillingMeter::offeredCell(XCSelectionOffer& offer,
                                                                     const XCWString& mnemonic,
                                                                     const wchar_t* suffix,
                                                                     std::vector<XCWString>& rowList,
                                                                     int column) {
    const XCWString reference = offer.referenceOf(mnemonic, suffix);
    if (!offer.offers(reference))
        return nullptr;
    rowList.push_back(reference);
    columnIds[column].push_back(reference);
    return XCSelectionChecks::cell(reference);
}

// The label is itself a check that holds the references of the whole row. The texts are copied,
// which lets the caller refill the same record for the next row.
XCDriverControlCheck* XCSelectionXmlCreatorBillingMeter::rowLabel(const XCSelectionRowRecord& record,
                                                                  const std::vector<XCWString>& references) {
    XCDriverControlCheck* label = XCSelectionChecks::multi();
    for (const XCDriverControl::XCText* text : record.texts)
        label->addTextCopy(*text);
    XCSelectionChecks::addAll(label, references);
    return label;
}

// Adds a row with up to four cells and reports whether anything was offered. Energies ask for
// statistic -1, the other kinds for 0. Nothing is laid out before the cells are known, so a row
// without an offered variable leaves no trace in rows or columnIds.
bool XCSelectionXmlCreatorBillingMeter::addPhaseRow(const XCSelectionRowRecord& record, bool energy,
                                                    const wchar_t* suffix) {
    XCSelectionOffer offer(device, requestMask);
    std::vector<XCWString> rowList;
    XCDriverControlCheck* cells[kBillingPhasePlaces] = {};
    XCDriverControlCheck* toggle = nullptr;
    for (int place = 0; place < kBillingPhasePlaces; ++place) {
        // The toggle is made just before the total is asked for, while rowList holds the phases
        // only. With L1 to L3 and the total offered it gets three references, whereas the row
        // label made later gets four. If only the total is offered there is no toggle.
        if (place == kBillingPhasePlaces - 1 && !rowList.empty())
            toggle = XCSelectionChecks::rowToggle(rowList, images);
        XCWString mnemonic;
        buildVariableMnemonic(mnemonic, static_cast<uint32_t>(record.kind), energy ? -1 : 0, place, false,
                              XCWString());
        cells[place] = offeredCell(offer, mnemonic, suffix, rowList, place);
    }
    if (rowList.empty())
        return false;
    XCDriverLayoutHorizontal* row = new XCDriverLayoutHorizontal(metrics);
    row->addGap(kSizeSymbol0);
    row->addControl(rowLabel(record, rowList), kBillingPhaseLabelWidth, true);
    row->addGap(kSizeSymbol0);
    // The gap is as wide as the toggle, so the cells stay under their headers in rows without one.
    if (toggle != nullptr)
        row->addControl(toggle, rowHeight, true);
    else
        row->addGap(rowHeight);
    // A missing cell is replaced by a gap of its own width for the same reason.
    for (XCDriverControlCheck* cell : cells) {
        row->addGap(kSizeSymbol0);
        if (cell != nullptr)
            row->addControl(cell, kBillingPhaseCellWidth, true);
        else
            row->addGap(kBillingPhaseCellWidth);
    }
    row->addGap(kSizeSymbol0);
    rows.push_back(row);
    return true;
}

// The frequency has one value, read from the place of the total but shown in the first column. Its
// reference is therefore filed in column 0 and is also reached by the L1 header.
bool XCSelectionXmlCreatorBillingMeter::addFrequencyRow(const XCSelectionRowRecord& record) {
    XCSelectionOffer offer(device, requestMask);
    std::vector<XCWString> rowList;
    XCWString mnemonic;
    buildVariableMnemonic(mnemonic, kBillingFrequencyKind, 0, kBillingPhasePlaces - 1, false, XCWString());
    XCDriverControlCheck* cell = offeredCell(offer, mnemonic, nullptr, rowList, 0);
    if (cell == nullptr)
        return false;
    XCDriverLayoutHorizontal* row = new XCDriverLayoutHorizontal(metrics);
    row->addGap(kSizeSymbol0);
    row->addControl(rowLabel(record, rowList), kBillingPhaseLabelWidth, true);
    row->addGap(kSizeSymbol0);
    row->addControl(XCSelectionChecks::rowToggle(rowList, images), rowHeight, true);
    row->addGap(kSizeSymbol0);
    row->addControl(cell, kBillingPhaseCellWidth, true);
    // Three empty places make the row as wide as one with four cells.
    for (int place = 1; place < kBillingPhasePlaces; ++place) {
        row->addGap(kSizeSymbol0);
        row->addGap(kBillingPhaseCellWidth);
    }
    row->addGap(kSizeSymbol0);
    rows.push_back(row);
    return true;
}

// Adds a row with the total alone, asked for with statistic -1 whatever the energy flag of the
// table row says. The reference goes to the last column list, the one buildTotalSheet() reads for
// its select-all box. The single cell takes the 60 left beside the label.
bool XCSelectionXmlCreatorBillingMeter::addTotalRow(const XCSelectionRowRecord& record) {
    XCSelectionOffer offer(device, requestMask);
    std::vector<XCWString> rowList;
    XCWString mnemonic;
    buildVariableMnemonic(mnemonic, static_cast<uint32_t>(record.kind), -1, kBillingPhasePlaces - 1, false,
                          XCWString());
    XCDriverControlCheck* cell = offeredCell(offer, mnemonic, nullptr, rowList, kBillingPhasePlaces - 1);
    if (cell == nullptr)
        return false;
    XCDriverLayoutHorizontal* row = new XCDriverLayoutHorizontal(metrics);
    row->addGap(kSizeSymbol0);
    row->addControl(rowLabel(record, rowList), kBillingTotalLabelWidth, true);
    row->addGap(kSizeSymbol0);
    // There is no toggle for a single cell, but its width is kept free, as it is in the heading.
    row->addGap(rowHeight);
    row->addGap(kSizeSymbol0);
    row->addControl(cell, 100 - kBillingTotalLabelWidth, true);
    row->addGap(kSizeSymbol0);
    rows.push_back(row);
    return true;
}

// Stacks the headings and the gathered rows into a sheet, each one row height high, and passes the
// ownership of them to it. The gaps top and bottom share the height that is left: 50 and 50 centre
// the rows, 0 and 100 push them to the top. Either heading may be null and is then skipped without
// leaving a gap.
XCDriverLayout* XCSelectionXmlCreatorBillingMeter::spreadRows(XCDriverLayout* first, XCDriverLayout* second,
                                                              int top, int bottom) {
    XCDriverLayoutVertical* sheet = new XCDriverLayoutVertical(metrics);
    sheet->addGap(top);
    for (XCDriverLayout* header : {first, second}) {
        if (header == nullptr)
            continue;
        sheet->addGap(kSizeSymbol1);
        sheet->addOwnedLayout(header, rowHeight);
    }
    for (XCDriverLayoutHorizontal* row : rows) {
        sheet->addGap(kSizeSymbol1);
        sheet->addOwnedLayout(row, rowHeight);
    }
    // The sheet owns the rows now; the next sheet must not lay them out again.
    rows.clear();
    sheet->addGap(kSizeSymbol1);
    sheet->addGap(bottom);
    return sheet;
}

// Builds a sheet with the columns L1 to L3 and the total from a table that ends at the first
// negative kind. Rows without an offered variable are dropped, and if none remains the result is
// null. The headings come last because columnIds is filled only while the rows are being made.
XCDriverLayout* XCSelectionXmlCreatorBillingMeter::buildPhaseSheet(const XCSelectionBillingRowDef* table,
                                                                   const wchar_t* suffix) {
    clearColumns(kBillingPhasePlaces);
    XCSelectionRowRecord record;
    for (const XCSelectionBillingRowDef* row = table; row->kind >= 0; ++row) {
        fillRecord(record, *row);
        // The special frequency row applies only without a suffix; on the IEC sheet the frequency
        // goes through addPhaseRow() like the other kinds.
        if (row->kind == kBillingFrequencyKind && model.ownFrequencyRow && suffix == nullptr)
            addFrequencyRow(record);
        else
            addPhaseRow(record, row->energy != 0, suffix);
    }
    if (rows.empty())
        return nullptr;
    const wchar_t* captions[kBillingPhasePlaces] = {L"L1", L"L2", L"L3", model.totalPhaseCaption};
    XCDriverControlCheck* all = XCSelectionChecks::selectAll();
    for (int place = 0; place < kBillingPhasePlaces; ++place)
        XCSelectionChecks::addAll(all, columnIds[place]);
    XCDriverLayoutHorizontal* first = new XCDriverLayoutHorizontal(metrics);
    first->addGap(kSizeSymbol0);
    first->addGap(kBillingPhaseLabelWidth);
    first->addGap(rowHeight);
    // The select-all box spans the four cell columns, 100 - 40 = 60, and starts behind the empty
    // toggle place.
    first->addControl(all, 100 - kBillingPhaseLabelWidth, true);
    first->addGap(kSizeSymbol0);
    XCDriverLayoutHorizontal* second = new XCDriverLayoutHorizontal(metrics);
    second->addGap(kSizeSymbol0);
    second->addGap(kBillingPhaseLabelWidth);
    second->addGap(kSizeSymbol0);
    second->addGap(rowHeight);
    second->addGap(kSizeSymbol0);
    for (int place = 0; place < kBillingPhasePlaces; ++place) {
        second->addControl(billingHeader(captions[place], columnIds[place]), kBillingPhaseCellWidth, true);
        second->addGap(kSizeSymbol0);
    }
    return spreadRows(first, second, 50, 50);
}

// Builds the sheet for tables shown as totals only: one label and one cell per row under a
// select-all box, with no column headers.
XCDriverLayout* XCSelectionXmlCreatorBillingMeter::buildTotalSheet(const XCSelectionBillingRowDef* table) {
    clearColumns(kBillingPhasePlaces);
    XCSelectionRowRecord record;
    for (const XCSelectionBillingRowDef* row = table; row->kind >= 0; ++row) {
        fillRecord(record, *row);
        addTotalRow(record);
    }
    if (rows.empty())
        return nullptr;
    XCDriverControlCheck* all = XCSelectionChecks::selectAll();
    XCSelectionChecks::addAll(all, columnIds[kBillingPhasePlaces - 1]);
    XCDriverLayoutHorizontal* head = new XCDriverLayoutHorizontal(metrics);
    head->addGap(kSizeSymbol0);
    head->addGap(kBillingTotalLabelWidth);
    head->addGap(rowHeight);
    head->addControl(all, 100 - kBillingTotalLabelWidth, true);
    head->addGap(kSizeSymbol0);
    return spreadRows(head, nullptr, 50, 50);
}

XCDriverLayout* XCSelectionXmlCreatorBillingMeter::buildGeneralTab() {
    if (model.totalGeneral)
        return buildTotalSheet(model.generalRows);
    return buildPhaseSheet(model.generalRows, nullptr);
}

// The suffix is handed to the offer with each mnemonic, so this sheet refers to other variables
// than the general one although both share many kinds.
XCDriverLayout* XCSelectionXmlCreatorBillingMeter::buildIecTab() {
    if (model.iecRows == nullptr)
        return nullptr;
    return buildPhaseSheet(model.iecRows, L"IEC");
}

// Adds one row for one contract, with a cell per tariff and the total at the end. With 6 tariffs,
// columns 0 to 5 ask for tariffs 1 to 6 and column 6 asks for tariff 0. Null cells stay in the
// list, because their position decides where the gap goes. The number of tariffs plus one must not
// exceed the column lists.
bool XCSelectionXmlCreatorBillingMeter::addTariffRow(const XCSelectionRowRecord& record, int contract) {
    XCSelectionOffer offer(device, requestMask);
    std::vector<XCWString> rowList;
    std::vector<XCDriverControlCheck*> cells;
    for (int column = 0; column <= model.tariffs; ++column) {
        // The tariffs 1..n, then the total (tariff 0) in the last column.
        const int tariff = column < model.tariffs ? column + 1 : 0;
        XCWString mnemonic;
        buildEnergyMnemonic(mnemonic, static_cast<uint32_t>(record.kind), contract, tariff);
        cells.push_back(offeredCell(offer, mnemonic, nullptr, rowList, column));
    }
    if (rowList.empty())
        return false;
    // The cells sit in a strip of their own, whose widths are shares of the 70 beside the label.
    // Tariff cells and edge gaps should fill 100: seven cells of 14 with two edge gaps of 1 give
    // 98 + 2.
    XCDriverLayoutHorizontal* strip = new XCDriverLayoutHorizontal(metrics);
    if (model.contractEdgeGap != 0)
        strip->addGap(model.contractEdgeGap);
    for (size_t i = 0; i < cells.size(); ++i) {
        if (i > 0)
            strip->addGap(kSizeSymbol0);
        if (cells[i] != nullptr)
            strip->addControl(cells[i], model.contractCellWidth, true);
        else
            strip->addGap(model.contractCellWidth);
    }
    if (model.contractEdgeGap != 0)
        strip->addGap(model.contractEdgeGap);
    XCDriverLayoutHorizontal* row = new XCDriverLayoutHorizontal(metrics);
    row->addGap(kSizeSymbol0);
    row->addControl(rowLabel(record, rowList), kBillingTariffLabelWidth, true);
    row->addGap(kSizeSymbol0);
    row->addOwnedLayout(strip, 100 - kBillingTariffLabelWidth);
    row->addGap(kSizeSymbol0);
    rows.push_back(row);
    return true;
}

// Builds the sheet of one contract. The rows are made alike for both uses; energies changes only
// the headings and the gaps above and below. All column lists are cleared, not just the four of
// the phase sheets, since there may be more columns here.
XCDriverLayout* XCSelectionXmlCreatorBillingMeter::buildTariffSheet(const XCSelectionBillingRowDef* table,
                                                                    int contract, bool energies) {
    clearColumns(kColumnLists);
    XCSelectionRowRecord record;
    for (const XCSelectionBillingRowDef* row = table; row->kind >= 0; ++row) {
        fillRecord(record, *row);
        addTariffRow(record, contract);
    }
    if (rows.empty())
        return nullptr;
    const int columns = model.tariffs + 1;
    std::vector<XCDriverControlCheck*> headers;
    XCDriverControlCheck* all = XCSelectionChecks::selectAll();
    // Headers and select-all box take over the references column by column. A column in which
    // nothing was offered still gets its header, which keeps the headers over their cells.
    for (int column = 0; column < columns; ++column) {
        XCWString caption;
        if (column < model.tariffs)
            caption = (L"T" + std::to_wstring(column + 1)).c_str();
        else if (model.totalHeaderById)
            makeStringIdW(32312, caption);
        else
            caption = getLanguageString(32312);
        headers.push_back(billingHeader(caption.data(), columnIds[column]));
        XCSelectionChecks::addAll(all, columnIds[column]);
    }
    XCDriverLayoutHorizontal* first = new XCDriverLayoutHorizontal(metrics);
    XCDriverLayoutHorizontal* second = new XCDriverLayoutHorizontal(metrics);
    first->addGap(kSizeSymbol0);
    second->addGap(kSizeSymbol0);
    // The energy headings stand directly in the row behind the 30 of the label, each with its own
    // width: seven headers of 10 fill the remaining 70.
    if (energies) {
        first->addGap(28);
        first->addGap(kSizeSymbol0);
        first->addControl(all, 72, true);
        second->addGap(kBillingTariffLabelWidth);
        for (XCDriverControlCheck* header : headers) {
            second->addGap(kSizeSymbol0);
            second->addControl(header, model.energyHeaderWidth, true);
        }
    } else {
        first->addGap(kBillingTariffLabelWidth);
        first->addGap(kSizeSymbol0);
        first->addControl(all, 100 - kBillingTariffLabelWidth, true);
        // The contract headings use a strip built like the one in addTariffRow(), with the same
        // edge gaps and cell width. The two have to be changed together or the headers move away
        // from their cells.
        XCDriverLayoutHorizontal* strip = new XCDriverLayoutHorizontal(metrics);
        if (model.contractEdgeGap != 0)
            strip->addGap(model.contractEdgeGap);
        for (size_t i = 0; i < headers.size(); ++i) {
            if (i > 0)
                strip->addGap(kSizeSymbol0);
            strip->addControl(headers[i], model.contractCellWidth, true);
        }
        if (model.contractEdgeGap != 0)
            strip->addGap(model.contractEdgeGap);
        second->addGap(kBillingTariffLabelWidth);
        second->addGap(kSizeSymbol0);
        second->addOwnedLayout(strip, 100 - kBillingTariffLabelWidth);
    }
    first->addGap(kSizeSymbol0);
    second->addGap(kSizeSymbol0);
    if (energies)
        return spreadRows(first, second, 50, 50);
    return spreadRows(first, second, model.contractTopGap, model.contractBottomGap);
}

XCDriverLayout* XCSelectionXmlCreatorBillingMeter::buildContractTab(int contract) {
    return buildTariffSheet(model.contractRows, contract, false);
}

XCDriverLayout* XCSelectionXmlCreatorBillingMeter::buildContractEnergyTab(int contract) {
    return buildTariffSheet(kContractEnergyRows, contract, true);
}

// Builds one row per digital output offered, numbered from 1. It keeps lists of its own and leaves
// rows and columnIds alone. With an output count of 0 the loop does not run and the result is
// null.
XCDriverLayout* XCSelectionXmlCreatorBillingMeter::buildDigitalOutputsTab() {
    XCSelectionOffer offer(device, requestMask);
    std::vector<XCDriverLayoutHorizontal*> outputRows;
    std::vector<XCWString> offered;
    for (int n = 1; n <= outputCount; ++n) {
        XCWString mnemonic;
        buildVariableMnemonic(mnemonic, kBillingOutputMagnitude, -1, n, false, XCWString());
        const XCWString reference = offer.referenceOf(mnemonic);
        if (!offer.offers(reference))
            continue;
        offered.push_back(reference);
        XCDriverControlCheck* label = XCSelectionChecks::multi();
        billingHeaderFont(label);
        // The number of the output is a parameter of text 573, so one text serves all outputs.
        XCSelectionDocument::addTextId(label, 573)->addIntegerParam(n);
        label->addVariable(reference.data());
        XCDriverLayoutHorizontal* row = new XCDriverLayoutHorizontal(metrics);
        row->addGap(25);
        row->addControl(label, 25, true);
        row->addGap(kSizeSymbol0);
        row->addControl(XCSelectionChecks::cell(reference), 25, true);
        row->addGap(25);
        outputRows.push_back(row);
    }
    if (outputRows.empty())
        return nullptr;
    XCDriverControlCheck* all = XCSelectionChecks::selectAll();
    XCSelectionChecks::addAll(all, offered);
    XCDriverLayoutHorizontal* header = new XCDriverLayoutHorizontal(metrics);
    // Two gaps of 25 stand for the margin and the label of the rows below, which puts the
    // select-all box over their cells.
    header->addGap(25);
    header->addGap(25);
    header->addGap(kSizeSymbol0);
    header->addControl(all, 25, true);
    header->addGap(25);
    XCDriverLayoutVertical* sheet = new XCDriverLayoutVertical(metrics);
    sheet->addGap(50);
    sheet->addGap(kSizeSymbol1);
    sheet->addOwnedLayout(header, rowHeight);
    for (XCDriverLayoutHorizontal* row : outputRows) {
        sheet->addGap(kSizeSymbol1);
        sheet->addOwnedLayout(row, rowHeight);
    }
    sheet->addGap(kSizeSymbol1);
    sheet->addGap(50);
    return sheet;
}

// Counters are asked for by name, C1 to C4. The caption is taken from info() right after offers()
// has accepted the reference; a counter that is not offered gives null.
XCDriverControlCheck* XCSelectionXmlCreatorBillingMeter::makeCounterCheck(int counter) {
    XCSelectionOffer offer(device, requestMask);
    const XCWString reference = offer.referenceOf((L"C" + std::to_wstring(counter)).c_str());
    if (!offer.offers(reference))
        return nullptr;
    return XCSelectionInputList::captionedCheck(reference, offer.info());
}

XCDriverLayout* XCSelectionXmlCreatorBillingMeter::buildCounterTab() {
    if (!model.counters)
        return nullptr;
    std::vector<XCDriverControlCheck*> checks;
    for (int n = 1; n <= kBillingCounters; ++n)
        if (XCDriverControlCheck* check = makeCounterCheck(n))
            checks.push_back(check);
    if (checks.empty())
        return nullptr;
    // The checks stand near the top, with 10 of the free height above them and 90 below. They get
    // neither headings nor a select-all box.
    XCDriverLayoutVertical* column = new XCDriverLayoutVertical(metrics);
    column->addGap(kSizeSymbol0);
    column->addGap(10);
    for (size_t i = 0; i < checks.size(); ++i) {
        if (i > 0)
            column->addGap(kSizeSymbol1);
        XCDriverLayoutHorizontal* row = new XCDriverLayoutHorizontal(metrics);
        row->addGap(33);
        row->addControl(checks[i], 67, true);
        column->addOwnedLayout(row, kSizeSymbol1);
    }
    column->addGap(90);
    column->addGap(kSizeSymbol0);
    XCDriverLayoutHorizontal* sheet = new XCDriverLayoutHorizontal(metrics);
    sheet->addGap(kSizeSymbol0);
    sheet->addOwnedLayout(column, 100);
    sheet->addGap(kSizeSymbol0);
    return sheet;
}

// Returns 0 and leaves the document untouched when the driver was not of the expected class,
// otherwise 1, even if no sheet was added.
int XCSelectionXmlCreatorBillingMeter::createXml(XmlDocument& document, const SelectionTypeSet& request) {
    if (device == nullptr)
        return 0;
    // The request and the images are read by the row builders, so both have to be set before the
    // first sheet is built.
    requestMask = request;
    XmlNode* root = XCSelectionDocument::createRoot(document, device);
    images = XCSelectionDocument::writeCheckImages(root);
    const bool forcedOrScada =
        request.test(kBillingForcedBit) || request.test(XCSelectionCallbackContract::kScadaBit);
    XCDriverControlTab* tab = new XCDriverControlTab();
    // Adds a page to the tab unless it is null. A parameter above 0 is filled into the caption,
    // which lets the contracts 1 to 3 share text 32308; sheets without a number pass 0.
    auto add = [&](XCDriverLayout* page, const wchar_t* icon, int captionId, int parameter) {
        if (page == nullptr)
            return;
        XCDriverControl::XCText* caption = XCSelectionDocument::addSheet(*tab, page, icon, captionId);
        if (parameter > 0)
            caption->addIntegerParam(parameter);
    };
    add(buildGeneralTab(), L"SYSTEM-var_general.png", 3329, 0);
    add(buildCounterTab(), L"SYSTEM-var_general.png", 487, 0);
    for (int contract = 1; contract <= 3; ++contract)
        if (device->isContractShown(contract))
            add(buildContractTab(contract), model.contractIcon, 32308, contract);
    if (forcedOrScada)
        add(buildDigitalOutputsTab(), model.outputsIcon, 32260, 0);
    // The energies by contract follow as further sheets with the same icon and caption as the
    // contract sheets. They need the same request bits as the outputs and are left out for a zesul
    // device.
    if (forcedOrScada && !zesul && model.contractEnergies)
        for (int contract = 1; contract <= 3; ++contract)
            if (device->isContractShown(contract))
                add(buildContractEnergyTab(contract), model.contractIcon, 32308, contract);
    // Only a zesul device gets the IEC sheet, and only for a report request or one with the all
    // bit.
    if (zesul && (request.test(XCSelectionCallbackContract::kReportBit) || request.test(kBillingAllBit)))
        add(buildIecTab(), L"SYSTEM-var_general.png", 34337, 0);
    XCDriverControlLabel* label = new XCDriverControlLabel();
    XCSelectionDocument::addTextId(label, 34362);
    XCSelectionDocument::setFont(label, 6.0, XCDriverControlFont::Normal, XCDriverControlFont::Left,
                                 XCDriverControlFont::Center);
    // The page and its frame are local objects, so the page is added with addLayout() and not
    // handed over as owned. It is declared first and thus outlives the frame that refers to it.
    XCDriverLayoutVertical page(metrics);
    page.addGap(kSizeSymbol0);
    page.addControl(tab, 100, true);
    page.addGap(kSizeSymbol1);
    page.addControl(label, kSizeSymbol1, true);
    page.addGap(kSizeSymbol1);
    XCDriverLayoutHorizontal frame(metrics);
    frame.addGap(kSizeSymbol0);
    frame.addLayout(&page, 100);
    frame.addGap(kSizeSymbol0);
    frame.writeXml(root);
    return 1;
}
