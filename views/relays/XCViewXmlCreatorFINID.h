#pragma once

#include <vector>

#include "selections/XCSupportVariablesFINID.h"
#include "views/relays/XCRelayViewKit.h"

class XCDriverControlBox;
class XCDriverDeviceFINID;

// The device view of the FINID relay-meter. TEXT: a tab of the
// instantaneous, maximum and minimum value pages, the energies, the
// voltage and current harmonics and the protection page (the leakage bar
// against the trip threshold, the relay state, the reconnection counters,
// the output relays, the trip settings with the set-up dialog and the two
// reset commands), with the status above and the maximum/minimum reset
// below. ANALOG: one column of bar boxes with the energies in a tab.
class XCViewXmlCreatorFINID : public XCRelayViewKit {
public:
    XCViewXmlCreatorFINID(XCDriver* driver, const XCDriverLayoutMetrics* metrics);
    ~XCViewXmlCreatorFINID() override;

    // Either form, chosen from the requested type and the view set-up.
    // Always 1.
    int createXml(XmlDocument& document, const XCWString& type) override;

    // A value page: 0 instantaneous, 1 maximum, 2 minimum.
    XCDriverLayout* buildValuesPage(int kind);
    // The boxes of the instantaneous page only (null on the others or
    // without rows).
    XCDriverControl* buildAlarmsBox(int kind);
    XCDriverControl* buildDigitalOutputsBox(int kind);
    XCDriverControl* buildQuadrantBox(int kind);
    // Six columns (captions and values among empty ones), or four empty
    // ones without the active energy; never null.
    XCDriverLayout* buildEnergyPage();
    // Orders 1-16 beside 17-31; null without any harmonic.
    XCDriverLayout* buildHarmonicsPage(bool voltage);
    XCDriverLayout* buildProtectionPage();
    // u: the trip threshold in the leakage variable's stored scale.
    XCDriverControlBox* buildRelayStateBox(double threshold);
    XCDriverControlBox* buildReconnectionsBox();
    XCDriverControlBox* buildOutputRelaysBox();
    XCDriverControlBox* buildProtectionSetupBox(double threshold, const XCWString& unit);

    // The number of alarm states ALARMSTATE<n> and outputs DO<n> shown.
    int channelCount = 1;

protected:
    // The text form: the relay's status images, then the tab.
    void writeImages(XmlNode* root) override;
    void buildChannelsPage(XmlNode* root) override;

private:
    void writeModelPrelude(XmlNode* root) override;
    void buildTextView(XmlNode* root) override;
    void buildAnalogView(XmlNode* root) override;
    XCDriverDeviceFINID* finid() const;
    // The row of the measurement alarm's states; null without the variable.
    XCDriverLayout* buildMeasureAlarmRow();

    XCSupportVariablesFINID support;
    // Green, red and grey.
    SStatusImage statusImages[3];
};
