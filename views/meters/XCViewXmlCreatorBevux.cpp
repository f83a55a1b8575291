/*
 * Writes the view of a Bevux device as one column of status, title and up to two counter rows, or
 * the status alone when the device has not been read. Layouts are built on the heap and handed to
 * their parent, and the finished page is written last.
 */
#include "views/meters/XCViewXmlCreatorBevux.h"

#include "drivers/io_modules/XCDriverDeviceBevux.h"
#include "views/framework/XCDriverControlLabel.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCDriverLayoutVertical.h"

XCViewXmlCreatorBevux::XCViewXmlCreatorBevux(XCDriver* d, const XCDriverLayoutMetrics* m)
    : XCXmlCreatorView(d, m) {}

int XCViewXmlCreatorBevux::createXml(XmlDocument& document, const XCWString&) {
    XmlNode* root = writeUntypedDocumentFrame(document);
    if (writeStatusOnlyIfNotRead(root))
        return 1;
    buildBody(root);
    return 1;
}

void XCViewXmlCreatorBevux::buildBody(XmlNode* root) {
    auto* bevux = dynamic_cast<XCDriverDeviceBevux*>(device);
    XCDriverLayout* column = new XCDriverLayoutVertical(metrics);
    column->addGap(kSizeSymbol0);
    column->addControl(newStatusWidget(), kSizeSymbol1, true);
    column->addGap(30);
    column->addOwnedLayout(buildTitleRow(), kSizeSymbol1);
    column->addGap(kSizeSymbol0);
    if (XCDriverLayout* row = buildCounterRow(2))
        column->addOwnedLayout(row, kSizeSymbol1);
    column->addGap(kSizeSymbol0);
    // For a device of another class the cast gives null: this row is left out, while the rest of
    // the page is still written.
    if (bevux != nullptr && bevux->arePulsesVisible())
        if (XCDriverLayout* row = buildCounterRow(1))
            column->addOwnedLayout(row, kSizeSymbol1);
    column->addGap(70);
    XCDriverLayoutHorizontal page(metrics);
    page.addGap(kSizeSymbol0);
    page.addOwnedLayout(column, 100);
    page.addGap(kSizeSymbol0);
    page.writeXml(root);
}

XCDriverLayout* XCViewXmlCreatorBevux::buildTitleRow() {
    XCDriverControlLabel* title = new XCDriverControlLabel();
    title->addText(L"Valor del contador");
    setHeaderFont(*title);
    XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
    // The 50 equals the gap of 25 plus the label's 25 in a counter row, so the title stands above
    // the values.
    row->addGap(50);
    row->addGap(kSizeSymbol0);
    row->addControl(title, 25, true);
    row->addGap(25);
    return row;
}

XCDriverLayout* XCViewXmlCreatorBevux::buildCounterRow(int index) {
    const XCWString id = variableId(mnemonic(140, -1, index));
    XCDriverControl* label = newDescriptionLabel(id, true);
    if (!label)
        return nullptr;
    XCDriverControl* value = newValueWidget(id, 0, nullptr);
    if (!value) {
        // No layout owns the label yet, so it is deleted here; the row is created only once both
        // controls exist.
        delete label;
        return nullptr;
    }
    XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
    row->addGap(25);
    row->addControl(label, 25, true);
    row->addGap(kSizeSymbol0);
    row->addControl(value, 25, true);
    row->addGap(25);
    return row;
}
