#pragma once

#include <cstdint>

#include "drivers/framework/XCRelayChannelRequest.h"
#include "drivers/relays/XCDriverDeviceEightChannelRelay.h"

// The BAGIK relay (eight channels, serial numbers 395xxxxxx): the TITO with
// channels that may also work in relay mode, with a latch, a detection
// level, a delay of their own and an off-delay. Its set-up pages read one
// channel and write its threshold and delays through the polling thread.
class XCDriverDeviceBAGIK : public XCDriverDeviceEightChannelRelay {
public:
    // One channel's configuration as the relay keeps it (the reconnection
    // fields are read only for a channel whose type is not 0).
    struct CChannelCfg {
        explicit CChannelCfg(int32_t channelNumber = 0) : channel(channelNumber) {}
        virtual ~CChannelCfg() = default;
        int32_t channel;
        int32_t type = 0;
        int32_t threshold = 0;
        int32_t delay = 0;    // in relay mode the relay-mode delay
        int32_t delayOff = 0; // ms
        int32_t relay = 0;
        int32_t reconnectionTime = 0;
        int32_t reconnectionNumber = 0;
        int32_t reconnectionType = 0;
        int32_t workMode = 0;       // 0 DIFFERENTIAL, 1 RELAY
        int32_t hasLatch = 0;       // 0 or 1
        int32_t relayDetection = 0; // 1 LOW, 0 HIGH
        int32_t userCurrent = 0;
        int32_t userDelay = 0;
    };

    XCDriverDeviceBAGIK();
    // With the caller's table (which the driver takes over).
    explicit XCDriverDeviceBAGIK(XCDriverVars* variables);
    ~XCDriverDeviceBAGIK() override;

    const wchar_t* getType() const override { return L"BAGIK"; }

    // savePeriod (seconds), then the device keys.
    int saveConfig(XmlNode* element) const override;
    // The unit set-up's "AEL" entry ("factor" and "decimals", 500 keeping the
    // value's own) becomes the display of AELI1..8 and AELD1..8.
    void applyUnits(const XmlNode* units) override;

    // As the TITO's; a channel in relay mode also takes the delay 60000 and
    // needs an off-delay of 100, 400, 800, 1000, 3000, 5000, 10000 or 60000.
    bool requestReadChannelCfg(CChannelCfg& cfg);
    bool requestWriteChannelCfg(CChannelCfg& cfg);

    // Polling-thread side of the channel requests: takes a waiting request
    // (its code and a copy of the record to fill) and answers it.
    bool takeChannelRequest(int& code, CChannelCfg& work) { return m_request.take(code, work); }
    void finishChannelRequest(const CChannelCfg& filled, bool ok) { m_request.finish(filled, ok); }

protected:
    bool takeChannelWork(int& code, ChannelWork& work) override;
    void finishChannelWork(const ChannelWork& work, bool ok) override;

private:
    XCRelayChannelRequest<CChannelCfg> m_request;
};
