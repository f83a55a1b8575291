/*
 * Writes the selection page of an energy meter, with the driver's type name deciding its extent.
 * createXml stores the request, then builds the instant box, the energy box and, for types with
 * tariffs, the outputs box, and arranges them on the page. The first two go through a box form:
 * headers are added first, data rows put their cells into numbered lists, and the headers are then
 * filled from those lists. The row builders make a variable code per cell and ask an offer made
 * from the stored request.
 */
#include "selections/XCSelectionXmlCreatorSUKUS.h"

#include <cwchar>

#include "drivers/framework/XCDriver.h"
#include "foundation/text/LanguageTable.h"
#include "foundation/text/XCSafeFormat.h"
#include "model/tables/VariableMnemonics.h"
#include "model/tables/packVariableCode.h"
#include "selections/XCSelectionBoxForm.h"
#include "selections/XCSelectionChecks.h"
#include "selections/XCSelectionDocument.h"
#include "selections/XCSelectionOffer.h"
#include "views/framework/XCDriverControlBox.h"
#include "views/framework/XCDriverControlCheck.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCDriverLayoutVertical.h"

namespace {

// Exact, case-sensitive comparison; a driver without a type name matches no type.
bool sukusTypeIs(const XCDriver* driver, const wchar_t* type) {
    const wchar_t* own = driver->getType();
    return own != nullptr && std::wcscmp(own, type) == 0;
}

const wchar_t* const kSukusPhaseCaptions[4] = {L"L1", L"L2", L"L3", L"III"};

} // namespace

// A negative family ends the table, so new rows belong before that entry. Families 7, 11, 12, 13
// and 15 occur twice, with sign 0 and sign 1, and the extra caption tells the two rows apart.
const XCSelectionInstantRowDef XCSelectionXmlCreatorSUKUS::kInstantRows[] = {
    {1, 0, 342, nullptr},  {4, 0, 24510, nullptr}, {7, 0, 24535, L" (+)"},  {12, 0, 344, L" (+)"},
    {11, 0, 345, L" (+)"}, {13, 0, 241, L" (+)"},  {15, 0, 32961, L" (+)"}, {7, 1, 24535, L" (-)"},
    {12, 1, 344, L" (-)"}, {11, 1, 345, L" (-)"},  {13, 1, 241, L" (-)"},   {15, 1, 32961, L" (-)"},
    {-1, 0, 0, nullptr},
};

const XCSelectionEnergyRowDef XCSelectionXmlCreatorSUKUS::kEnergyRows[] = {
    {20, 25, 4, 0, 566, L" (+)"},   {22, 27, 4, 0, 567, L" (+)"},   {21, 26, 4, 0, 568, L" (+)"},
    {20, 25, 4, 1, 566, L" (-)"},   {22, 27, 4, 1, 567, L" (-)"},   {21, 26, 4, 1, 568, L" (-)"},
    {30, -1, 0, 0, 25010, nullptr}, {31, -1, 0, 0, 38133, nullptr}, {32, -1, 0, 0, 38251, nullptr},
    {33, -1, 0, 0, 38250, nullptr}, {-1, -1, 0, 0, 0, nullptr},
};

XCSelectionXmlCreatorSUKUS::XCSelectionXmlCreatorSUKUS(XCDriver* d, const XCDriverLayoutMetrics* m)
    : driver(d), rowHeight(XCSelectionDocument::rowHeight(m)), metrics(m) {}

XCSelectionXmlCreatorSUKUS::~XCSelectionXmlCreatorSUKUS() = default;

// Decides three things that must agree: the tariff cells of the energy rows, the line of tariff
// headers above them, and whether the outputs box exists.
bool XCSelectionXmlCreatorSUKUS::hasTariffs() const {
    return sukusTypeIs(driver, L"FUZA") || sukusTypeIs(driver, L"LUPUD");
}

XCWString XCSelectionXmlCreatorSUKUS::tariffHeaderText(int tariff) {
    // The language text is data: it is filled by the safe formatter, never
    // handed to printf, and kept whole whatever its length.
    const XCWString format = getLanguageString(tariff == 0 ? 32312 : 622);
    return XCSafeFormat::format(format, {XCSafeFormat::Param::ofInteger(tariff)});
}

// Fills one cell per entry of columns and passes columns on as the list numbers of those cells. A
// cell that offersCode does not fill stays an empty string.
bool XCSelectionXmlCreatorSUKUS::addInstantRow(XCSelectionBoxForm& form, const XCSelectionInstantRowDef& row,
                                               const std::vector<int>& columns) {
    XCSelectionOffer offer(driver, mask);
    std::vector<XCWString> cells(columns.size());
    for (size_t i = 0; i < columns.size(); ++i) {
        // Columns count from 0 but the code counts from 1: column 3 of the row with family 7 and
        // sign 1 is packed as (7, 1, 4, 1, 0, 0).
        const uint32_t code = packVariableCodeAlt(row.family, 1, columns[i] + 1, row.sign, 0, 0);
        offer.offersCode(code, cells[i]);
    }
    return form.addDataRow(row.captionId, row.extraCaption, cells, columns);
}

XCDriverControlBox* XCSelectionXmlCreatorSUKUS::buildInstantBox() {
    std::vector<int> columns;
    // RITAL has just the L1 and III columns. They keep their numbers 0 and 3, so the form below
    // has four lists for each type and the captions are looked up by the same numbers.
    if (sukusTypeIs(driver, L"RITAL"))
        columns = {0, 3};
    else
        columns = {0, 1, 2, 3};
    XCSelectionBoxForm form(metrics, rowHeight, 4);
    std::vector<XCDriverControlCheck*> headers;
    for (int column : columns)
        headers.push_back(XCSelectionBoxForm::newHeaderText(kSukusPhaseCaptions[column]));
    form.addSelectAllRow();
    form.addHeaderRow(headers);
    for (const XCSelectionInstantRowDef* row = kInstantRows; row->family >= 0; ++row)
        addInstantRow(form, *row, columns);
    // Follows the data rows because it refers to the lists they were added under. For RITAL,
    // headers[1] is filled from list 3, not list 1.
    for (size_t i = 0; i < columns.size(); ++i)
        form.fill(headers[i], {columns[i]});
    return form.finish(35495);
}

// Passes six cells whatever the type, three tariffs for each of two groups. Without tariffs just
// tariff 0 is looked up, so the other four cells stay empty.
bool XCSelectionXmlCreatorSUKUS::addEnergyRow(XCSelectionBoxForm& form, const XCSelectionEnergyRowDef& row) {
    const int highest = hasTariffs() ? 2 : 0;
    XCSelectionOffer offer(driver, mask);
    std::vector<XCWString> cells(6);
    std::vector<int> lists(6);
    const int32_t families[2] = {row.familyGroup0, row.familyGroup1};
    for (int group = 0; group < 2; ++group) {
        for (int tariff = 0; tariff <= 2; ++tariff) {
            // Group 0 takes lists 0 to 2 and group 1 lists 3 to 5. For the row with families 20
            // and 25, phase 4 and sign 1, group 1 with tariff 2 gives list 5 and the code (25, 0,
            // 4, 1, 2, 0).
            const int list = 3 * group + tariff;
            lists[list] = list;
            if (families[group] == -1 || tariff > highest)
                continue;
            const uint32_t code = packVariableCodeAlt(families[group], 0, row.phase, row.sign, tariff, 0);
            offer.offersCode(code, cells[list]);
        }
    }
    return form.addDataRow(row.captionId, row.extraCaption, cells, lists);
}

XCDriverControlBox* XCSelectionXmlCreatorSUKUS::buildEnergyBox() {
    XCSelectionBoxForm form(metrics, rowHeight, 6);
    XCDriverControlCheck* groups[2] = {XCSelectionBoxForm::newHeader(32944),
                                       XCSelectionBoxForm::newHeader(32312)};
    form.addSelectAllRow();
    form.addHeaderRow({groups[0], groups[1]});
    // The entries stay null for types without tariffs, which the fill loop at the end checks.
    XCDriverControlCheck* tariffs[6] = {};
    if (hasTariffs()) {
        XCDriverLayoutHorizontal* row = new XCDriverLayoutHorizontal(metrics);
        // Six headers of 16 and the gap of 4 after the third make 100; that gap parts the two
        // groups. k % 3 restarts the tariff count at the second group.
        for (int k = 0; k < 6; ++k) {
            tariffs[k] = XCSelectionBoxForm::newHeaderText(tariffHeaderText(k % 3).data());
            if (k > 0)
                row->addGap(kSizeSymbol1);
            row->addControl(tariffs[k], 16, true);
            if (k == 2)
                row->addGap(4);
        }
        form.addHeaderLayout(row);
    }
    for (const XCSelectionEnergyRowDef* row = kEnergyRows; row->familyGroup1 >= 0; ++row)
        addEnergyRow(form, *row);
    for (int group = 0; group < 2; ++group) {
        // A group header covers all three lists of its group, a tariff header just one of them:
        // group 1 takes 3, 4 and 5, its tariff 2 only 5.
        form.fill(groups[group], {3 * group, 3 * group + 1, 3 * group + 2});
        for (int tariff = 0; tariff < 3; ++tariff)
            if (tariffs[3 * group + tariff] != nullptr)
                form.fill(tariffs[3 * group + tariff], {3 * group + tariff}, false);
    }
    return form.finish(181);
}

// Covers the indexes first to first + count - 1. Returns null for a type without tariffs or when
// none of the outputs is offered.
XCDriverControlBox* XCSelectionXmlCreatorSUKUS::buildOutputsBox(int first, int count) {
    if (!hasTariffs())
        return nullptr;
    XCSelectionOffer offer(driver, mask);
    std::vector<XCDriverControlCheck*> checks;
    for (int i = first; i < first + count; ++i) {
        XCWString mnemonic;
        const XCWString reference =
            offer.referenceOf(buildVariableMnemonic(mnemonic, 60, -1, i, false, XCWString()));
        if (!offer.offers(reference))
            continue;
        XCDriverControlCheck* check = XCSelectionChecks::cell(reference);
        XCSelectionDocument::setFont(check, 8.0, XCDriverControlFont::Normal, XCDriverControlFont::Right,
                                     XCDriverControlFont::Center);
        check->horizontalAlign = XCDriverControlFont::Left;
        // The caption depends on the index, not on the place in the column, so the second output
        // keeps its own text when the first is not offered.
        check->addText(getLanguageString(i == first ? 32943 : 32944).data());
        checks.push_back(check);
    }
    if (checks.empty())
        return nullptr;
    // Shares the height over n + 1 gaps and splits the remainder over both ends. Two checks give c
    // = 33, b = 1 and d = 0, so the spare 1 goes to the bottom.
    const int n = static_cast<int>(checks.size());
    const int c = 100 / (n + 1);
    const int b = 100 - (n + 1) * c;
    const int d = b / 2;
    XCDriverLayoutVertical* column = new XCDriverLayoutVertical(metrics);
    if (d > 0)
        column->addGap(d);
    for (XCDriverControlCheck* check : checks) {
        column->addGap(kSizeSymbol0);
        column->addGap(c);
        column->addControl(check, kSizeSymbol1, true);
    }
    column->addGap(kSizeSymbol0);
    column->addGap(c);
    if (b != d)
        column->addGap(b - d);
    XCDriverLayoutHorizontal* inner = new XCDriverLayoutHorizontal(metrics);
    inner->addGap(kSizeSymbol0);
    inner->addOwnedLayout(column, 100);
    inner->addGap(kSizeSymbol0);
    XCDriverControlBox* box = new XCDriverControlBox();
    box->layout = inner;
    box->hide = false;
    box->addText(getLanguageString(487).data());
    return box;
}

int XCSelectionXmlCreatorSUKUS::createXml(XmlDocument& document, const SelectionTypeSet& request) {
    // The builders below read mask, so it has to be set before them.
    mask = request;
    XmlNode* root = XCSelectionDocument::createRoot(document, driver);
    XCDriverControlBox* instant = buildInstantBox();
    XCDriverControlBox* energy = buildEnergyBox();
    XCDriverControlBox* outputs = buildOutputsBox(1, 2);
    XCDriverLayoutHorizontal* top = XCSelectionBoxForm::buildBoxPair(metrics, instant, 50, energy, 50);
    XCDriverLayoutVertical page(metrics);
    page.addGap(kSizeSymbol0);
    // With an outputs box the upper pair gets 80 and the outputs 20; otherwise the pair takes the
    // full 100.
    if (outputs != nullptr) {
        XCDriverLayoutHorizontal* bottom = new XCDriverLayoutHorizontal(metrics);
        bottom->addGap(kSizeSymbol0);
        bottom->addControl(outputs, 100, true);
        bottom->addGap(kSizeSymbol0);
        page.addOwnedLayout(top, 80);
        page.addGap(kSizeSymbol0);
        page.addOwnedLayout(bottom, 20);
    } else {
        page.addOwnedLayout(top, 100);
    }
    page.addGap(kSizeSymbol0);
    page.writeXml(root);
    return 1;
}
