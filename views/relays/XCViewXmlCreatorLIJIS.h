#pragma once

#include "selections/XCSupportVariablesLIJIS.h"
#include "views/relays/XCRelayViewKit.h"

class XCDriverControlBox;
class XCDriverDeviceLIJIS;

// The device view of a LIJIS relay (one channel): the status strip above
// the channel box. A LIJIS shows its leakage bar, the state of its output
// DO1, the pre-alarm output's box, the set-up box and the reset and trip
// buttons; a LIJIS RA (variant 2) shows its twelve states (ST), its
// reconnection counters and reconnection mode instead of the output's
// boxes.
class XCViewXmlCreatorLIJIS : public XCRelayViewKit {
public:
    XCViewXmlCreatorLIJIS(XCDriver* driver, const XCDriverLayoutMetrics* metrics);
    ~XCViewXmlCreatorLIJIS() override;

    XCDriverControlBox* buildChannelBox();
    XCDriverControlBox* buildStateBox(double threshold);
    XCDriverControlBox* buildDeviceBox();
    XCDriverControlBox* buildChannelSetupBox(double scaledThreshold, const XCWString& unit);
    // The LIJIS RA's boxes.
    XCDriverControlBox* buildChannelBoxVariant2();
    XCDriverControlBox* buildStateBoxVariant2(double threshold);
    XCDriverControlBox* buildReconnectionBox();
    XCDriverControlBox* buildReconnectionModeBox();

protected:
    void writeImages(XmlNode* root) override;
    void buildChannelsPage(XmlNode* root) override;

private:
    XCDriverDeviceLIJIS* lijis() const;
    // The detected leakage AELD, shown while ShowDetectedVar is 1.
    XCDriverControl* newDetected(double threshold);
    // The reconnection label (text 32286) when the relay reconnects; null
    // otherwise.
    XCDriverControl* newReconnectionLabel(int tooltipId);
    // The two buttons writing RST 0 and 1, enabled while the variable is in
    // the values given, side by side.
    XCDriverLayout* newCommandRow(const XCWString& enableId, std::initializer_list<int> reset,
                                  std::initializer_list<int> trip);

    XCSupportVariablesLIJIS m_support;
};
