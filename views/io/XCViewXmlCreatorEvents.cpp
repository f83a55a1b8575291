#include "views/io/XCViewXmlCreatorEvents.h"

#include "events/XCDriverVirtualEventsVariables.h"
#include "events/XCEventDriver.h"
#include "foundation/text/LanguageTable.h"
#include "foundation/xml/XmlEscape.h"
#include "foundation/xml/XmlNode.h"
#include "model/tables/VariableInfo.h"
#include "views/framework/XCDriverControlLabel.h"
#include "views/framework/XCDriverControlValue.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCDriverLayoutVertical.h"

namespace {

// The column of a box: vertical[gap S0, box 100, gap S0] inside
// horizontal[gap S0, gap S0, column 100, gap S0, gap S0].
XCDriverLayout* paddedBoxRow(XCDriverControl* box, const XCDriverLayoutMetrics* metrics) {
    XCDriverLayout* column = new XCDriverLayoutVertical(metrics);
    column->addGap(kSizeSymbol0);
    if (box)
        column->addControl(box, 100, true);
    else
        column->addGap(100);
    column->addGap(kSizeSymbol0);
    XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
    row->addGap(kSizeSymbol0);
    row->addGap(kSizeSymbol0);
    row->addOwnedLayout(column, 100);
    row->addGap(kSizeSymbol0);
    row->addGap(kSizeSymbol0);
    return row;
}

} // namespace

XCViewXmlCreatorEvents::XCViewXmlCreatorEvents(XCDriver* deviceIn, const XCDriverLayoutMetrics* metricsIn)
    : XCViewXmlCreatorVirtualDevice(deviceIn, metricsIn) {}

XCViewXmlCreatorEvents::~XCViewXmlCreatorEvents() = default;

int XCViewXmlCreatorEvents::createXml(XmlDocument& document, const XCWString&) {
    XmlNode* root = writeVirtualFrame(document, L"TEXT");
    if (writeStatusOnlyIfNotRead(root))
        return 1;
    writeStateImages(root);
    return buildPage(root);
}

int XCViewXmlCreatorEvents::writeStateImages(XmlNode* root) {
    XCViewXmlCreatorVirtualDevice::writeStateImages(root, L"EVENTSVARIABLES");
    return 1;
}

int XCViewXmlCreatorEvents::buildPage(XmlNode* root) {
    std::vector<XCDriverLayout*> rows;
    XCDriverControl* info = buildInfoBox(rows);
    XCDriverControl* state = buildStateBox(rows);
    XCDriverLayoutVertical page(metrics);
    page.addGap(kSizeSymbol0);
    page.addOwnedLayout(newStatusRow(), kSizeSymbol1);
    page.addOwnedLayout(paddedBoxRow(info, metrics), 70);
    page.addGap(kSizeSymbol0);
    page.addOwnedLayout(paddedBoxRow(state, metrics), 30);
    page.addGap(kSizeSymbol0);
    page.writeXml(root);
    return 1;
}

XCDriverControl* XCViewXmlCreatorEvents::buildStateBox(std::vector<XCDriverLayout*>& rows) {
    rows.clear();
    VariableInfo st, tact;
    const bool hasState = readScadaVariable(L"ST", st);
    const bool hasTime = readScadaVariable(L"TACT", tact);

    // A variable not offered for SCADA keeps its place empty.
    XCDriverLayout* captions = new XCDriverLayoutHorizontal(metrics);
    captions->addGap(kSizeSymbol0);
    captions->addGap(25);
    if (hasState)
        captions->addControl(newHtmlCaption(st, nullptr), 25, true);
    else
        captions->addGap(25);
    if (hasTime) {
        XCDriverControlLabel* label = new XCDriverControlLabel();
        label->addText(L"<html><p align=\"center\"> ");
        label->addText(textId(37009).data());
        label->addText(L" <br>(hh:mm:ss)</p></html>");
        setCentredFont(*label);
        captions->addControl(label, 25, true);
    } else {
        captions->addGap(25);
    }
    captions->addGap(25);

    XCDriverLayout* values = new XCDriverLayoutHorizontal(metrics);
    values->addGap(kSizeSymbol0);
    values->addGap(25);
    if (hasState)
        values->addControl(newStateCondition(reference(L"ST"), 32180, 32179), 25, true);
    else
        values->addGap(25);
    if (hasTime)
        values->addControl(newCentredValue(reference(tact.name), tact, L"HH:MM:SS"), 25, true);
    else
        values->addGap(25);
    values->addGap(25);

    rows.push_back(captions);
    rows.push_back(values);
    return buildLayoutsBox(textId(38211).data(), rows, true, 20, true);
}

XCDriverControl* XCViewXmlCreatorEvents::buildInfoBox(std::vector<XCDriverLayout*>& rows) {
    rows.clear();
    XCEventDriver* event = nullptr;
    if (XCDriverVirtualEventsVariables* events = dynamic_cast<XCDriverVirtualEventsVariables*>(device))
        event = events->getEvent();
    XCWString notified, condition, stop;
    if (event) {
        notified = getLanguageString(event->notify() && event->hasInstances() ? 711 : 712);
        condition = event->conditionText();
        stop = event->conditionStopText();
    } else {
        notified = getLanguageString(712);
    }
    // "<html><b>" caption "</b> : " value "</html>", the value escaped, "-"
    // when empty.
    auto newInfoLabel = [](const XCWString& caption, const XCWString& value) {
        XCDriverControlLabel* label = new XCDriverControlLabel();
        label->addText(L"<html><b>");
        label->addText(caption.data());
        label->addText(L"</b> : ");
        XCWString escaped;
        escapeXml(escaped, value.isEmpty() ? XCWString(L"-") : value);
        label->addText(escaped.data());
        label->addText(L"</html>");
        setCentredFont(*label);
        return label;
    };
    XCDriverLayout* labels = new XCDriverLayoutVertical(metrics);
    labels->addControl(newInfoLabel(textId(284), device->getDescription()), 25, true);
    labels->addGap(kSizeSymbol0);
    labels->addControl(newInfoLabel(textId(32868), notified), 25, true);
    labels->addGap(kSizeSymbol0);
    labels->addControl(newInfoLabel(getLanguageString(32008), condition), 25, true);
    labels->addGap(kSizeSymbol0);
    labels->addControl(newInfoLabel(textId(33120), stop), 25, true);
    XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
    row->addOwnedLayout(labels, 100);
    rows.push_back(row);
    return buildLayoutsBox(textId(32324).data(), rows, true, 100, true);
}
