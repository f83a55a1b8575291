#pragma once

#include <vector>

#include "views/framework/XCXmlCreatorView.h"

class XmlNode;

// The view of the FOLEN temperature and humidity sensor: six groups
// (temperature in °C and °F, relative and absolute humidity, dew point in °C
// and °F), each with its instantaneous, maximum and minimum value, the
// device status and the button that resets the maximums and minimums. The
// TEXT form is one box of rows (one per group, under the column titles),
// the ANALOG form three rows of two boxes with a bar each.
class XCViewXmlCreatorFOLEN : public XCXmlCreatorView {
public:
    XCViewXmlCreatorFOLEN(XCDriver* driver, const XCDriverLayoutMetrics* metrics);
    ~XCViewXmlCreatorFOLEN() override;

    // The frame, then the status alone while the sensor is not read, else
    // the page of the form. 1.
    int createXml(XmlDocument& document, const XCWString& type) override;

    // The pages under root. 1.
    int buildTextPage(XmlNode* root);
    int buildAnalogPage(XmlNode* root);

    // Layouts and widgets owned by the caller; null for nothing to show.
    XCDriverLayout* buildStatusRow();
    XCDriverLayout* buildResetRow();
    XCDriverControl* buildValuesBox();
    XCDriverLayout* buildHeaderRow();
    std::vector<XCDriverLayout*> buildTemperatureRows();
    std::vector<XCDriverLayout*> buildHumidityRows();
    std::vector<XCDriverLayout*> buildDewPointRows();
    // [S0, caption and unit 40, S0, then the instantaneous, maximum and
    // minimum values 20 each (a gap where one does not bind), each followed
    // by S0]; null when none binds.
    XCDriverLayout* buildGroupRow(SVariableData& group);
    // A box with the bar of the instantaneous value and its maximum and
    // minimum marks, captioned with the group and its unit; null when the
    // instantaneous value does not bind.
    XCDriverControl* buildGroupBarBox(SVariableData& group);

protected:
    void buildTextView(XmlNode* root) override { buildTextPage(root); }
    void buildAnalogView(XmlNode* root) override { buildAnalogPage(root); }

private:
    // Group k of the table (0 °C temperature ... 5 °F dew point) into group.
    static void fillGroup(int k, SVariableData& group);
    // The rows of groups first and first + 1 that exist.
    std::vector<XCDriverLayout*> buildGroupRows(int first);
};
