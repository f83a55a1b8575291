#include "views/io/XCViewXmlCreatorPOSEL.h"

#include <algorithm>
#include <cwchar>
#include <memory>

#include "drivers/framework/XCDriver.h"
#include "foundation/sys/logMessage.h"
#include "foundation/xml/XmlNode.h"
#include "views/framework/XCDriverControlBox.h"
#include "views/framework/XCDriverControlCondition.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutVertical.h"

namespace {

const double kPoselOnEnd = 2147483647.0;

struct PoselCommand {
    const wchar_t* code;
    int captionId;
    int onCaption;
    int offCaption;
    bool onDirect;
    bool advancedOnly;
};

const PoselCommand kPoselCommands[] = {
    {L"STBLOCK", 35828, 25130, 25108, true, false},
    {L"EOUTPILOT", 35198, 24541, 24542, true, false},
    {L"PREDUCTION", 36211, 588, 25109, false, false},
    {L"OUT_OF_SERVICE", 15081, 15082, 15081, true, false},
    {L"VOLTAGE_ALARM_DELAY", 34665, 588, 25109, false, true},
};

// The codes whose row shows the value and whose buttons reach upwards.
bool poselIsValueCode(const wchar_t* code) {
    return std::wcscmp(code, L"PREDUCTION") == 0 || std::wcscmp(code, L"VOLTAGE_ALARM_DELAY") == 0;
}

} // namespace

XCViewXmlCreatorPOSEL::XCViewXmlCreatorPOSEL(XCDriver* d, const XCDriverLayoutMetrics* m)
    : XCChargePointViewKit(d, m) {}

XCViewXmlCreatorPOSEL::~XCViewXmlCreatorPOSEL() = default;

int XCViewXmlCreatorPOSEL::createXml(XmlDocument& document, const XCWString& type) {
    XmlNode* root = writeUntypedDocumentFrame(document);
    advanced = type.equals(L"ADVANCED");
    root->setChildText(L"type", advanced ? L"ADVANCED" : L"TEXT");
    if (device->getStatus() == 4) {
        XCDriverLayoutVertical* column = new XCDriverLayoutVertical(metrics);
        column->addGap(kSizeSymbol0);
        column->addOwnedLayout(newStatusRow(), kSizeSymbol1);
        column->addGap(kSizeSymbol0);
        writeColumnPage(root, column);
        return 1;
    }
    return buildDevicePage(root);
}

int XCViewXmlCreatorPOSEL::addConnectionRow(XCDriverLayout& column) {
    XCDriverControl* indicator =
        buildImageIndicator(reference(L"CC"), 1, 1, L"MEKES-cc_on.png", L"MEKES-cc_off.png");
    if (indicator == nullptr)
        return 0;
    XCDriverLayoutHorizontal* row = new XCDriverLayoutHorizontal(metrics);
    row->addControl(newLabel(captionOf(24505)), 40, true);
    row->addControl(indicator, 20, true);
    row->addGap(kSizeSymbol0);
    row->addGap(40);
    row->addGap(kSizeSymbol0);
    column.addOwnedLayout(row, pixelsHigh(40));
    column.addGap(kSizeSymbol0);
    return 2;
}

int XCViewXmlCreatorPOSEL::addRelayRow(XCDriverLayout& column, const wchar_t* code, int captionId) {
    XCDriverLayout* row = buildRelayRow(reference(code), captionId);
    if (row == nullptr)
        return 0;
    column.addOwnedLayout(row, kSizeSymbol0);
    column.addGap(kSizeSymbol0);
    return 1;
}

int XCViewXmlCreatorPOSEL::addValuePair(XCDriverLayout& column, const wchar_t* code1, int caption1,
                                        const wchar_t* code2, int caption2) {
    return addValueRows(column, {{reference(code1), caption1}, {reference(code2), caption2}},
                        ValueRowStyle());
}

int XCViewXmlCreatorPOSEL::addBitStateRow(XCDriverLayout& column, const wchar_t* code, int captionId) {
    const XCWString id = reference(code);
    if (!exists(id))
        return 0;
    XCDriverControlCondition* state = new XCDriverControlCondition();
    const int texts[][2] = {{1, 25155}, {2, 25156}, {4, 25157}, {8, 25158}};
    for (const auto& text : texts)
        addStateText(*state, id, text[0], text[1], true, false);
    addDefaultStateText(*state, XCWString(L"-"), true);
    XCDriverLayoutHorizontal* row = new XCDriverLayoutHorizontal(metrics);
    row->addControl(newLabel(captionOf(captionId)), 50, true);
    row->addGap(kSizeSymbol0);
    row->addControl(state, 50, true);
    column.addOwnedLayout(row, kSizeSymbol0);
    column.addGap(kSizeSymbol0);
    return 1;
}

int XCViewXmlCreatorPOSEL::addPilotStateRow(XCDriverLayout& column, const wchar_t* code, int captionId) {
    const XCWString id = reference(code);
    if (!exists(id))
        return 0;
    XCDriverControlCondition* pilot = new XCDriverControlCondition();
    // The control-pilot states A to F by their character codes.
    addStateLiteral(*pilot, id, 0, L"0");
    const wchar_t* const letters[] = {L"A", L"B", L"C", L"D", L"E", L"F"};
    for (int k = 0; k < 6; ++k)
        addStateLiteral(*pilot, id, 65 + k, letters[k]);
    addDefaultStateText(*pilot, captionOf(33989), true);
    XCDriverLayoutHorizontal* row = new XCDriverLayoutHorizontal(metrics);
    row->addControl(newLabel(captionOf(captionId)), 50, true);
    row->addGap(kSizeSymbol0);
    row->addControl(pilot, 50, true);
    column.addOwnedLayout(row, kSizeSymbol0);
    column.addGap(kSizeSymbol0);
    return 1;
}

XCDriverControl* XCViewXmlCreatorPOSEL::buildForceButton(const XCWString& id, int captionId, double value,
                                                         double begin, double end, bool direct) {
    return XCChargePointViewKit::buildForceButton(id, captionOf(captionId), value, direct,
                                                  {{nullptr, begin, end}});
}

XCDriverControl* XCViewXmlCreatorPOSEL::buildToggleButton(const XCWString& id, int captionId, double value,
                                                          bool direct) {
    const double enabling = value == 1 ? 0 : 1;
    const bool upwards = id == reference(L"PREDUCTION") || id == reference(L"VOLTAGE_ALARM_DELAY");
    return buildForceButton(id, captionId, value, enabling, upwards ? kPoselOnEnd : enabling, direct);
}

int XCViewXmlCreatorPOSEL::addCommandRow(XCDriverLayout& column, const wchar_t* code, int captionId,
                                         int onCaption, int offCaption, bool onDirect) {
    const XCWString id = reference(code);
    if (!exists(id)) {
        logMessage(LogDebug, L"INFO: DRIVER VAR NOT LOCKED");
        return 0;
    }
    const bool valueCode = poselIsValueCode(code);
    std::unique_ptr<XCDriverControl> lock;
    if (std::wcscmp(code, L"STBLOCK") == 0)
        lock.reset(buildImageIndicator(id, 1, 1, L"JUBEXENGINE-lock.png", L"JUBEXENGINE-lock_open.png"));
    std::unique_ptr<XCDriverLayout> valueRow;
    std::unique_ptr<XCDriverControl> label;
    if (valueCode)
        valueRow.reset(buildValueRow(id, captionOf(captionId), ValueRowStyle()));
    else
        label.reset(newLabel(captionOf(captionId)));
    std::unique_ptr<XCDriverControl> on(buildToggleButton(id, onCaption, 1, onDirect));
    std::unique_ptr<XCDriverControl> off(valueCode || std::wcscmp(code, L"OUT_OF_SERVICE") == 0
                                             ? buildForceButton(id, offCaption, 0, 1, kPoselOnEnd, true)
                                             : buildToggleButton(id, offCaption, 0, true));
    if (!on && !off) {
        logMessage(LogWarning, L"ERROR: EMPTY DRIVER VALUE %ls:%d", L"XCViewXmlCreatorPOSEL", __LINE__);
        return 0;
    }
    if (!on || !off || (valueCode && !valueRow))
        return 0;
    XCDriverLayoutHorizontal* row = new XCDriverLayoutHorizontal(metrics);
    if (valueCode) {
        row->addOwnedLayout(valueRow.release(), 50);
        row->addGap(10);
    } else {
        row->addControl(label.release(), 40, true);
        if (lock)
            row->addControl(lock.release(), 20, true);
        else
            row->addGap(20);
    }
    return addButtonPairRow(column, row, on.release(), off.release());
}

XCDriverControl* XCViewXmlCreatorPOSEL::buildAdvancedBox() {
    return buildBox(true);
}

XCDriverControl* XCViewXmlCreatorPOSEL::buildBasicBox() {
    return buildBox(false);
}

XCDriverControl* XCViewXmlCreatorPOSEL::buildBox(bool withAdvanced) {
    XCDriverLayoutVertical* left = new XCDriverLayoutVertical(metrics);
    left->addGap(kSizeSymbol0);
    int leftLines = addConnectionRow(*left);
    for (const PoselCommand& command : kPoselCommands)
        if (withAdvanced || !command.advancedOnly)
            leftLines += addCommandRow(*left, command.code, command.captionId, command.onCaption,
                                       command.offCaption, command.onDirect);
    XCDriverLayoutVertical* right = new XCDriverLayoutVertical(metrics);
    right->addGap(kSizeSymbol0);
    int rightLines = addRelayRow(*right, L"RELEOUT", 24507);
    rightLines += addRelayRow(*right, L"INDIGITAL", 35187);
    rightLines += addValuePair(*right, L"BEGINDATE", 24536, L"ENDDATE", 24537);
    rightLines += addValuePair(*right, L"TIME", 24539, L"NONE", 24537);
    rightLines += addBitStateRow(*right, L"ERROR", 25131);
    if (withAdvanced) {
        rightLines += addValuePair(*right, L"ANRCCC", 36204, L"RCCC", 36205);
        rightLines += addValuePair(*right, L"APILOT", 36207, L"INTENSITY", 36212);
        rightLines += addPilotStateRow(*right, L"STCHPLUG", 36206);
    }
    lineCount = std::max(leftLines, rightLines) + 1;
    XCDriverControl* box = buildTwoColumnBox(left, right);
    box->addText(captionOf(36273).data());
    return box;
}

int XCViewXmlCreatorPOSEL::buildDevicePage(XmlNode* root) {
    XCDriverControl* box = advanced ? buildAdvancedBox() : buildBasicBox();
    const int lineHeight = gapHigh(kSizeSymbol0) + itemHigh(kSizeSymbol0);
    XCDriverLayoutVertical* column = new XCDriverLayoutVertical(metrics);
    column->addGap(kSizeSymbol0);
    column->addOwnedLayout(newStatusRow(), kSizeSymbol1);
    column->addGap(kSizeSymbol0);
    column->addGap(kSizeSymbol0);
    column->addControl(box, lineCount * lineHeight, true);
    column->addGap(kSizeSymbol0);
    writeColumnPage(root, column);
    return 1;
}
