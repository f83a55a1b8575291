#include "drivers/relays/XCDriverDeviceBAGIK.h"

XCDriverDeviceBAGIK::XCDriverDeviceBAGIK(XCDriverVars* table)
    : XCDriverDevice(table), m_requestLimitMs(kDefaultChannelRequestLimitMs) {}

XCDriverDeviceBAGIK::~XCDriverDeviceBAGIK() = default;

bool XCDriverDeviceBAGIK::readChannelConfig(CChannelCfg& cfg) {
    const int status = getStatus();
    if (status == STATUS_BADCONNECTION || status == STATUS_NOINIT)
        return false;
    return m_request.run(XCRelayChannelRequest<CChannelCfg>::kReadChannelConfig, cfg,
                         m_requestLimitMs.load());
}
