#pragma once

#include "selections/XCReadChannelSetupXmlCreatorDifferential.h"

// The part the differential relays' set-up pages share over their own
// channel records: reading a channel through the relay, the relay's
// reconnection switch and the channel box. Relay is the driver class with
// its CChannelCfg; toRecord turns a read channel into the page's record.
template <class Relay>
class XCReadChannelSetupXmlCreatorDifferentialRelay : public XCReadChannelSetupXmlCreatorDifferential {
public:
    typedef typename Relay::CChannelCfg ChannelCfg;
    typedef RelayDifferentialChannel (*ToRecord)(const ChannelCfg& cfg);

    XCDriverControlBox* buildChannelBox(const ChannelCfg& cfg, int channel) {
        return buildDifferentialBox(toRecord(cfg), channel, isReconnectionEnabled());
    }

protected:
    XCReadChannelSetupXmlCreatorDifferentialRelay(XCDriver* driver, const XCDriverLayoutMetrics* metrics,
                                                  const RelayDifferentialModel& model, ToRecord toRecord)
        : XCReadChannelSetupXmlCreatorDifferential(driver, metrics, model), toRecord(toRecord) {}

    bool readChannel(int channel) override {
        Relay* relay = dynamic_cast<Relay*>(driver);
        ChannelCfg cfg(channel);
        if (relay == nullptr || !relay->requestReadChannelCfg(cfg) || cfg.type == 0)
            return false;
        record = toRecord(cfg);
        return true;
    }
    bool isReconnectionEnabled() const override {
        const Relay* relay = dynamic_cast<const Relay*>(driver);
        return relay != nullptr && relay->channelStates().isReconnectionEnabled();
    }

private:
    ToRecord toRecord;
};

// The fields every differential relay's channel holds.
template <class ChannelCfg> RelayDifferentialChannel differentialChannelRecord(const ChannelCfg& cfg) {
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
