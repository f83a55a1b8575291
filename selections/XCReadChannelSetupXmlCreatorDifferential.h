#pragma once

#include <cstdint>

#include "selections/XCReadChannelSetupXmlCreatorRelay.h"

// The channel set-up pages of the differential relays TITO and BAGIK
// (channels 1 to 8): one channel box with the type, the threshold and
// delay lists (with the relay's free threshold and delay), the output and,
// when the relay reconnects, its reconnection settings; BAGIK adds its
// work mode and, in relay mode, the latch, the detection level and the
// off-delay list. One dependency: the 30 mA threshold disables the delay
// code 1. The models differ by their table (RelayDifferentialModel).
struct RelayDifferentialModel {
    // BAGIK: work modes, captioned pairs, the longer delay list.
    bool workModes;
};

// A channel record of either model (BAGIK's fields; TITO leaves the
// BAGIK-only fields 0).
struct RelayDifferentialChannel {
    int32_t channel = 0;
    int32_t type = 0;
    int32_t threshold = 0;
    int32_t delay = 0;
    int32_t delayOff = 0;
    int32_t relay = 0;
    int32_t reconnectionTime = 0;
    int32_t reconnectionNumber = 0;
    int32_t reconnectionType = 0;
    int32_t workMode = 0;
    int32_t hasLatch = 0;
    int32_t relayDetection = 0;
    int32_t userCurrent = 0;
    int32_t userDelay = 0;
};

class XCReadChannelSetupXmlCreatorDifferential : public XCReadChannelSetupXmlCreatorRelay {
public:
    XCReadChannelSetupXmlCreatorDifferential(XCDriver* driver, const XCDriverLayoutMetrics* metrics,
                                             const RelayDifferentialModel& model);
    ~XCReadChannelSetupXmlCreatorDifferential() override;

protected:
    int secondMessageId() const override { return 32207; }
    XCDriverLayout* wrapChannelBox(XCDriverControlBox* box) override;
    XCDriverControlBox* buildChannel(int channel) override;

    // The channel box of a record; reconnection: the relay reports its
    // reconnection settings.
    XCDriverControlBox* buildDifferentialBox(const RelayDifferentialChannel& record, int channel,
                                             bool reconnection);
    virtual bool isReconnectionEnabled() const = 0;

    RelayDifferentialChannel record;

private:
    const RelayDifferentialModel& model;
};
