#pragma once

#include "views/io/XCChargePointViewKit.h"

// The view of a POSEL charge point: the status line and one captioned box of
// two columns. The left column holds the connection indicator and the
// command rows (block, pilot output, power reduction, out of service and,
// in the advanced form, the voltage alarm delay), each with a pair of force
// buttons; the right one the relay and digital input, dates and time, the
// error state and, in the advanced form, the currents, the pilot and the
// plug's pilot state. The request type "ADVANCED" asks for the advanced
// form; any other gives the basic one ("TEXT").
class XCViewXmlCreatorPOSEL : public XCChargePointViewKit {
public:
    XCViewXmlCreatorPOSEL(XCDriver* device, const XCDriverLayoutMetrics* metrics);
    ~XCViewXmlCreatorPOSEL() override;

    int createXml(XmlDocument& document, const XCWString& type) override;
    int buildDevicePage(XmlNode* root);
    // The box of the form asked for; lineCount becomes its height in lines.
    XCDriverControl* buildAdvancedBox();
    XCDriverControl* buildBasicBox();
    int getLineCount() const { return lineCount; }

    // Row builders: each appends its row to the column and returns the
    // lines it used (0 when the row is not made).
    int addConnectionRow(XCDriverLayout& column);
    int addRelayRow(XCDriverLayout& column, const wchar_t* code, int captionId);
    int addValuePair(XCDriverLayout& column, const wchar_t* code1, int caption1, const wchar_t* code2,
                     int caption2);
    int addBitStateRow(XCDriverLayout& column, const wchar_t* code, int captionId);
    int addPilotStateRow(XCDriverLayout& column, const wchar_t* code, int captionId);
    int addCommandRow(XCDriverLayout& column, const wchar_t* code, int captionId, int onCaption,
                      int offCaption, bool onDirect);
    // Forces value; enabled while the variable is in [begin, end].
    XCDriverControl* buildForceButton(const XCWString& reference, int captionId, double value, double begin,
                                      double end, bool direct);
    // Forces value (1 or 0), enabled while the variable holds the other one
    // (PREDUCTION and VOLTAGE_ALARM_DELAY: from it upwards).
    XCDriverControl* buildToggleButton(const XCWString& reference, int captionId, double value, bool direct);

private:
    XCDriverControl* buildBox(bool advanced);

    int lineCount = 0;
    bool advanced = false;
};
