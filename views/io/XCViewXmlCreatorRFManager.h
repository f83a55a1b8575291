#pragma once

#include "foundation/text/XCStringT.h"
#include "views/framework/XCXmlCreatorView.h"

class XCDriverLayout;
class XmlNode;

// The device view of the radio sensor manager: a table under the status
// line, a header row of the column captions (with the units of the first
// sensor's variables) and one row per sensor of its signal strength,
// battery, temperature and humidity, with the limit zones the view set-up
// gives each sensor's variables. The view has the TEXT form only; its
// captions are resolved on the server.
class XCViewXmlCreatorRFManager : public XCXmlCreatorView {
public:
    // A column of the table: the variable's code after the sensor's name,
    // the caption's language text and the limits that apply (0x2 maximum,
    // 0x4 minimum).
    struct SensorColumn {
        const wchar_t* code;
        int captionId;
        int limitFlags;
    };
    static const SensorColumn kColumns[4];

    XCViewXmlCreatorRFManager(XCDriver* driver, const XCDriverLayoutMetrics* metrics);
    ~XCViewXmlCreatorRFManager() override;

    // The TEXT document: the status alone while the manager is not read
    // yet, else the table. 1.
    int createXml(XmlDocument& document, const XCWString& type) override;
    // The table under root; 0, writing nothing, when the device is not a
    // radio manager.
    int buildSensorTable(XmlNode* root);
    // The header row (units from the first sensor's variables) and a
    // sensor's row; owned by the caller. A variable that does not bind
    // shows "?".
    XCDriverLayout* buildSensorHeaderRow(const XCWString& firstSensor);
    XCDriverLayout* buildSensorRow(const XCWString& sensor);

private:
    // device name "." sensor "." code.
    XCWString sensorVariableId(const XCWString& sensor, const wchar_t* code) const;
};
