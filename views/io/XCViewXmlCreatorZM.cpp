#include "views/io/XCViewXmlCreatorZM.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "drivers/charge_points/XCDriverDeviceBaseCharge.h"
#include "drivers/framework/XCDriver.h"
#include "foundation/sys/logMessage.h"
#include "foundation/xml/XmlNode.h"
#include "views/framework/XCDriverControlBox.h"
#include "views/framework/XCDriverControlCondition.h"
#include "views/framework/XCDriverControlForceValues.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutVertical.h"

namespace {

const wchar_t kZmUnit[] = L"XCViewXmlCreatorZM";

// The work states and the stop reasons, by value, with their texts.
const int kZmWorkStates[][2] = {{0, 24564}, {-2, 32149}, {1, 10151}, {8, 25021}, {-1, 10066}, {2, 25110}};
const int kZmStopReasons[][2] = {{1, 25159},   {2, 25160},   {4, 25161},
                                 {128, 25126}, {256, 25162}, {512, 10018}};

} // namespace

XCViewXmlCreatorZM::XCViewXmlCreatorZM(XCDriver* d, const XCDriverLayoutMetrics* m)
    : XCChargePointViewKit(d, m), plugCount(2) {
    if (const XCDriverDeviceBaseCharge* charge = dynamic_cast<const XCDriverDeviceBaseCharge*>(d))
        plugCount = std::min(2, std::max(1, charge->getPlugsNumber()));
}

XCViewXmlCreatorZM::~XCViewXmlCreatorZM() = default;

int XCViewXmlCreatorZM::createXml(XmlDocument& document, const XCWString&) {
    logMessage(LogDebug, L"CREATING VIEW %ls", kZmUnit);
    XmlNode* root = writeUntypedDocumentFrame(document);
    root->setChildText(L"type", L"TEXT");
    if (writeStatusOnlyIfNotRead(root))
        return 1;
    return buildDevicePage(root);
}

XCChargePointViewKit::ValueRowStyle XCViewXmlCreatorZM::valueStyle(bool plain) const {
    ValueRowStyle style;
    style.labelShare = 50;
    style.valueShare = 50;
    style.storedDecimals = true;
    style.plain = plain;
    style.hexTag = true;
    style.timeWithoutUnit = false;
    return style;
}

XCDriverLayout* XCViewXmlCreatorZM::buildHatRow() {
    std::unique_ptr<XCDriverLayout> state(
        buildValueRow(reference(L"STATE1"), captionOf(24509), valueStyle(true)));
    if (!state)
        return nullptr;
    XCDriverControl* button =
        XCChargePointViewKit::buildForceButton(reference(L"OPENHAT"), captionOf(24524), 1, true, {});
    if (button == nullptr)
        return nullptr;
    XCDriverLayoutHorizontal* row = new XCDriverLayoutHorizontal(metrics);
    row->addGap(kSizeSymbol0);
    row->addOwnedLayout(state.release(), 50);
    row->addGap(kSizeSymbol0);
    row->addGap(10);
    row->addControl(button, 30, true);
    row->addGap(10);
    return row;
}

XCDriverControl* XCViewXmlCreatorZM::buildHatBox() {
    XCDriverLayout* row = buildHatRow();
    if (row == nullptr)
        return nullptr;
    XCDriverLayoutVertical* inner = new XCDriverLayoutVertical(metrics);
    inner->addGap(kSizeSymbol0);
    inner->addOwnedLayout(row, kSizeSymbol0);
    inner->addGap(kSizeSymbol0);
    XCDriverControlBox* box = new XCDriverControlBox();
    box->layout = inner;
    box->hide = false;
    setCaptionFont(*box);
    box->addText(captionOf(24556).data());
    lineCount = 1;
    return box;
}

int XCViewXmlCreatorZM::addPlugStateRow(XCDriverLayout& column, int plug) {
    XCDriverControl* indicator =
        buildImageIndicator(plugReference(L"CC", plug), 1, 1, L"MEKES-cc_on.png", L"MEKES-cc_off.png");
    if (indicator == nullptr)
        return 0;
    // The work state is shown even when its variable does not bind.
    const XCWString work = plugReference(L"WORK_STATE", plug);
    XCDriverControlCondition* state = new XCDriverControlCondition();
    addWorkStateConditions(*state, work);
    XCDriverLayoutHorizontal* row = new XCDriverLayoutHorizontal(metrics);
    row->addControl(newLabel(captionOf(24505)), 40, true);
    row->addControl(indicator, 20, true);
    row->addGap(kSizeSymbol0);
    row->addControl(state, 40, true);
    row->addGap(kSizeSymbol0);
    column.addOwnedLayout(row, pixelsHigh(40));
    column.addGap(kSizeSymbol0);
    return 2;
}

int XCViewXmlCreatorZM::addValuePair(XCDriverLayout& column, const wchar_t* code1, int caption1,
                                     const wchar_t* code2, int caption2, int plug) {
    return addValueRows(column,
                        {{plugReference(code1, plug), caption1}, {plugReference(code2, plug), caption2}},
                        valueStyle(false));
}

int XCViewXmlCreatorZM::addButtonsRow(XCDriverLayout& column, int captionId, XCDriverControl* first,
                                      XCDriverControl* second) {
    std::unique_ptr<XCDriverControl> a(first), b(second);
    if (!a || !b)
        return 0;
    XCDriverLayoutHorizontal* row = new XCDriverLayoutHorizontal(metrics);
    row->addControl(newLabel(captionOf(captionId)), 40, true);
    row->addGap(20);
    return addButtonPairRow(column, row, a.release(), b.release());
}

int XCViewXmlCreatorZM::addRemoteActionRow(XCDriverLayout& column, int plug) {
    // Start while the plug is free (0); stop while it charges (8), is
    // authorised (1) or connected (2).
    const XCWString action = plugReference(L"REMOTEACTION", plug);
    const XCWString work = plugReference(L"WORK_STATE", plug);
    const wchar_t* w = work.data();
    return addButtonsRow(
        column, 35198, buildForceButton(action, captionOf(24541), 1, true, {{w, 0, 0}}),
        buildForceButton(action, captionOf(24542), 0, true, {{w, 8, 8}, {w, 1, 1}, {w, 2, 2}}));
}

int XCViewXmlCreatorZM::addOutOfServiceRow(XCDriverLayout& column, int plug) {
    const XCWString out = plugReference(L"OUT_OF_SERVICE", plug);
    return addButtonsRow(
        column, 15081, buildForceButton(out, captionOf(kDisconnectCommandTextId), 1, true, {{nullptr, 0, 0}}),
        buildForceButton(out, captionOf(24544), 0, true, {{nullptr, 1, 1}}));
}

int XCViewXmlCreatorZM::addRelayRow(XCDriverLayout& column, const wchar_t* code, int captionId, int plug) {
    XCDriverLayout* row = buildRelayRow(plugReference(code, plug), captionId);
    if (row == nullptr)
        return 0;
    column.addOwnedLayout(row, kSizeSymbol0);
    column.addGap(kSizeSymbol0);
    return 1;
}

void XCViewXmlCreatorZM::addWorkStateConditions(XCDriverControlCondition& condition,
                                                const XCWString& reference) {
    for (const auto& entry : kZmWorkStates)
        addStateText(condition, reference, entry[0], entry[1], false);
    addDefaultStateText(condition, captionOf(20018), false);
}

void XCViewXmlCreatorZM::addStopStateConditions(XCDriverControlCondition& condition,
                                                const XCWString& reference) {
    for (const auto& entry : kZmStopReasons)
        addStateText(condition, reference, entry[0], entry[1], true);
    addDefaultStateText(condition, XCWString(L"-"), true);
}

int XCViewXmlCreatorZM::addStopStateRow(XCDriverLayout& column, int plug) {
    logMessage(LogDebug, L"CREATING VAR LAYOUT %ls", kZmUnit);
    const XCWString stopped = plugReference(L"STOPPED", plug);
    if (!exists(stopped)) {
        logMessage(LogDebug, L"INFO: DRIVER VAR NOT LOCKED");
        return 0;
    }
    XCDriverControlCondition* reason = new XCDriverControlCondition();
    addStopStateConditions(*reason, stopped);
    XCDriverLayoutHorizontal* row = new XCDriverLayoutHorizontal(metrics);
    row->addControl(newLabel(captionOf(25131)), 50, true);
    row->addGap(kSizeSymbol0);
    row->addControl(reason, 50, true);
    column.addOwnedLayout(row, kSizeSymbol1);
    return 1;
}

XCDriverControl* XCViewXmlCreatorZM::buildPlugBox(int plug) {
    XCDriverLayoutVertical* left = new XCDriverLayoutVertical(metrics);
    left->addGap(kSizeSymbol0);
    int leftLines = addPlugStateRow(*left, plug);
    leftLines += addValuePair(*left, L"TAG", 24516, L"NONE", 0, plug);
    leftLines += addRemoteActionRow(*left, plug);
    leftLines += addOutOfServiceRow(*left, plug);
    XCDriverLayoutVertical* right = new XCDriverLayoutVertical(metrics);
    right->addGap(kSizeSymbol0);
    int rightLines = addRelayRow(*right, L"DO", 24507, plug);
    rightLines += addRelayRow(*right, L"DI", 35187, plug);
    rightLines += addValuePair(*right, L"AE", 24500, L"AEP", 24525, plug);
    rightLines += addValuePair(*right, L"API", 24501, L"BEGINDATE", 24536, plug);
    rightLines += addValuePair(*right, L"ENDDATE", 24537, L"TIME", 24539, plug);
    rightLines += addStopStateRow(*right, plug);
    lineCount = std::max(leftLines, rightLines) + 1;
    XCDriverControl* box = buildTwoColumnBox(left, right);
    box->addNumberText(plug, 0, false, 0, 0);
    return box;
}

int XCViewXmlCreatorZM::buildDevicePage(XmlNode* root) {
    lineCount = 0;
    XCDriverControl* hat = buildHatBox();
    const int hatLines = lineCount;
    const int g = gapHigh(kSizeSymbol0);
    const int l = itemHigh(kSizeSymbol1);
    const int s = itemHigh(kSizeSymbol0);
    XCDriverLayoutVertical* column = new XCDriverLayoutVertical(metrics);
    column->addGap(kSizeSymbol0);
    column->addOwnedLayout(newStatusRow(), kSizeSymbol1);
    column->addGap(kSizeSymbol0);
    if (hat != nullptr)
        column->addControl(hat, l + hatLines * (s + 2 * g), true);
    column->addGap(kSizeSymbol0);
    for (int plug = 1; plug <= plugCount; ++plug) {
        XCDriverControl* box = buildPlugBox(plug);
        column->addControl(box, lineCount * (g + s), true);
        column->addGap(kSizeSymbol0);
    }
    writeColumnPage(root, column);
    return 1;
}

int registerZMsCallbacks() {
    // The ZMs variant of the charge point has no view or selection of its
    // own: nothing is entered, as intended, so nothing is logged either.
    return 0;
}
