#include "selections/XCReadChannelSetupXmlCreatorBAGIK.h"

namespace {

const RelayDifferentialModel kBAGIKSetupModel = {true};

RelayDifferentialChannel BAGIKChannelRecord(const XCDriverDeviceBAGIK::CChannelCfg& cfg) {
    RelayDifferentialChannel out;
    out.channel = cfg.channel;
    out.type = cfg.type;
    out.threshold = cfg.threshold;
    out.delay = cfg.delay;
    out.relay = cfg.relay;
    out.reconnectionTime = cfg.reconnectionTime;
    out.reconnectionNumber = cfg.reconnectionNumber;
    out.reconnectionType = cfg.reconnectionType;
    out.userCurrent = cfg.userCurrent;
    out.userDelay = cfg.userDelay;
    out.delayOff = cfg.delayOff;
    out.workMode = cfg.workMode;
    out.hasLatch = cfg.hasLatch;
    out.relayDetection = cfg.relayDetection;
    return out;
}

} // namespace

XCReadChannelSetupXmlCreatorBAGIK::XCReadChannelSetupXmlCreatorBAGIK(XCDriver* driver,
                                                                     const XCDriverLayoutMetrics* metrics)
    : XCReadChannelSetupXmlCreatorDifferential(driver, metrics, kBAGIKSetupModel) {}

XCReadChannelSetupXmlCreatorBAGIK::~XCReadChannelSetupXmlCreatorBAGIK() = default;

bool XCReadChannelSetupXmlCreatorBAGIK::readChannel(int channel) {
    XCDriverDeviceBAGIK* relay = dynamic_cast<XCDriverDeviceBAGIK*>(driver);
    XCDriverDeviceBAGIK::CChannelCfg cfg(channel);
    if (relay == nullptr || !relay->readChannelConfig(cfg) || cfg.type == 0)
        return false;
    record = BAGIKChannelRecord(cfg);
    return true;
}

bool XCReadChannelSetupXmlCreatorBAGIK::isReconnectionEnabled() const {
    const XCDriverDeviceBAGIK* relay = dynamic_cast<const XCDriverDeviceBAGIK*>(driver);
    return relay != nullptr && relay->channelStates().isReconnectionEnabled();
}

XCDriverControlBox*
XCReadChannelSetupXmlCreatorBAGIK::buildChannelBox(const XCDriverDeviceBAGIK::CChannelCfg& cfg, int channel) {
    return buildDifferentialBox(BAGIKChannelRecord(cfg), channel, isReconnectionEnabled());
}
