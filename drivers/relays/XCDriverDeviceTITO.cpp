#include "drivers/relays/XCDriverDeviceTITO.h"

XCDriverDeviceTITO::XCDriverDeviceTITO(XCDriverVars* table)
    : XCDriverDevice(table), m_requestLimitMs(kDefaultChannelRequestLimitMs) {}

XCDriverDeviceTITO::~XCDriverDeviceTITO() = default;

bool XCDriverDeviceTITO::readChannelConfig(CChannelCfg& cfg) {
    const int status = getStatus();
    if (status == STATUS_BADCONNECTION || status == STATUS_NOINIT)
        return false;
    return m_request.run(XCRelayChannelRequest<CChannelCfg>::kReadChannelConfig, cfg,
                         m_requestLimitMs.load());
}
