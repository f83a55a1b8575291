#pragma once

#include "selections/XCSupportVariablesHUZIX_MODOR.h"
#include "views/relays/XCRelayViewKit.h"

class XCDriverControlBox;
class XCDriverControlCondition;
class XCDriverControlValue;
class XCDriverDeviceHUZIX_MODOR;

// The device view of a HUZIX (one channel) or MODOR (four channels) relay:
// the status strip above two sheets, the channels' measurements (a box per
// channel: the leakage bar, the status lamps and texts of the channel's
// status bits, the residual, AC and DC leakage values, the settings and the
// two command buttons; a channel whose threshold is 0 shows as not in use)
// and the relay's stored events, newest first, with their reset button.
class XCViewXmlCreatorHUZIX_MODOR : public XCRelayViewKit {
public:
    XCViewXmlCreatorHUZIX_MODOR(XCDriver* driver, const XCDriverLayoutMetrics* metrics);
    ~XCViewXmlCreatorHUZIX_MODOR() override;

    // Channel indexes i from 0; the channel's variables carry n = i + 1.
    XCDriverControlBox* buildChannelBox(int i);
    XCDriverControlBox* buildInactiveChannelBox(int i);
    XCDriverControlBox* buildMeasurementBox(int i, double scaledPreAlarm, double scaledThreshold);
    XCDriverControlBox* buildSettingsBox(int i, double scaledThreshold, const XCWString& unit);
    XCDriverControlBox* buildEventsBox(int i);
    void addLedConditions(int i, XCDriverControlCondition* condition);
    void addStatusTextConditions(int i, XCDriverControlCondition* condition);
    void addInformationConditions(int i, XCDriverControlCondition* condition);
    void setupResidualValue(int i, XCDriverControlValue* value, double scaledThreshold,
                            double scaledPreAlarm);
    void setupAcValue(int i, XCDriverControlValue* value, double scaledThreshold);
    void setupDcValue(int i, XCDriverControlValue* value, double scaledThreshold);

protected:
    void writeImages(XmlNode* root) override;
    void buildChannelsPage(XmlNode* root) override;

private:
    // The page under the root, once the images are written.
    void buildTabbedPage(XmlNode* root);
    XCDriverDeviceHUZIX_MODOR* relay() const;
    // "<device>.BIT_STATUS<n>_<bit>".
    XCWString statusBit(int i, int bit) const;

    int m_count;
    XCSupportVariablesHUZIX_MODOR m_support;
};
