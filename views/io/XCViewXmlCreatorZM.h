#pragma once

#include "views/io/XCChargePointViewKit.h"

// The view of a ZM charge point with payment: the status line, the box of
// the charge point's hat (its state and a button that opens it) when the
// device has one, and one box per plug (the driver's plug count, 1 or 2):
// plug and work state, tag, remote start and stop, out of service, output
// and input relays, energies, power, charging dates and time, and the stop
// reason. Always TEXT; a device not read yet shows the status line alone.
class XCViewXmlCreatorZM : public XCChargePointViewKit {
public:
    XCViewXmlCreatorZM(XCDriver* device, const XCDriverLayoutMetrics* metrics);
    ~XCViewXmlCreatorZM() override;

    int createXml(XmlDocument& document, const XCWString& type) override;
    int buildDevicePage(XmlNode* root);
    // Null when the device has no STATE1 or no OPENHAT; lineCount 1 else.
    XCDriverControl* buildHatBox();
    XCDriverLayout* buildHatRow();
    // Always a box (its rows may all be missing); lineCount its lines.
    XCDriverControl* buildPlugBox(int plug);
    int getPlugCount() const { return plugCount; }
    int getLineCount() const { return lineCount; }

    int addPlugStateRow(XCDriverLayout& column, int plug);
    int addValuePair(XCDriverLayout& column, const wchar_t* code1, int caption1, const wchar_t* code2,
                     int caption2, int plug);
    int addRemoteActionRow(XCDriverLayout& column, int plug);
    int addOutOfServiceRow(XCDriverLayout& column, int plug);
    int addRelayRow(XCDriverLayout& column, const wchar_t* code, int captionId, int plug);
    int addStopStateRow(XCDriverLayout& column, int plug);
    // The work-state texts (default 20018, centred) and the stop reasons
    // (default "-", right aligned) of the variable.
    static void addWorkStateConditions(XCDriverControlCondition& condition, const XCWString& reference);
    static void addStopStateConditions(XCDriverControlCondition& condition, const XCWString& reference);

private:
    // [label 40, gap 20, S0, first 20, S0, second 20, S0] after the
    // column's rows; 0 lines (nothing added) when a button is missing.
    int addButtonsRow(XCDriverLayout& column, int captionId, XCDriverControl* first, XCDriverControl* second);
    ValueRowStyle valueStyle(bool plain) const;

    int plugCount;
    int lineCount = 0;
};

// The registration of the ZMs variant (unit XCUsrZMs): enters nothing, 0.
int registerZMsCallbacks();
