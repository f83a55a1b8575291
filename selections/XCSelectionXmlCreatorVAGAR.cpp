/*
 * Builds a tab of three sheets whose check rows stand for the variables the device offers for the
 * request. createXml stores the request in mask before it builds any box, because each row tests
 * its packed codes against driver and mask. A box builder walks a static table to its closing
 * entry, adds one row per entry to a form and finishes the form into a control. createXml then
 * sets the controls into sheets by percentage shares, puts the sheets into the tab and writes the
 * page under the root.
 */
#include "selections/XCSelectionXmlCreatorVAGAR.h"

#include <vector>

#include "drivers/framework/XCDriver.h"
#include "model/tables/packVariableCode.h"
#include "selections/XCSelectionBoxForm.h"
#include "selections/XCSelectionDocument.h"
#include "selections/XCSelectionOffer.h"
#include "views/framework/XCDriverControlBox.h"
#include "views/framework/XCDriverControlCheck.h"
#include "views/framework/XCDriverControlTab.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCDriverLayoutVertical.h"

namespace {

// The one phase column of the VAGAR boxes: III.
const int kVagarThreePhaseList = 3;

// [G, box 100 or gap 100, G].
XCDriverLayoutHorizontal* vagarSheet(const XCDriverLayoutMetrics* metrics, XCDriverControlBox* box) {
    XCDriverLayoutHorizontal* sheet = new XCDriverLayoutHorizontal(metrics);
    sheet->addGap(kSizeSymbol0);
    // A null box leaves a gap with the same share of 100, so the sheet still exists and the tab
    // keeps its three sheets.
    if (box != nullptr)
        sheet->addControl(box, 100, true);
    else
        sheet->addGap(100);
    sheet->addGap(kSizeSymbol0);
    return sheet;
}

} // namespace

// The walk ends at the first negative family. Families 40 and 6 stand here but not in
// kExtremeRows, so they get no maximum or minimum row.
const XCSelectionInstantRowDef XCSelectionXmlCreatorVAGAR::kInstantRows[] = {
    {1, 0, 342, nullptr},  {4, 0, 24510, nullptr}, {7, 0, 24535, nullptr}, {12, 0, 344, nullptr},
    {11, 0, 345, nullptr}, {8, 0, 38319, nullptr}, {13, 0, 241, nullptr},  {14, 0, 133, nullptr},
    {40, 0, 294, nullptr}, {6, 0, 135, nullptr},   {-1, 0, 0, nullptr},
};

const XCSelectionInstantRowDef XCSelectionXmlCreatorVAGAR::kExtremeRows[] = {
    {1, 0, 342, nullptr},   {4, 0, 24510, nullptr}, {7, 0, 24535, nullptr},
    {8, 0, 38319, nullptr}, {11, 0, 345, nullptr},  {12, 0, 344, nullptr},
    {13, 0, 241, nullptr},  {14, 0, 133, nullptr},  {-1, 0, 0, nullptr},
};

// Each entry names one family per column, and the four family pairs come twice, with sign 0 for
// (+) and sign 1 for (-). The entry {20, 25, 4, 1, 566} asks for family 20 in the first column and
// 25 in the second, both with phase 4 and sign 1.
const XCSelectionEnergyRowDef XCSelectionXmlCreatorVAGAR::kEnergyRows[] = {
    {20, 25, 4, 0, 566, L" (+)"},   {21, 26, 4, 0, 568, L" (+)"},   {22, 27, 4, 0, 567, L" (+)"},
    {23, 28, 4, 0, 35517, L" (+)"}, {20, 25, 4, 1, 566, L" (-)"},   {21, 26, 4, 1, 568, L" (-)"},
    {22, 27, 4, 1, 567, L" (-)"},   {23, 28, 4, 1, 35517, L" (-)"}, {-1, -1, 0, 0, 0, nullptr},
};

// rowHeight is computed from the parameter m because the member metrics is declared after it and
// is not yet set at that point.
XCSelectionXmlCreatorVAGAR::XCSelectionXmlCreatorVAGAR(XCDriver* d, const XCDriverLayoutMetrics* m)
    : driver(d), rowHeight(XCSelectionDocument::rowHeight(m)), metrics(m) {}

XCSelectionXmlCreatorVAGAR::~XCSelectionXmlCreatorVAGAR() = default;

bool XCSelectionXmlCreatorVAGAR::addThreePhaseRow(XCSelectionBoxForm& form,
                                                  const XCSelectionInstantRowDef& row, int valueType) {
    XCSelectionOffer offer(driver, mask);
    std::vector<XCWString> cells(1);
    // Phase is fixed at 4 for the whole III column. The entry {1, 0, 342} with value type 2 is
    // looked up as family 1, type 2, phase 4, sign 0. The return value is not used; the form gets
    // only the cell.
    offer.offersCode(packVariableCodeAlt(row.family, valueType, 4, row.sign, 0, 0), cells[0]);
    return form.addDataRow(row.captionId, row.extraCaption, cells, {kVagarThreePhaseList});
}

bool XCSelectionXmlCreatorVAGAR::addInstantRow(XCSelectionBoxForm& form,
                                               const XCSelectionInstantRowDef& row) {
    return addThreePhaseRow(form, row, 1);
}

bool XCSelectionXmlCreatorVAGAR::addExtremeRow(XCSelectionBoxForm& form, const XCSelectionInstantRowDef& row,
                                               bool maximum) {
    return addThreePhaseRow(form, row, maximum ? 2 : 3);
}

XCDriverControlBox* XCSelectionXmlCreatorVAGAR::buildInstantBox() {
    XCSelectionBoxForm form(metrics, rowHeight, 4);
    form.addSelectAllRow();
    for (const XCSelectionInstantRowDef* row = kInstantRows; row->family >= 0; ++row)
        addInstantRow(form, *row);
    // This box has no column header, so null goes in where the energy box passes its header
    // checks.
    form.fill(nullptr, {kVagarThreePhaseList});
    return form.finish(35495);
}

XCDriverControlBox* XCSelectionXmlCreatorVAGAR::buildExtremeBox(bool maximum) {
    XCSelectionBoxForm form(metrics, rowHeight, 4);
    form.addSelectAllRow();
    for (const XCSelectionInstantRowDef* row = kExtremeRows; row->family >= 0; ++row)
        addExtremeRow(form, *row, maximum);
    form.fill(nullptr, {kVagarThreePhaseList});
    return form.finish(maximum ? 136 : 137);
}

bool XCSelectionXmlCreatorVAGAR::addEnergyRow(XCSelectionBoxForm& form, const XCSelectionEnergyRowDef& row) {
    XCSelectionOffer offer(driver, mask);
    std::vector<XCWString> cells(2);
    // A family of -1 skips the lookup and leaves that cell empty, while the row still hands over
    // two cells to match the lists 0 and 1.
    const int32_t families[2] = {row.familyGroup0, row.familyGroup1};
    for (int group = 0; group < 2; ++group)
        if (families[group] != -1)
            offer.offersCode(packVariableCodeAlt(families[group], 0, row.phase, row.sign, 0, 0),
                             cells[group]);
    return form.addDataRow(row.captionId, row.extraCaption, cells, {0, 1});
}

XCDriverControlBox* XCSelectionXmlCreatorVAGAR::buildEnergyBox() {
    XCSelectionBoxForm form(metrics, rowHeight, 2);
    // The two header checks are kept in variables because they are needed twice: placed above the
    // rows first, then filled with their column's list once the rows are in.
    XCDriverControlCheck* groups[2] = {XCSelectionBoxForm::newHeader(32944),
                                       XCSelectionBoxForm::newHeader(32312)};
    form.addSelectAllRow();
    form.addHeaderRow({groups[0], groups[1]});
    // The end test reads familyGroup1, so an entry without a second family would stop the walk
    // there; only familyGroup0 may be -1 in a real row.
    for (const XCSelectionEnergyRowDef* row = kEnergyRows; row->familyGroup1 >= 0; ++row)
        addEnergyRow(form, *row);
    form.fill(groups[0], {0});
    form.fill(groups[1], {1});
    return form.finish(181);
}

int XCSelectionXmlCreatorVAGAR::createXml(XmlDocument& document, const SelectionTypeSet& request) {
    mask = request;
    XmlNode* root = XCSelectionDocument::createRoot(document, driver);
    XCDriverControlBox* instant = buildInstantBox();
    XCDriverControlBox* energy = buildEnergyBox();
    XCDriverLayoutHorizontal* first = new XCDriverLayoutHorizontal(metrics);
    first->addGap(kSizeSymbol0);
    // Shares add up to 100 in each case: 55 and 45 for two boxes, 20 + 60 + 20 to centre a single
    // one, and one gap of 100 when both are null.
    if (instant != nullptr && energy != nullptr) {
        first->addControl(instant, 55, true);
        first->addGap(kSizeSymbol0);
        first->addControl(energy, 45, true);
    } else if (instant != nullptr || energy != nullptr) {
        first->addGap(20);
        first->addControl(instant != nullptr ? instant : energy, 60, true);
        first->addGap(20);
    } else {
        first->addGap(100);
    }
    first->addGap(kSizeSymbol0);
    XCDriverLayoutHorizontal* maxSheet = vagarSheet(metrics, buildExtremeBox(true));
    XCDriverLayoutHorizontal* minSheet = vagarSheet(metrics, buildExtremeBox(false));
    XCDriverControlTab* tab = new XCDriverControlTab();
    XCSelectionDocument::addSheet(*tab, first, L"SYSTEM-var_instant.png", 138);
    XCSelectionDocument::addSheet(*tab, maxSheet, L"SYSTEM-var_maxim.png", 136);
    XCSelectionDocument::addSheet(*tab, minSheet, L"SYSTEM-var_minim.png", 137);
    XCDriverLayoutVertical page(metrics);
    page.addGap(kSizeSymbol0);
    page.addControl(tab, 100, true);
    page.addGap(kSizeSymbol0);
    page.writeXml(root);
    return 1;
}
