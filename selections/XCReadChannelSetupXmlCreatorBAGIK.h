#pragma once

#include "drivers/relays/XCDriverDeviceBAGIK.h"
#include "selections/XCReadChannelSetupXmlCreatorDifferential.h"

// The channel set-up page of the BAGIK relay (see
// XCReadChannelSetupXmlCreatorDifferential).
class XCReadChannelSetupXmlCreatorBAGIK : public XCReadChannelSetupXmlCreatorDifferential {
public:
    XCReadChannelSetupXmlCreatorBAGIK(XCDriver* driver, const XCDriverLayoutMetrics* metrics);
    ~XCReadChannelSetupXmlCreatorBAGIK() override;

    XCDriverControlBox* buildChannelBox(const XCDriverDeviceBAGIK::CChannelCfg& cfg, int channel);

protected:
    bool readChannel(int channel) override;
    bool isReconnectionEnabled() const override;
};
