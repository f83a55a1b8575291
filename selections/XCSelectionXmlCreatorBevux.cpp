/*
 * Lays out a small selection page of two framed columns, captions on the left and check boxes on
 * the right. build() passes the request to the offer and then calls createLayout(), which runs
 * addRow() for each variable and spreads the accepted rows over both columns. The lists rows,
 * captions and references grow together, one entry per accepted variable. Rows and captions belong
 * to this object only until a column takes them over, which is why the lists are emptied at that
 * point.
 */
#include "selections/XCSelectionXmlCreatorBevux.h"

#include "drivers/framework/XCDriver.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlEscape.h"
#include "selections/XCSelectionChecks.h"
#include "selections/XCSelectionDocument.h"
#include "selections/XCSelectionSmallDevices.h"
#include "views/framework/XCDriverControlBox.h"
#include "views/framework/XCDriverControlCheck.h"
#include "views/framework/XCDriverControlFont.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCDriverLayoutVertical.h"

#include <string>

namespace {

const wchar_t* const kBevuxSelectionVariables[] = {L"CT1", L"CT1INC", L"CT2"};

// Whether the text reads as the content of a "text" element.
bool bevuxReadsAsText(const XCString& text) {
    // The wrapping element lets plain words, or several sibling elements, parse as one document.
    XmlDocument probe;
    return probe.parse(
        ("<text>" + std::string(text.data(), static_cast<size_t>(text.length())) + "</text>").c_str());
}

// The description's character references are decoded before it is read as
// a text fragment: a configured text is stored escaped once more, and its
// "&amp;" is shown as "&". A fragment that reads as XML only as it stands
// (its one "&amp;" decoded would leave a bare "&") is read as it stands.
void bevuxAddDescription(XCDriverControlCheck* caption, const char* description) {
    // A null description is treated as an empty one.
    const XCString stored(description != nullptr ? description : "");
    XCString decoded;
    unescapeXmlUtf8(decoded, stored);
    // The stored form is used only when it begins as a text element, fails to parse once decoded
    // and parses as it stands; if both forms parse, the decoded one is shown.
    const bool asStored = stored.find("<text") == 0 && !bevuxReadsAsText(decoded) && bevuxReadsAsText(stored);
    caption->addTextFromXml(asStored ? stored.data() : decoded.data());
}

// vertical [G, the box 100, G]
XCDriverLayout* bevuxFramedColumn(XCDriverLayout* inner, const XCDriverLayoutMetrics* metrics) {
    XCDriverLayoutVertical* column = new XCDriverLayoutVertical(metrics);
    column->addGap(kSizeSymbol0);
    column->addControl(XCSelectionSmallDevices::box(inner, true), 100, true);
    column->addGap(kSizeSymbol0);
    return column;
}

} // namespace

// The offer starts with an empty request, which build() replaces before the variables are asked
// for.
XCSelectionXmlCreatorBevux::XCSelectionXmlCreatorBevux(XCDriver* d, const XCDriverLayoutMetrics* m)
    : driver(d), metrics(m), rowSize(XCSelectionDocument::rowHeight(m)), offer(d, SelectionTypeSet()) {}

XCSelectionXmlCreatorBevux::~XCSelectionXmlCreatorBevux() {
    // Rows and captions not yet laid out.
    for (XCDriverLayoutHorizontal* row : rows)
        delete row;
    for (XCDriverControlCheck* caption : captions)
        delete caption;
}

void XCSelectionXmlCreatorBevux::addRow(const wchar_t* variable) {
    const XCWString reference = offer.referenceOf(variable);
    if (!offer.offers(reference))
        return;
    XCDriverLayoutHorizontal* row = new XCDriverLayoutHorizontal(metrics);
    row->addGap(50);
    row->addControl(XCSelectionChecks::cell(reference), rowSize, true);
    row->addGap(50);
    XCDriverControlCheck* caption = XCSelectionSmallDevices::captionCheck(reference);
    // info() takes no reference, so it is read here, after offers() has accepted this variable and
    // before the next one is asked.
    bevuxAddDescription(caption, offer.info().description);
    rows.push_back(row);
    captions.push_back(caption);
    references.push_back(reference);
}

XCDriverLayout* XCSelectionXmlCreatorBevux::createLayout() {
    // Leftovers of an earlier call that never reached a column are freed first, so the layout can
    // be created again.
    for (XCDriverLayoutHorizontal* row : rows)
        delete row;
    for (XCDriverControlCheck* caption : captions)
        delete caption;
    rows.clear();
    captions.clear();
    references.clear();
    for (const wchar_t* variable : kBevuxSelectionVariables)
        addRow(variable);
    if (rows.empty())
        return nullptr;
    // The height is shared by one gap per row and two more around the heading line. One row gives
    // 3 spaces of 33 and a rest of 1, so the gaps are 33, 34 and 33; three rows give 5 spaces of
    // 20 and no rest.
    const int spaces = static_cast<int>(rows.size()) + 2;
    const int share = 100 / spaces;
    const int rest = 100 - spaces * share;

    XCDriverLayoutVertical* captionColumn = new XCDriverLayoutVertical(metrics);
    captionColumn->addGap(share);
    // An empty line as high as the select-all box of the other column keeps each caption level
    // with its check box.
    captionColumn->addGap(rowSize);
    captionColumn->addGap(share + rest);
    for (XCDriverControlCheck* caption : captions) {
        captionColumn->addControl(caption, rowSize, true);
        captionColumn->addGap(share);
    }
    // The column holds the captions now; leaving them in the list would have the destructor delete
    // them again.
    captions.clear();

    XCDriverControlCheck* all = XCSelectionChecks::selectAll();
    XCSelectionChecks::addAll(all, references);
    XCSelectionSmallDevices::setCaptionFont(all, XCDriverControlFont::Left);
    XCDriverLayoutVertical* checks = new XCDriverLayoutVertical(metrics);
    checks->addGap(share);
    checks->addControl(all, rowSize, true);
    checks->addGap(share + rest);
    for (XCDriverLayoutHorizontal* row : rows) {
        checks->addOwnedLayout(row, rowSize);
        checks->addGap(share);
    }
    // As with the captions, the rows now belong to the column.
    rows.clear();
    XCDriverLayoutHorizontal* checkColumn = new XCDriverLayoutHorizontal(metrics);
    checkColumn->addGap(kSizeSymbol0);
    checkColumn->addOwnedLayout(checks, 100);
    checkColumn->addGap(kSizeSymbol0);

    XCDriverLayoutHorizontal* result = new XCDriverLayoutHorizontal(metrics);
    result->addGap(kSizeSymbol0);
    result->addGap(17);
    result->addOwnedLayout(bevuxFramedColumn(captionColumn, metrics), 33);
    result->addGap(kSizeSymbol0);
    result->addOwnedLayout(bevuxFramedColumn(checkColumn, metrics), 33);
    result->addGap(17);
    result->addGap(kSizeSymbol0);
    return result;
}

int XCSelectionXmlCreatorBevux::build(XmlDocument& document, const SelectionTypeSet& request) {
    mask = request;
    // This must come before createLayout(), whose rows depend on what the offer accepts for the
    // request.
    offer.setRequest(request);
    XmlNode* root = XCSelectionDocument::createRoot(document, driver);
    XCSelectionDocument::writePageFrame(root, createLayout(), metrics);
    return 1;
}
