#include "selections/XCSelectionXmlCreatorNIFIRCPM.h"

#include <cwchar>

#include "drivers/framework/XCDriver.h"
#include "model/tables/packVariableCode.h"
#include "selections/XCSelectionChecks.h"
#include "selections/XCSelectionDocument.h"
#include "selections/XCSelectionFlatList.h"
#include "selections/XCSelectionOffer.h"
#include "selections/XCSelectionXmlCreatorNIFIR.h"
#include "views/framework/XCDriverControlCheck.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"

namespace {

// The measures and energies belong to the process meter itself.
bool nifirCpmOffersKind(const wchar_t* type, int32_t kind) {
    switch (kind) {
    case 1:
    case 4:
    case 7:
    case 20:
    case 102:
        return type != nullptr && std::wcscmp(type, L"NIFIRCPM") == 0;
    default:
        return true;
    }
}

const int kNifirCpmHeadCaptions[] = {138, 136, 137};

} // namespace

const XCSelectionXmlCreatorNIFIRCPM::Row XCSelectionXmlCreatorNIFIRCPM::kRows[] = {
    {1, 0, 157, nullptr, 3},     {4, 0, 160, nullptr, 3},  {7, 0, 24534, nullptr, 3},
    {20, 0, 181, L" (+)", 1},    {20, 1, 181, L" (-)", 1}, {102, 0, 38680, L" (+)", 1},
    {102, 1, 38680, L" (-)", 1}, {41, 1, 676, nullptr, 1}, {41, 2, 676, nullptr, 1},
    {42, 1, 677, nullptr, 1},    {42, 2, 677, nullptr, 1}, {-1, 0, 0, nullptr, 0},
};

XCSelectionXmlCreatorNIFIRCPM::XCSelectionXmlCreatorNIFIRCPM(XCDriver* driver,
                                                             const XCDriverLayoutMetrics* metrics)
    : driver(driver), rowHeight(XCSelectionXmlCreatorNIFIR::resolveRowHeight(metrics)), metrics(metrics),
      limit(50) {}

XCSelectionXmlCreatorNIFIRCPM::~XCSelectionXmlCreatorNIFIRCPM() = default;

int XCSelectionXmlCreatorNIFIRCPM::build(XmlDocument& document, const SelectionTypeSet& request) {
    return build(document, request, XCSelectionFlatList::selectionLimitOf(request));
}

int XCSelectionXmlCreatorNIFIRCPM::build(XmlDocument& document, const SelectionTypeSet& request, int limit) {
    mask = request;
    this->limit = limit;
    XCSelectionXmlCreatorNIFIR::writeDocument(document, driver, buildContent(), metrics);
    return 1;
}

XCDriverControl* XCSelectionXmlCreatorNIFIRCPM::buildContent() {
    XCDriverControlCheck* heads[kColumns];
    XCDriverLayoutHorizontal* header = new XCDriverLayoutHorizontal(metrics);
    header->addGap(kSizeSymbol0);
    header->addGap(40);
    header->addGap(kSizeSymbol0);
    for (int c = 0; c < kColumns; ++c) {
        columnNames[c].clear();
        heads[c] = XCSelectionXmlCreatorNIFIR::smallSelectAll();
        XCSelectionDocument::addTextId(heads[c], kNifirCpmHeadCaptions[c]);
        header->addControl(heads[c], 20, true);
        header->addGap(kSizeSymbol0);
    }
    std::vector<XCDriverLayout*> rows = {header};
    XCSelectionOffer offer(driver, mask);
    if (!XCSelectionXmlCreatorNIFIR::collectRows(
            kRows, &nifirCpmOffersKind, driver->getType(),
            [&](const Row& row) { return buildQuantityRow(offer, row); }, rows))
        return nullptr;
    for (int c = 0; c < kColumns; ++c)
        XCSelectionChecks::addAll(heads[c], columnNames[c]);
    return XCSelectionXmlCreatorNIFIR::buildSpreadBox(L"", rows, rowHeight, metrics);
}

XCDriverLayout* XCSelectionXmlCreatorNIFIRCPM::buildQuantityRow(XCSelectionOffer& offer, const Row& row) {
    XCWString names[kColumns];
    bool any = false;
    for (int c = 0; c < kColumns; ++c) {
        uint32_t code;
        if (row.kind == 20)
            code = packVariableCodeAlt(20, c, 4, row.index, 0, 0);
        else if (row.kind == 102)
            code = packVariableCodeAlt(102, c, 0, row.index, 0, 0);
        else if (row.count == 1)
            code = packVariableCode(1, c, 0, 0, 0, 0, 0, row.index, row.kind);
        else
            code = packVariableCodeAlt(row.kind, c + 1, 4, 0, 0, 0);
        if (offer.offersCode(code, names[c])) {
            columnNames[c].push_back(names[c]);
            any = true;
        } else {
            names[c] = XCWString();
        }
    }
    if (!any)
        return nullptr;
    XCDriverControlCheck* label = XCSelectionXmlCreatorNIFIR::smallSelectAll();
    XCSelectionXmlCreatorNIFIR::addRowCaption(label, row.captionId, row.index, row.count == 1, row.suffix);
    // The label selects the row's first columns; a column without a check
    // gives the label no empty reference.
    for (int c = 0; c < row.count && c < kColumns; ++c)
        if (!names[c].isEmpty())
            label->addVariable(names[c].data());
    XCDriverLayoutHorizontal* line = new XCDriverLayoutHorizontal(metrics);
    line->addGap(kSizeSymbol0);
    line->addControl(label, 40, true);
    line->addGap(kSizeSymbol0);
    for (int c = 0; c < kColumns; ++c) {
        if (!names[c].isEmpty())
            line->addControl(XCSelectionChecks::cell(names[c]), 20, true);
        else
            line->addGap(20);
        line->addGap(kSizeSymbol0);
    }
    return line;
}
