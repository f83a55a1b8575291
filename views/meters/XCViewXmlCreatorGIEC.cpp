/*
 * Builds one page with a status row over two download boxes, the curve's above the bill's.
 * buildBody asks for both; each goes through buildDownloadBox, which reads the enabled state once
 * and gives that one flag to the date rows, the button and the box itself. A disabled download
 * therefore stays visible, with its parts disabled. The finished layout tree is written under the
 * root node at the end.
 */
#include "views/meters/XCViewXmlCreatorGIEC.h"

#include "drivers/framework/XCDriver.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "selections/SelectionTypeSet.h"
#include "views/framework/XCDriverControlForceValues.h"
#include "views/framework/XCDriverControlLabel.h"
#include "views/framework/XCDriverControlValue.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCDriverLayoutVertical.h"
#include "views/framework/XCViewSetupSource.h"

// Of the two numbers the confirmation text comes first and the box caption second: 38119 goes to
// the button's request message, 34337 heads the box.
const XCViewXmlCreatorGIEC::DownloadBox XCViewXmlCreatorGIEC::kCurve = {
    L"curve", L"LASTCURVEDT", L"NEXTCURVEDT", L"FORCEDOWNCURVE", 38119, 34337};
const XCViewXmlCreatorGIEC::DownloadBox XCViewXmlCreatorGIEC::kBill = {
    L"bill", L"LASTBILLDT", L"NEXTBILLDT", L"FORCEDOWNBILL", 38120, 34324};

XCViewXmlCreatorGIEC::XCViewXmlCreatorGIEC(XCDriver* d, const XCDriverLayoutMetrics* m)
    : XCViewXmlCreatorMeter(d, m, LookupEnabled) {}

bool XCViewXmlCreatorGIEC::isDownloadEnabled(const wchar_t* element) const {
    // The application document may be replaced by a reload while the view
    // is built: the source copies the device's "downloadCfg" under the
    // document's lock, and only the copy is read here.
    const XCViewSetupSource* source = viewSetupSource();
    // The nodes read below belong to this local copy, so no pointer to them may be kept after the
    // method returns.
    XmlDocument downloads;
    if (source == nullptr || !source->copyDeviceChild(device->getId(), L"downloadCfg", downloads))
        return false;
    const XmlNode* root = downloads.getRoot();
    const XmlNode* which = root ? root->findNode(element) : nullptr;
    if (which == nullptr)
        return false;
    XCWString enabled;
    which->getChildText(enabled, L"enabled", L"");
    return enabled.equals(L"T");
}

XCDriverLayout* XCViewXmlCreatorGIEC::buildDateRow(const wchar_t* variable, int captionId, bool enabled) {
    const XCWString reference = variableId(XCWString(variable));
    // The test comes before the first allocation, so a variable that does not bind returns null
    // with nothing to release.
    if (!variableExists(XCWString(variable)))
        return nullptr;
    XCDriverControlValue* value = new XCDriverControlValue();
    value->displayType = 64;
    value->setVariable(reference.data(), SelectionTypeSet(), 0, 0, false);
    setValueFont(*value);
    value->enabled = enabled;
    XCDriverControlLabel* label = new XCDriverControlLabel();
    label->addText(textId(captionId).data());
    setCaptionFont(*label);
    label->enabled = enabled;
    XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
    row->addGap(kSizeSymbol0);
    row->addControl(label, 50, true);
    row->addGap(kSizeSymbol0);
    row->addControl(value, 50, true);
    row->addGap(kSizeSymbol0);
    return row;
}

XCDriverControl* XCViewXmlCreatorGIEC::buildDownloadBox(const DownloadBox& box) {
    const bool enabled = isDownloadEnabled(box.configElement);
    std::vector<XCDriverLayout*> rows;
    // A date that does not bind drops its row; the button row is added in every case, so the box
    // has one to three rows.
    if (XCDriverLayout* last = buildDateRow(box.lastVariable, 38116, enabled))
        rows.push_back(last);
    if (XCDriverLayout* next = buildDateRow(box.nextVariable, 38117, enabled))
        rows.push_back(next);
    XCDriverControlForceValues* button = new XCDriverControlForceValues();
    button->addText(textId(38118).data());
    setCaptionFont(*button);
    button->addVariable(variableId(XCWString(box.forceVariable)).data(), 1.0, true);
    button->addRequestMsgText(textId(box.confirmationId).data());
    button->enabled = enabled;
    XCDriverLayout* buttonRow = new XCDriverLayoutHorizontal(metrics);
    // Shares of 40, 20 and 40 add up to 100 and centre the button.
    buttonRow->addGap(40);
    buttonRow->addControl(button, 20, true);
    buttonRow->addGap(40);
    rows.push_back(buttonRow);
    return buildLayoutsBox(textId(box.captionId).data(), rows, false, -1, enabled);
}

XCDriverControl* XCViewXmlCreatorGIEC::buildCurveBox() {
    return buildDownloadBox(kCurve);
}

XCDriverControl* XCViewXmlCreatorGIEC::buildBillBox() {
    return buildDownloadBox(kBill);
}

void XCViewXmlCreatorGIEC::buildBody(XmlNode* root, bool) {
    XCDriverControl* curve = buildCurveBox();
    XCDriverControl* bill = buildBillBox();
    XCDriverLayout* column = new XCDriverLayoutVertical(metrics);
    column->addGap(kSizeSymbol0);
    column->addOwnedLayout(buildStatusRow(), kSizeSymbol1);
    // The percentages are 25 of gap, 25 for each box and 25 of gap, 100 together; the status row
    // and the kSizeSymbol0 gaps have symbolic sizes outside that sum.
    column->addGap(25);
    column->addControl(curve, 25, true);
    column->addGap(kSizeSymbol0);
    column->addControl(bill, 25, true);
    column->addGap(25);
    column->addGap(kSizeSymbol0);
    // The page can live on the stack because it is needed only until writeXml; the column is
    // handed over with addOwnedLayout and must not be deleted here.
    XCDriverLayoutHorizontal page(metrics);
    page.addGap(kSizeSymbol0);
    page.addOwnedLayout(column, 100);
    page.addGap(kSizeSymbol0);
    page.writeXml(root);
}
