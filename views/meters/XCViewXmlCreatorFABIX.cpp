#include "views/meters/XCViewXmlCreatorFABIX.h"

#include <cwchar>

#include "drivers/framework/XCDriver.h"
#include "views/framework/XCDriverControlLabel.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"

XCViewXmlCreatorFABIX::XCViewXmlCreatorFABIX(XCDriver* d, const XCDriverLayoutMetrics* m)
    : XCViewXmlCreatorMeter(d, m, LookupEnabled) {}

void XCViewXmlCreatorFABIX::writeImages(XmlNode* root) {
    lampWidth = 0;
    lampWidth = writeIndicatorImages(root, {&statusGreyImageId, &statusGreenImageId, &statusRedImageId,
                                            &relayOpenImageId, &relayCloseImageId});
}

XCWString XCViewXmlCreatorFABIX::numberedVariable(const wchar_t* format, int n) const {
    wchar_t name[64];
    std::swprintf(name, sizeof(name) / sizeof(name[0]), format, n);
    return variableId(XCWString(name));
}

bool XCViewXmlCreatorFABIX::hasAlarm(int n) const {
    VariableDisplay display;
    return readVariableDisplay(numberedVariable(L"ALARMSTATE%d", n), display);
}

XCDriverControl* XCViewXmlCreatorFABIX::newAlarmRelayLamp(int n) {
    return newImageCondition(numberedVariable(L"ALARMSTATE%d", n), relayOpenImageId, 0, relayCloseImageId, 0);
}

XCDriverControl* XCViewXmlCreatorFABIX::newNumberedCaption(int textId, int n) const {
    XCDriverControlLabel* label = new XCDriverControlLabel();
    label->addText(formatLanguageText(textId, n, 255).data());
    setCaptionFont(*label);
    return label;
}

XCDriverLayout* XCViewXmlCreatorFABIX::buildAlarmTypeButtons(int n) {
    const XCWString type = numberedVariable(L"ALARMTYPE%d", n);
    XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
    row->addGap(kSizeSymbol0);
    row->addControl(newImageForceButton(type, 5.0, relayOpenImageId, 39058), 50, true);
    row->addGap(kSizeSymbol1);
    row->addControl(newImageForceButton(type, 4.0, relayCloseImageId, 39054), 50, true);
    return row;
}

XCDriverLayout* XCViewXmlCreatorFABIX::buildValueRow(XCDriverControl* label, XCDriverControl* value) {
    return buildPairRow(label, 50, value, 50);
}
