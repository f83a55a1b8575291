/*
 * Connects the TITO's own channel record to the eight-channel base class, which works on a neutral
 * ChannelWork. A caller's request is checked, then waits in m_request; the polling side takes it
 * as ChannelWork and hands the result back the same way.
 */
#include "drivers/relays/XCDriverDeviceTITO.h"

#include "drivers/relays/XCDriverVarsDeviceTITO.h"

namespace {

const XCDriverDeviceEightChannelRelay::Model kTitoModel = {338, true, false, 20.0, "DrvTITO"};

// Copies field by field and must mirror finishChannelWork: a field left out of either one would
// arrive as its default.
XCDriverDeviceEightChannelRelay::ChannelWork titoWork(const XCDriverDeviceTITO::CChannelCfg& cfg) {
    XCDriverDeviceEightChannelRelay::ChannelWork work;
    work.channel = cfg.channel;
    work.type = cfg.type;
    work.threshold = cfg.threshold;
    work.delay = cfg.delay;
    work.relay = cfg.relay;
    work.reconnectionTime = cfg.reconnectionTime;
    work.reconnectionNumber = cfg.reconnectionNumber;
    work.reconnectionType = cfg.reconnectionType;
    work.userCurrent = cfg.userCurrent;
    work.userDelay = cfg.userDelay;
    return work;
}

} // namespace

XCDriverDeviceTITO::XCDriverDeviceTITO() : XCDriverDeviceTITO(new XCDriverVarsDeviceTITO()) {}

XCDriverDeviceTITO::XCDriverDeviceTITO(XCDriverVars* table)
    : XCDriverDeviceEightChannelRelay(table, kTitoModel) {}

XCDriverDeviceTITO::~XCDriverDeviceTITO() = default;

bool XCDriverDeviceTITO::requestReadChannelCfg(CChannelCfg& cfg) {
    return acceptsChannelRequests() && cfg.channel >= 1 && cfg.channel <= kChannels &&
           handOff(m_request, XCRelayChannelRequest<CChannelCfg>::kReadChannelConfig, cfg, false);
}

// The shared check judges the converted copy before anything is queued. The last argument is true
// because the status can fall back to STATUS_NOINIT after the first test; the request is then held
// until the relay is identified.
bool XCDriverDeviceTITO::requestWriteChannelCfg(CChannelCfg& cfg) {
    return acceptsChannelRequests() && acceptsChannelWrite(titoWork(cfg)) &&
           handOff(m_request, XCRelayChannelRequest<CChannelCfg>::kWriteChannelConfig, cfg, true);
}

bool XCDriverDeviceTITO::takeChannelWork(int& code, ChannelWork& work) {
    CChannelCfg cfg;
    if (!takeChannelRequest(code, cfg))
        return false;
    work = titoWork(cfg);
    return true;
}

// Starts from a fresh record, so the caller gets only what is copied here.
void XCDriverDeviceTITO::finishChannelWork(const ChannelWork& work, bool ok) {
    CChannelCfg cfg(work.channel);
    cfg.type = work.type;
    cfg.threshold = work.threshold;
    cfg.delay = work.delay;
    cfg.relay = work.relay;
    cfg.reconnectionTime = work.reconnectionTime;
    cfg.reconnectionNumber = work.reconnectionNumber;
    cfg.reconnectionType = work.reconnectionType;
    cfg.userCurrent = work.userCurrent;
    cfg.userDelay = work.userDelay;
    finishChannelRequest(cfg, ok);
}
