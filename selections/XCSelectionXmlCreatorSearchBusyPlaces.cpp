/*
 * Builds the whole dialog in memory as a tree of layouts and controls, then writes that tree under
 * the document's root in one call at the end. A helper makes the two picker columns, which stand
 * side by side in a horizontal layout. That layout becomes the content of the box, and a line and
 * a page then surround the box with gaps. No driver takes part: the layout metrics are the one
 * input besides the document, and the free function at the end wraps creating the creator and
 * building into one step.
 */
#include "selections/XCSelectionXmlCreatorSearchBusyPlaces.h"

#include "foundation/xml/XmlDocument.h"
#include "selections/XCSelectionDocument.h"
#include "views/framework/XCDriverControlBox.h"
#include "views/framework/XCDriverControlDateTime.h"
#include "views/framework/XCDriverControlFont.h"
#include "views/framework/XCDriverControlLabel.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCDriverLayoutVertical.h"

namespace {

enum : int { kSearchBeginTextId = 32531, kSearchEndTextId = 32532, kSearchBoxTextId = 36186 };

// A caption above the picker bound to the variable name, centred down the
// column: vertical [50, caption, G, picker, 50].
XCDriverLayoutVertical* searchPickerColumn(const XCDriverLayoutMetrics* metrics, int captionId,
                                           const wchar_t* variable) {
    XCDriverControlDateTime* picker = new XCDriverControlDateTime();
    picker->variable = variable;
    XCSelectionDocument::setSetupFont(picker);
    XCDriverControlLabel* caption = new XCDriverControlLabel();
    XCSelectionDocument::addTextId(caption, captionId);
    XCSelectionDocument::setFont(caption, 6.0, XCDriverControlFont::Normal, XCDriverControlFont::Left,
                                 XCDriverControlFont::Center);
    XCDriverLayoutVertical* column = new XCDriverLayoutVertical(metrics);
    column->addGap(50);
    column->addControl(caption, kSizeSymbol1, true);
    column->addGap(kSizeSymbol0);
    column->addControl(picker, kSizeSymbol3, true);
    column->addGap(50);
    return column;
}

} // namespace

XCSelectionXmlCreatorSearchBusyPlaces::XCSelectionXmlCreatorSearchBusyPlaces(const XCDriverLayoutMetrics* m)
    : metrics(m) {}

XCSelectionXmlCreatorSearchBusyPlaces::~XCSelectionXmlCreatorSearchBusyPlaces() = default;

int XCSelectionXmlCreatorSearchBusyPlaces::build(XmlDocument& document) {
    XmlNode* root = document.createRoot(L"varsSelection");
    XCDriverLayoutHorizontal* pickers = new XCDriverLayoutHorizontal(metrics);
    pickers->addGap(kSizeSymbol0);
    // Equal shares of 50 give the two columns the same weight. The captions and the variable names
    // are all that tells the two pickers apart, so a caption must stay with its variable.
    pickers->addOwnedLayout(searchPickerColumn(metrics, kSearchBeginTextId, L"begin"), 50);
    pickers->addGap(kSizeSymbol0);
    pickers->addOwnedLayout(searchPickerColumn(metrics, kSearchEndTextId, L"end"), 50);
    pickers->addGap(kSizeSymbol0);
    XCDriverControlBox* box = new XCDriverControlBox();
    box->layout = pickers;
    XCSelectionDocument::setFont(box, 8.0, XCDriverControlFont::Normal, XCDriverControlFont::Left,
                                 XCDriverControlFont::Center);
    XCSelectionDocument::addTextId(box, kSearchBoxTextId);
    // The line and the page live on the stack. The line goes in by address through addLayout,
    // unlike the heap columns given to addOwnedLayout, so it must stay alive until writeXml has
    // run. Declared first, it is also destroyed after the page.
    XCDriverLayoutHorizontal line(metrics);
    line.addGap(kSizeSymbol0);
    line.addControl(box, 100, true);
    line.addGap(kSizeSymbol0);
    XCDriverLayoutVertical page(metrics);
    page.addGap(kSizeSymbol0);
    page.addLayout(&line, 100);
    page.addGap(kSizeSymbol0);
    page.writeXml(root);
    return 1;
}

int createSearchBusyPlacesSelection(XmlDocument& document, const XCDriverLayoutMetrics* metrics) {
    XCSelectionXmlCreatorSearchBusyPlaces creator(metrics);
    return creator.build(document);
}
