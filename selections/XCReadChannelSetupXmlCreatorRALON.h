#pragma once

#include "drivers/relays/XCDriverDeviceRALON.h"
#include "selections/XCReadChannelSetupXmlCreatorRelay.h"

// The channel set-up page of the RALON relay (channels 1 to 4): threshold
// and delay lists, the output polarity and, on the RALONRA model, the
// channel's reconnection sequence. A threshold at or below 30 mA and the
// threshold 0 disable the delay code 1 (two dependencies).
class XCReadChannelSetupXmlCreatorRALON : public XCReadChannelSetupXmlCreatorRelay {
public:
    XCReadChannelSetupXmlCreatorRALON(XCDriver* driver, const XCDriverLayoutMetrics* metrics);
    ~XCReadChannelSetupXmlCreatorRALON() override;

    XCDriverControlBox* buildThresholdBox(const XCDriverDeviceRALON::CChannelCfg& cfg, int channel);
    XCDriverControlBox* buildDelayBox(const XCDriverDeviceRALON::CChannelCfg& cfg, int channel);
    // Null unless the relay is the reconnection model (2).
    XCDriverControlBox* buildReconnectionBox(const XCDriverDeviceRALON::CChannelCfg& cfg);

protected:
    bool readChannel(int channel) override;
    XCDriverControlBox* buildChannel(int channel) override;
    int secondMessageId() const override { return 32897; }
    XCDriverLayout* wrapChannelBox(XCDriverControlBox* box) override;

private:
    XCDriverDeviceRALON* relay() const;

    XCDriverDeviceRALON::CChannelCfg cfg;
    XCDriverControlDependency::Entry* lowThresholdEntry;
    XCDriverControlDependency::Entry* zeroThresholdEntry;
};
