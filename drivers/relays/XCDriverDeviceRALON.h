#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "drivers/framework/XCDriverDevice.h"
#include "drivers/relays/XCReconnectionSequence.h"
#include "drivers/relays/XCRelayChannelRequest.h"

// The RALON earth-leakage relay (four channels; the RALONRA model closes
// again after a trip following reconnection sequences). This part holds
// what the set-up pages need of the driver: the channel configuration
// record, the live channel read handed to the polling thread, and the
// protection lists filled when the relay is identified. Identification and
// the poll are the model's (identify, canSetBaudRate, pollStep).
class XCDriverDeviceRALON : public XCDriverDevice {
public:
    typedef ::XCReconnectionSequence XCReconnectionSequence;

    // One channel's configuration as the relay keeps it.
    struct CChannelCfg {
        explicit CChannelCfg(int32_t channelNumber = 0) : channel(channelNumber) {}
        int32_t channel;
        uint8_t model = 255; // 1 RALON, 2 RALONRA; 255 not read
        uint8_t thresholdIndex = 0;
        uint8_t delayIndex = 0;
        uint8_t reconnectionEnabled = 0;
        uint8_t reconnectionSequenceIndex = 0; // 0 none
        uint8_t polarity = 0;                  // 1 NC, 0 NO
    };

    enum : int { kChannels = 4 };
    // The longest a channel read waits for the polling thread.
    enum : uint32_t { kDefaultChannelRequestLimitMs = 30000 };

    explicit XCDriverDeviceRALON(XCDriverVars* variables);
    ~XCDriverDeviceRALON() override;

    const wchar_t* getType() const override { return L"RALON"; }

    // Reads the channel's configuration from the relay: false at once in
    // the bad-connection (18) and not-yet-read (4) states; otherwise the
    // request (code 5) goes to the polling thread and the call waits for
    // its answer, at most the channel request limit. True when cfg was
    // filled.
    bool readChannelConfig(CChannelCfg& cfg);

    // The current in amperes of the index in the threshold list, or for the
    // indices that follow it in the extra thresholds; entry 0 for any other
    // index.
    double getThresholdCurrent(int index) const;
    int getThresholdCount() const;
    int getExtraThresholdCount() const;
    // The delay list: milliseconds, or the codes 1 and 2.
    int getDelayCount() const;
    int getDelay(int index) const;
    // A copy of the reconnection sequence of the index (entry 0, the empty
    // sequence, for an index out of range).
    XCReconnectionSequence getReconnectionSequence(int index) const;
    int getReconnectionSequenceCount() const;

    // The lists the identification found (thresholds and extra thresholds
    // in mA, delays in ms or codes); entry 0 of the sequences is added here.
    void setProtectionLists(const std::vector<int>& thresholds, const std::vector<int>& extraThresholds,
                            const std::vector<int>& delays,
                            const std::vector<XCReconnectionSequence>& sequences);
    // The relay's standard lists and the built-in sequences (used when the
    // relay reports no sequence of its own).
    void setStandardProtectionLists();

    void setChannelRequestLimitMs(uint32_t ms) { m_requestLimitMs = ms; }

    // Polling-thread side of the channel requests: takes a waiting request
    // (its code and a copy of the record to fill) and answers it.
    bool takeChannelRequest(int& code, CChannelCfg& work) { return m_request.take(code, work); }
    void finishChannelRequest(const CChannelCfg& filled, bool ok) { m_request.finish(filled, ok); }

private:
    mutable std::mutex m_listsMutex;
    std::vector<int> m_thresholds;
    std::vector<int> m_extraThresholds;
    std::vector<int> m_delays;
    std::vector<XCReconnectionSequence> m_sequences;
    std::atomic<uint32_t> m_requestLimitMs;
    XCRelayChannelRequest<CChannelCfg> m_request;
};
