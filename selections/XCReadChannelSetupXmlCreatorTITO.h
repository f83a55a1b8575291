#pragma once

#include "drivers/relays/XCDriverDeviceTITO.h"
#include "selections/XCReadChannelSetupXmlCreatorDifferential.h"

// The channel set-up page of the TITO relay (see
// XCReadChannelSetupXmlCreatorDifferential).
class XCReadChannelSetupXmlCreatorTITO : public XCReadChannelSetupXmlCreatorDifferential {
public:
    XCReadChannelSetupXmlCreatorTITO(XCDriver* driver, const XCDriverLayoutMetrics* metrics);
    ~XCReadChannelSetupXmlCreatorTITO() override;

    XCDriverControlBox* buildChannelBox(const XCDriverDeviceTITO::CChannelCfg& cfg, int channel);

protected:
    bool readChannel(int channel) override;
    bool isReconnectionEnabled() const override;
};
