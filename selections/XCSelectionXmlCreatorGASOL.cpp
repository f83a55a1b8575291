/*
 * Writes a single page with two stacked boxes, one for general variables and one for digital
 * outputs. createXml passes the request to the shared offer first, because both box builders ask
 * that offer which variables may appear. Each builder returns null when it has no row, and
 * createXml then leaves the box out. The vertical spacing in both boxes is worked out in whole
 * percent, with the remainder put at the edges.
 */
#include "selections/XCSelectionXmlCreatorGASOL.h"

#include <string>
#include <vector>

#include "model/tables/VariableMnemonics.h"
#include "selections/XCSelectionChecks.h"
#include "selections/XCSelectionDocument.h"
#include "views/framework/XCDriverControlBox.h"
#include "views/framework/XCDriverControlCheck.h"
#include "views/framework/XCDriverControlFont.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutVertical.h"

namespace {

enum : int {
    GasolSelection_kOutputMagnitude = 55,
    GasolSelection_kGeneralCaption = 3329,
    GasolSelection_kOutputsCaption = 571,
    GasolSelection_kAllOutputsCaption = 32053,
};

void gasolBoxFont(XCDriverControlBox* box) {
    XCSelectionDocument::setFont(box, 8.0, XCDriverControlFont::Normal, XCDriverControlFont::Left,
                                 XCDriverControlFont::Center);
}

} // namespace

// The loop in buildGeneralBox stops at the first negative magnitude, so the -1 row has to stay
// last. The order here is the order on the page.
const XCSelectionXmlCreatorGASOL::GeneralRow XCSelectionXmlCreatorGASOL::kGeneralRows[] = {
    {5, 160, 0}, {8, 347, 0}, {19, 32961, 0}, {72, 32962, 0}, {73, 32963, 0}, {-1, 0, 0},
};

// The offer starts with an empty request; createXml replaces it before the boxes are built. A
// direct call to a box builder before that would be answered for the empty request.
XCSelectionXmlCreatorGASOL::XCSelectionXmlCreatorGASOL(XCDriver* d, const XCDriverLayoutMetrics* m)
    : driver(d), metrics(m), offer(d, SelectionTypeSet()) {}

XCSelectionXmlCreatorGASOL::~XCSelectionXmlCreatorGASOL() = default;

XCDriverControlBox* XCSelectionXmlCreatorGASOL::buildGeneralBox() {
    std::vector<XCDriverLayout*> rows;
    std::vector<XCWString> references;
    for (const GeneralRow* row = kGeneralRows; row->magnitude >= 0; ++row) {
        XCWString mnemonic;
        buildVariableMnemonic(mnemonic, static_cast<uint32_t>(row->magnitude), 0, 3, false, XCWString());
        const XCWString reference = offer.referenceOf(mnemonic);
        // A variable that is not offered leaves no blank line: neither its row nor its reference
        // is recorded, so rows and references stay in step.
        if (!offer.offers(reference))
            continue;
        XCDriverControlCheck* label = XCSelectionChecks::headerTextId(row->captionId);
        // The caption check carries the same variable as the cell beside it, so both stand for one
        // reference.
        label->addVariable(reference.data());
        XCDriverLayoutHorizontal* line = new XCDriverLayoutHorizontal(metrics);
        line->addGap(20);
        line->addControl(label, 20, true);
        line->addGap(20);
        line->addControl(XCSelectionChecks::cell(reference), 20, true);
        line->addGap(20);
        rows.push_back(line);
        references.push_back(reference);
    }
    if (rows.empty())
        return nullptr;
    // Reports and standard logs may take every general variable at once.
    const uint32_t low = offer.request().lowWord();
    XCDriverLayoutHorizontal* selectAllRow = nullptr;
    // Bits 5 and 6 of the low word, mask 0x60; either one is enough to get the select-all row.
    if ((low & ((1u << 5) | (1u << 6))) != 0) {
        XCDriverControlCheck* selectAll = XCSelectionChecks::selectAll();
        XCSelectionChecks::addAll(selectAll, references);
        selectAllRow = new XCDriverLayoutHorizontal(metrics);
        // The gap of 60 equals the 20 + 20 + 20 that precede the cell in a variable row, so the
        // select-all check stands above the column of cells.
        selectAllRow->addGap(60);
        selectAllRow->addControl(selectAll, 20, true);
        selectAllRow->addGap(20);
    }
    // One more share than there are lines, since a gap goes before each line and another after the
    // last. Five variables with select-all give count 7, share 14 and a remainder of 2, split into
    // first 1 and rest 1. Four lines would give count 5, share 20 and no remainder, so both edge
    // gaps are skipped.
    const int count = static_cast<int>(rows.size()) + 1 + (selectAllRow != nullptr ? 1 : 0);
    const int share = 100 / count;
    const int first = (100 - count * share) / 2;
    const int rest = 100 - count * share - first;
    XCDriverLayoutVertical* column = new XCDriverLayoutVertical(metrics);
    if (first != 0)
        column->addGap(first);
    if (selectAllRow != nullptr) {
        column->addGap(share);
        column->addOwnedLayout(selectAllRow, kSizeSymbol0);
    }
    for (XCDriverLayout* row : rows) {
        column->addGap(share);
        column->addOwnedLayout(row, kSizeSymbol0);
    }
    column->addGap(share);
    if (rest != 0)
        column->addGap(rest);
    XCDriverControlBox* box = new XCDriverControlBox();
    box->layout = column;
    XCSelectionDocument::addTextId(box, GasolSelection_kGeneralCaption);
    gasolBoxFont(box);
    return box;
}

XCDriverControlBox* XCSelectionXmlCreatorGASOL::buildDigitalOutputsBox() {
    std::vector<XCDriverLayout*> rows;
    // The output of all channels together ("DO") leads the rows when the
    // device offers it for the request, by the same test as every output.
    XCWString allMnemonic;
    // Number 0 asks for the common output, while the loop below asks for 1 to kOutputCount with
    // otherwise equal arguments.
    buildVariableMnemonic(allMnemonic, GasolSelection_kOutputMagnitude, -1, 0, false, XCWString());
    const XCWString allReference = offer.referenceOf(allMnemonic);
    if (offer.offers(allReference)) {
        XCDriverControlCheck* all = XCSelectionChecks::cell(allReference);
        XCSelectionDocument::addTextId(all, GasolSelection_kAllOutputsCaption);
        all->horizontalAlign = XCDriverControlFont::Right;
        XCDriverLayoutHorizontal* line = new XCDriverLayoutHorizontal(metrics);
        line->addGap(kSizeSymbol4);
        line->addControl(all, 100, true);
        line->addGap(kSizeSymbol4);
        rows.push_back(line);
    }
    std::vector<XCDriverControlCheck*> cells;
    for (int n = 1; n <= kOutputCount; ++n) {
        XCWString mnemonic;
        buildVariableMnemonic(mnemonic, GasolSelection_kOutputMagnitude, -1, n, false, XCWString());
        const XCWString reference = offer.referenceOf(mnemonic);
        if (!offer.offers(reference))
            continue;
        XCDriverControlCheck* cell = XCSelectionChecks::cell(reference);
        // The label is the output number, not the position. Outputs that are not offered are
        // skipped and the later ones move up, so the number is what identifies a cell.
        cell->addText(std::to_wstring(n).c_str());
        cell->horizontalAlign = XCDriverControlFont::Right;
        cells.push_back(cell);
    }
    // With 14 cells the rows start at 0, 5 and 10. The last row holds four cells and a gap of 20
    // in the fifth place, which keeps its cells under those of the full rows.
    for (size_t first = 0; first < cells.size(); first += kPlacesPerRow) {
        XCDriverLayoutHorizontal* line = new XCDriverLayoutHorizontal(metrics);
        line->addGap(kSizeSymbol4);
        for (size_t place = 0; place < static_cast<size_t>(kPlacesPerRow); ++place) {
            if (place > 0)
                line->addGap(kSizeSymbol0);
            if (first + place < cells.size())
                line->addControl(cells[first + place], 20, true);
            else
                line->addGap(20);
        }
        line->addGap(kSizeSymbol4);
        rows.push_back(line);
    }
    if (rows.empty())
        return nullptr;
    const int n = static_cast<int>(rows.size());
    // Same spacing as in the general box: three rows give share 25 and c 0, two rows give share 33
    // and c 1. The odd percent then goes below, because c / 2 is 0 and c - c / 2 is 1.
    const int share = 100 / (n + 1);
    const int c = 100 - (n + 1) * share;
    XCDriverLayoutVertical* column = new XCDriverLayoutVertical(metrics);
    if (c / 2 != 0)
        column->addGap(c / 2);
    for (XCDriverLayout* row : rows) {
        column->addGap(share);
        column->addOwnedLayout(row, kSizeSymbol0);
    }
    column->addGap(share);
    if (c - c / 2 != 0)
        column->addGap(c - c / 2);
    XCDriverControlBox* box = new XCDriverControlBox();
    box->layout = column;
    XCSelectionDocument::addTextId(box, GasolSelection_kOutputsCaption);
    gasolBoxFont(box);
    return box;
}

int XCSelectionXmlCreatorGASOL::createXml(XmlDocument& document, const SelectionTypeSet& request) {
    offer.setRequest(request);
    XmlNode* root = XCSelectionDocument::createRoot(document, driver);
    XCDriverControlBox* general = buildGeneralBox();
    XCDriverControlBox* outputs = buildDigitalOutputsBox();
    XCDriverLayoutVertical vertical(metrics);
    vertical.addGap(kSizeSymbol0);
    if (general != nullptr)
        vertical.addControl(general, outputs != nullptr ? 50 : 100, true);
    vertical.addGap(kSizeSymbol0);
    if (outputs != nullptr) {
        vertical.addControl(outputs, 50, true);
        vertical.addGap(kSizeSymbol0);
    }
    XCDriverLayoutHorizontal horizontal(metrics);
    horizontal.addGap(kSizeSymbol0);
    // vertical lives on the stack, so it is added by address with addLayout and not with
    // addOwnedLayout. It is declared before horizontal and therefore outlives it, and the XML is
    // written while both exist.
    horizontal.addLayout(&vertical, 100);
    horizontal.addGap(kSizeSymbol0);
    horizontal.writeXml(root);
    return 1;
}
