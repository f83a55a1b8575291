/*
 * Writes a grid of checks with one column per plug and one row per quantity. The plugs are counted
 * by probing the driver, and that count then sets the column widths in both row builders. Each
 * quantity row also records its offered references in a list per plug, and the header row turns
 * those lists into its checks, so it must be built after the rows even though it is placed above
 * them. The request has to reach the offer before any row is built.
 */
#include "selections/XCSelectionXmlCreatorMEKES.h"

#include <string>

#include "drivers/framework/XCDriver.h"
#include "selections/XCSelectionChecks.h"
#include "selections/XCSelectionDocument.h"
#include "views/framework/XCDriverControlCheck.h"
#include "views/framework/XCDriverControlFont.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutVertical.h"

namespace {

enum : int { MekesSelection_kPlugCaption = 24512 };

void mekesLabelFont(XCDriverControlCheck* check) {
    XCSelectionDocument::setFont(check, 8.0, XCDriverControlFont::Normal, XCDriverControlFont::Center,
                                 XCDriverControlFont::Center);
}

// Joins code and plug number, so "AE" and 2 give "AE2".
XCWString mekesPlugName(const wchar_t* code, int plug) {
    XCWString name(code);
    name += std::to_wstring(plug).c_str();
    return name;
}

} // namespace

const XCSelectionXmlCreatorMEKES::QuantityRow XCSelectionXmlCreatorMEKES::kQuantityRows[] = {
    {L"API", 24535}, {L"AE", 566},    {L"AEP", 24525},   {L"TMEKES", 35198}, {L"DO", 35193},
    {L"CC", 24505},  {L"AUX", 35187}, {L"STATE", 24556}, {L"TAG", 24516},
};

XCSelectionXmlCreatorMEKES::XCSelectionXmlCreatorMEKES(XCDriver* d, const XCDriverLayoutMetrics* m)
    : driver(d), plugs(0), rowHeight(XCSelectionDocument::rowHeight(m)), metrics(m),
      offer(d, SelectionTypeSet()) {}

XCSelectionXmlCreatorMEKES::~XCSelectionXmlCreatorMEKES() = default;

// Returns the last plug before the first gap in the numbering: with AE1, AE2 and AE4 present the
// result is 2, and plug 4 gets no column.
int XCSelectionXmlCreatorMEKES::countPlugs() const {
    int count = 0;
    for (int n = 1; n <= kMaxPlugs; ++n) {
        XCDriver::VariableHandle handle = 0;
        if (!driver->getVariableHandle(mekesPlugName(L"AE", n).data(), handle))
            break;
        // The handle only proves that the variable exists, so it is given back at once.
        driver->releaseVariableHandle(handle);
        count = n;
    }
    return count;
}

// Needs at least one plug, because the width is divided by the count; createXml calls it only
// then. Each call appends to the plug lists, so building the same quantity twice in one run would
// put its references twice into the header checks.
XCDriverLayoutHorizontal* XCSelectionXmlCreatorMEKES::buildPlugRow(const wchar_t* code, int captionId) {
    // One slot per plug, null where the plug does not offer the quantity. The empty slot later
    // becomes a gap of the same width, which keeps the following cells under their own plug.
    std::vector<XCDriverControlCheck*> cells(static_cast<size_t>(plugs), nullptr);
    std::vector<XCWString> references;
    for (int p = 1; p <= plugs; ++p) {
        const XCWString reference = offer.referenceOf(mekesPlugName(code, p));
        if (!offer.offers(reference))
            continue;
        cells[static_cast<size_t>(p - 1)] = XCSelectionChecks::cell(reference);
        references.push_back(reference);
        plugReferences[p - 1].push_back(reference);
    }
    if (references.empty())
        return nullptr;
    XCDriverControlCheck* label = XCSelectionChecks::headerTextId(captionId);
    mekesLabelFont(label);
    // The label carries the references of all cells in the row, so this one check stands for the
    // quantity on every plug that offers it.
    XCSelectionChecks::addAll(label, references);
    // The division rounds down and the label takes the remainder: 3 plugs get 26 each and leave 22
    // for the label, 4 plugs get 20 each and leave 20.
    const int share = 80 / plugs;
    XCDriverLayoutHorizontal* row = new XCDriverLayoutHorizontal(metrics);
    row->addGap(kSizeSymbol0);
    row->addControl(label, 100 - plugs * share, true);
    for (XCDriverControlCheck* cell : cells) {
        row->addGap(kSizeSymbol0);
        if (cell != nullptr)
            row->addControl(cell, share, true);
        else
            row->addGap(share);
    }
    row->addGap(kSizeSymbol0);
    return row;
}

XCDriverLayoutHorizontal* XCSelectionXmlCreatorMEKES::buildPlugHeaderRow() {
    // The same split as in the quantity rows, so the columns line up. Without plugs the share is 0
    // and the row is one gap of 100 between the two small ones.
    const int share = plugs > 0 ? 80 / plugs : 0;
    XCDriverLayoutHorizontal* row = new XCDriverLayoutHorizontal(metrics);
    row->addGap(kSizeSymbol0);
    row->addGap(100 - plugs * share);
    for (int p = 1; p <= plugs; ++p) {
        row->addGap(kSizeSymbol0);
        const std::vector<XCWString>& references = plugReferences[p - 1];
        // A plug can be counted through its AE variable and still have nothing offered for this
        // request; its column then stays blank.
        if (references.empty()) {
            row->addGap(share);
            continue;
        }
        XCDriverControlCheck* header = XCSelectionChecks::headerTextId(MekesSelection_kPlugCaption);
        mekesLabelFont(header);
        header->addText(L" ");
        header->addNumberText(p, 0, false, 0, 0);
        // The header check gathers what the rows recorded for this plug, so it covers the whole
        // column.
        XCSelectionChecks::addAll(header, references);
        row->addControl(header, share, true);
    }
    row->addGap(kSizeSymbol0);
    return row;
}

int XCSelectionXmlCreatorMEKES::createXml(XmlDocument& document, const SelectionTypeSet& request) {
    offer.setRequest(request);
    XmlNode* root = XCSelectionDocument::createRoot(document, driver);
    plugs = countPlugs();
    // The lists are members and outlive a call, so references from an earlier request have to go
    // before the rows add new ones.
    for (std::vector<XCWString>& list : plugReferences)
        list.clear();
    XCDriverLayoutVertical vertical(metrics);
    if (plugs > 0) {
        std::vector<XCDriverLayoutHorizontal*> rows;
        for (const QuantityRow& quantity : kQuantityRows) {
            XCDriverLayoutHorizontal* row = buildPlugRow(quantity.code, quantity.captionId);
            if (row != nullptr)
                rows.push_back(row);
        }
        // Built after the rows, whose references it holds, but shown above
        // them.
        XCDriverLayoutHorizontal* header = buildPlugHeaderRow();
        vertical.addGap(kSizeSymbol0);
        vertical.addGap(50);
        // The local vertical layout takes over the header and the rows, so nothing is deleted
        // here. If no quantity is offered, the header row still goes in, made of gaps alone.
        vertical.addOwnedLayout(header, rowHeight);
        for (XCDriverLayoutHorizontal* row : rows) {
            vertical.addGap(kSizeSymbol0);
            vertical.addOwnedLayout(row, rowHeight);
        }
        vertical.addGap(50);
        vertical.addGap(kSizeSymbol0);
    }
    vertical.writeXml(root);
    return 1;
}
