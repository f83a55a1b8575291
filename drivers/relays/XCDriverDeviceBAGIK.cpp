#include "drivers/relays/XCDriverDeviceBAGIK.h"

XCDriverDeviceBAGIK::XCDriverDeviceBAGIK(XCDriverVars* table) : XCDriverDeviceRelay(table) {}

XCDriverDeviceBAGIK::~XCDriverDeviceBAGIK() = default;

bool XCDriverDeviceBAGIK::requestReadChannelCfg(CChannelCfg& cfg) {
    return acceptsChannelRequests() &&
           handOff(m_request, XCRelayChannelRequest<CChannelCfg>::kReadChannelConfig, cfg, false);
}
