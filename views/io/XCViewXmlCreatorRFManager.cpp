#include "views/io/XCViewXmlCreatorRFManager.h"

#include "drivers/framework/XCDriver.h"
#include "drivers/framework/XCDriverVariable.h"
#include "drivers/wireless/XCDriverDeviceRFManager.h"
#include "foundation/text/LanguageTable.h"
#include "model/tables/VariableInfo.h"
#include "model/variables/XCVSUnits.h"
#include "views/framework/XCDriverControlLabel.h"
#include "views/framework/XCDriverControlValue.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCDriverLayoutVertical.h"

const XCViewXmlCreatorRFManager::SensorColumn XCViewXmlCreatorRFManager::kColumns[4] = {
    {L"RSSI", 39742, 4}, {L"BAT", 34780, 4}, {L"TEMP", 32750, 6}, {L"HUM", 35624, 6}};

XCViewXmlCreatorRFManager::XCViewXmlCreatorRFManager(XCDriver* driver, const XCDriverLayoutMetrics* metrics)
    : XCXmlCreatorView(driver, metrics) {}

XCViewXmlCreatorRFManager::~XCViewXmlCreatorRFManager() = default;

int XCViewXmlCreatorRFManager::createXml(XmlDocument& document, const XCWString&) {
    bool analog = false;
    XmlNode* root = writeDocumentFrame(document, XCWString(L"TEXT"), analog);
    if (writeStatusOnlyIfNotRead(root))
        return 1;
    buildSensorTable(root);
    return 1;
}

XCWString XCViewXmlCreatorRFManager::sensorVariableId(const XCWString& sensor, const wchar_t* code) const {
    XCWString id = device->getName();
    id += L".";
    id += sensor;
    id += L".";
    id += code;
    return id;
}

int XCViewXmlCreatorRFManager::buildSensorTable(XmlNode* root) {
    const XCDriverDeviceRFManager* manager = dynamic_cast<const XCDriverDeviceRFManager*>(device);
    if (!manager)
        return 0;
    XCDriverLayoutVertical table(metrics);
    table.addGap(kSizeSymbol0);
    table.addOwnedLayout(newStatusRow(), kSizeSymbol1);
    table.addGap(50);
    if (manager->sensorCount() > 0) {
        table.addGap(kSizeSymbol0);
        table.addOwnedLayout(buildSensorHeaderRow(manager->sensorAt(0).name), kSizeSymbol1);
    }
    for (size_t i = 0; i < manager->sensorCount(); ++i) {
        table.addGap(kSizeSymbol0);
        table.addOwnedLayout(buildSensorRow(manager->sensorAt(i).name), kSizeSymbol1);
    }
    table.addGap(kSizeSymbol0);
    table.addGap(50);
    table.writeXml(root);
    return 1;
}

XCDriverLayout* XCViewXmlCreatorRFManager::buildSensorHeaderRow(const XCWString& firstSensor) {
    XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
    row->addGap(kSizeSymbol0);
    XCDriverControlLabel* name = new XCDriverControlLabel();
    setCaptionFont(*name);
    name->addText(getLanguageString(355).data());
    row->addControl(name, 20, true);
    for (const SensorColumn& column : kColumns) {
        XCDriverControlLabel* label = new XCDriverControlLabel();
        setHeaderFont(*label);
        XCDriverVariable variable;
        variable.setReference(sensorVariableId(firstSensor, column.code));
        VariableInfo info;
        if (variable.bind() && variable.getInfo(info)) {
            label->addText(getLanguageString(column.captionId).data());
            XCWString unit;
            formatUnitText(unit, info.unit, info.displayUnitsFactor);
            if (!unit.isEmpty()) {
                label->addText(L" (");
                label->addText(unit.data());
                label->addText(L")");
            }
        } else {
            label->addText(L"?");
        }
        row->addControl(label, 20, true);
    }
    row->addGap(kSizeSymbol0);
    return row;
}

XCDriverLayout* XCViewXmlCreatorRFManager::buildSensorRow(const XCWString& sensor) {
    XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
    row->addGap(kSizeSymbol0);
    XCDriverControlLabel* name = new XCDriverControlLabel();
    setCaptionFont(*name);
    name->addText(sensor.data());
    row->addControl(name, 20, true);
    for (const SensorColumn& column : kColumns) {
        XCDriverControlValue* value = new XCDriverControlValue();
        const XCWString id = sensorVariableId(sensor, column.code);
        XCDriverVariable variable;
        variable.setReference(id);
        VariableInfo info;
        if (variable.bind() && variable.getInfo(info)) {
            value->setVariable(id.data(), selectionMaskOf(info), info.unitsFactor - info.displayUnitsFactor,
                               info.displayDecimals, false);
            setValueFont(*value);
            // Date and time values are shown as text.
            value->displayType = info.unit == 13 ? 64 : 0;
            SVariableLimitData limits;
            limits.flags = column.limitFlags;
            limits.code = sensor;
            limits.code += L".";
            limits.code += column.code;
            std::vector<XCDriverControl*> widgets{value};
            applyVariableLimits(widgets, limits, XCWString());
        } else {
            value->addText(L"?");
        }
        row->addControl(value, 20, true);
    }
    row->addGap(kSizeSymbol0);
    return row;
}
