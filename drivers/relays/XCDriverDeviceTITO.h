#pragma once

#include <cstdint>

#include "drivers/framework/XCRelayChannelRequest.h"
#include "drivers/relays/XCDriverDeviceEightChannelRelay.h"

// The TITO differential relay (eight channels, serial numbers 338xxxxxx,
// firmware above 5.09). Set-up pages read one channel's configuration and
// write its threshold and delay through the polling thread.
class XCDriverDeviceTITO : public XCDriverDeviceEightChannelRelay {
public:
    // One channel's configuration as the relay keeps it (the reconnection
    // fields are read only for a channel whose type is not 0).
    struct CChannelCfg {
        explicit CChannelCfg(int32_t channelNumber = 0) : channel(channelNumber) {}
        virtual ~CChannelCfg() = default;
        int32_t channel;
        int32_t type = 0;      // 1 the "6A" range, 2 the "60A" range, 0 disabled
        int32_t threshold = 0; // mA (ten times the table on the 60 A range)
        int32_t delay = 0;     // the codes 1 and 2, else ms
        int32_t relay = 0;     // 0 NO, otherwise NC
        int32_t reconnectionTime = 0;
        int32_t reconnectionNumber = 0;
        int32_t reconnectionType = 0; // 0 NORMAL, otherwise EXPONENTIAL
        int32_t userCurrent = 0;      // mA, the free threshold
        int32_t userDelay = 0;        // ms, the free delay
    };

    XCDriverDeviceTITO();
    // With the caller's table (which the driver takes over).
    explicit XCDriverDeviceTITO(XCDriverVars* variables);
    ~XCDriverDeviceTITO() override;

    const wchar_t* getType() const override { return L"TITO"; }

    // Reads the channel's configuration from the relay: false at once in
    // the bad-connection (18) and not-yet-read (4) states or for a channel
    // outside 1 to 8; otherwise the request (code 5) goes to the polling
    // thread and the call waits for its answer, at most the channel request
    // limit. True when cfg was filled.
    bool requestReadChannelCfg(CChannelCfg& cfg);
    // Writes the channel's threshold and delay (code 6): refused, nothing
    // sent, in the states 18 and 4, for a channel outside 1 to 8, a
    // threshold outside the table (times 10 on the 60 A range) other than
    // the user current, or a delay outside the table other than the user
    // delay. True once the relay took both.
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
