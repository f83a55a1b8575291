#include "selections/XCSelectionXmlCreatorNALAS.h"

#include <vector>

#include "model/tables/packVariableCode.h"
#include "selections/XCSelectionBoxForm.h"
#include "selections/XCSelectionDocument.h"
#include "selections/XCSelectionOffer.h"
#include "views/framework/XCDriverControlBox.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCDriverLayoutVertical.h"

namespace {

// Column lists of the boxes: the instant box keeps the L1, L2, L3 and III
// positions (only III is shown), the energy box its two counter columns.
constexpr int kNalasPhaseLists = 4;
constexpr int kNalasIIIList = 3;
constexpr int kNalasEnergyLists = 2;
constexpr int kNalasFrequencyFamily = 6;

} // namespace

const XCSelectionInstantRowDef XCSelectionXmlCreatorNALAS::kInstantRows[] = {
    {1, 0, 342, nullptr},  {4, 0, 24510, nullptr}, {7, 0, 24535, nullptr},
    {12, 0, 344, nullptr}, {11, 0, 345, nullptr},  {13, 0, 241, nullptr},
    {14, 0, 133, nullptr}, {6, 0, 135, nullptr},   {-1, 0, 0, nullptr},
};

const XCSelectionEnergyRowDef XCSelectionXmlCreatorNALAS::kEnergyRows[] = {
    {20, 25, 4, 0, 566, L" (+)"}, {22, 27, 4, 0, 567, L" (+)"}, {21, 26, 4, 0, 568, L" (+)"},
    {20, 25, 4, 1, 566, L" (-)"}, {22, 27, 4, 1, 567, L" (-)"}, {21, 26, 4, 1, 568, L" (-)"},
    {-1, -1, 0, 0, 0, nullptr},
};

XCSelectionXmlCreatorNALAS::XCSelectionXmlCreatorNALAS(XCDriver* d, const XCDriverLayoutMetrics* m)
    : XCSelectionXmlCreatorNALAS(d, m, Model{false, true}) {}

XCSelectionXmlCreatorNALAS::XCSelectionXmlCreatorNALAS(XCDriver* d, const XCDriverLayoutMetrics* m,
                                                       const Model& own)
    : driver(d), rowHeight(XCSelectionDocument::rowHeight(m)), metrics(m), model(own) {}

XCSelectionXmlCreatorNALAS::~XCSelectionXmlCreatorNALAS() = default;

XCSelectionXmlCreatorKODAX::XCSelectionXmlCreatorKODAX(XCDriver* d, const XCDriverLayoutMetrics* m)
    : XCSelectionXmlCreatorNALAS(d, m, Model{true, false}) {}

XCDriverControlBox* XCSelectionXmlCreatorNALAS::buildInstantBox() {
    XCSelectionOffer offer(driver, mask);
    XCSelectionBoxForm form(metrics, rowHeight, kNalasPhaseLists);
    form.addSelectAllRow();
    for (const XCSelectionInstantRowDef* row = kInstantRows; row->family >= 0; ++row) {
        if (row->family == kNalasFrequencyFamily && !model.frequencyRow)
            continue;
        std::vector<XCWString> cells(1);
        offer.offersCode(packVariableCodeAlt(row->family, 1, kNalasIIIList + 1, row->sign, 0, 0), cells[0]);
        form.addDataRow(row->captionId, row->extraCaption, cells, {kNalasIIIList});
    }
    form.fill(nullptr, {0, 1, 2, 3});
    return form.finish(35495);
}

void XCSelectionXmlCreatorNALAS::addEnergyRow(XCSelectionBoxForm& form, const XCSelectionEnergyRowDef& row) {
    XCSelectionOffer offer(driver, mask);
    std::vector<XCWString> cells;
    std::vector<int> lists;
    const int32_t families[kNalasEnergyLists] = {row.familyGroup0, row.familyGroup1};
    for (int column = 0; column < kNalasEnergyLists; ++column) {
        XCWString reference;
        if (families[column] != -1)
            offer.offersCode(packVariableCodeAlt(families[column], 0, row.phase, row.sign, 0, 0), reference);
        if (reference.isEmpty() && !model.energyCellsKeepTheirPlace)
            continue;
        cells.push_back(reference);
        lists.push_back(column);
    }
    form.addDataRow(row.captionId, row.extraCaption, cells, lists);
}

XCDriverControlBox* XCSelectionXmlCreatorNALAS::buildEnergyBox() {
    XCSelectionBoxForm form(metrics, rowHeight, kNalasEnergyLists);
    form.addSelectAllRow();
    for (const XCSelectionEnergyRowDef* row = kEnergyRows; row->familyGroup1 >= 0; ++row)
        addEnergyRow(form, *row);
    form.fill(nullptr, {0, 1});
    return form.finish(181);
}

int XCSelectionXmlCreatorNALAS::createXml(XmlDocument& document, const SelectionTypeSet& request) {
    mask = request;
    XmlNode* root = XCSelectionDocument::createRoot(document, driver);
    XCDriverControlBox* instant = buildInstantBox();
    XCDriverControlBox* energy = buildEnergyBox();
    XCDriverLayoutHorizontal* top = XCSelectionBoxForm::buildBoxPair(metrics, instant, 55, energy, 45);
    XCDriverLayoutVertical page(metrics);
    page.addGap(kSizeSymbol0);
    page.addOwnedLayout(top, 100);
    page.addGap(kSizeSymbol0);
    page.writeXml(root);
    return 1;
}
