#include "drivers/relays/XCDriverDeviceTITO.h"

XCDriverDeviceTITO::XCDriverDeviceTITO(XCDriverVars* table) : XCDriverDeviceRelay(table) {}

XCDriverDeviceTITO::~XCDriverDeviceTITO() = default;

bool XCDriverDeviceTITO::requestReadChannelCfg(CChannelCfg& cfg) {
    return acceptsChannelRequests() &&
           handOff(m_request, XCRelayChannelRequest<CChannelCfg>::kReadChannelConfig, cfg, false);
}
