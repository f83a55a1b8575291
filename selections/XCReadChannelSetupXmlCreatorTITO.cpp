#include "selections/XCReadChannelSetupXmlCreatorTITO.h"

namespace {

const RelayDifferentialModel kTITOSetupModel = {false};

RelayDifferentialChannel TITOChannelRecord(const XCDriverDeviceTITO::CChannelCfg& cfg) {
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
    return out;
}

} // namespace

XCReadChannelSetupXmlCreatorTITO::XCReadChannelSetupXmlCreatorTITO(XCDriver* driver,
                                                                   const XCDriverLayoutMetrics* metrics)
    : XCReadChannelSetupXmlCreatorDifferential(driver, metrics, kTITOSetupModel) {}

XCReadChannelSetupXmlCreatorTITO::~XCReadChannelSetupXmlCreatorTITO() = default;

bool XCReadChannelSetupXmlCreatorTITO::readChannel(int channel) {
    XCDriverDeviceTITO* relay = dynamic_cast<XCDriverDeviceTITO*>(driver);
    XCDriverDeviceTITO::CChannelCfg cfg(channel);
    if (relay == nullptr || !relay->readChannelConfig(cfg) || cfg.type == 0)
        return false;
    record = TITOChannelRecord(cfg);
    return true;
}

bool XCReadChannelSetupXmlCreatorTITO::isReconnectionEnabled() const {
    const XCDriverDeviceTITO* relay = dynamic_cast<const XCDriverDeviceTITO*>(driver);
    return relay != nullptr && relay->channelStates().isReconnectionEnabled();
}

XCDriverControlBox*
XCReadChannelSetupXmlCreatorTITO::buildChannelBox(const XCDriverDeviceTITO::CChannelCfg& cfg, int channel) {
    return buildDifferentialBox(TITOChannelRecord(cfg), channel, isReconnectionEnabled());
}
