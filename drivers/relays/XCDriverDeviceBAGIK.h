#pragma once

#include <atomic>
#include <cstdint>

#include "drivers/relays/XCDriverDeviceRelay.h"
#include "drivers/framework/XCRelayChannelRequest.h"
#include "drivers/relays/XCRelayChannelStates.h"

// The BAGIK relay (eight channels, each differential or relay mode). This part holds
// what the set-up pages and the support variables need of the driver: the
// channel configuration record, the live channel read handed to the
// polling thread, and the channel states found at identification.
// Identification and the poll are the model's (identify, canSetBaudRate,
// pollStep).
class XCDriverDeviceBAGIK : public XCDriverDeviceRelay {
public:
    // One channel's configuration as the relay keeps it (the reconnection
    // fields are read only for a channel whose type is not 0).
    struct CChannelCfg {
        explicit CChannelCfg(int32_t channelNumber = 0) : channel(channelNumber) {}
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

    enum : int { kChannels = XCRelayChannelStates::kChannels };

    explicit XCDriverDeviceBAGIK(XCDriverVars* variables);
    ~XCDriverDeviceBAGIK() override;

    const wchar_t* getType() const override { return L"BAGIK"; }

    // Reads the channel's configuration from the relay: false at once in
    // the bad-connection (18) and not-yet-read (4) states; otherwise the
    // request (code 5) goes to the polling thread and the call waits for
    // its answer, at most the channel request limit. True when cfg was
    // filled.
    bool requestReadChannelCfg(CChannelCfg& cfg);

    // The channel states found at identification.
    XCRelayChannelStates& channelStates() { return m_channels; }
    const XCRelayChannelStates& channelStates() const { return m_channels; }

    // Polling-thread side of the channel requests: takes a waiting request
    // (its code and a copy of the record to fill) and answers it.
    bool takeChannelRequest(int& code, CChannelCfg& work) { return m_request.take(code, work); }
    void finishChannelRequest(const CChannelCfg& filled, bool ok) { m_request.finish(filled, ok); }

private:
    XCRelayChannelStates m_channels;
    XCRelayChannelRequest<CChannelCfg> m_request;
};
