#include "selections/XCReadChannelSetupXmlCreatorBAGIK.h"

namespace {

const RelayDifferentialModel kBAGIKSetupModel = {true};

RelayDifferentialChannel BAGIKChannelRecord(const XCDriverDeviceBAGIK::CChannelCfg& cfg) {
    RelayDifferentialChannel out = differentialChannelRecord(cfg);
    out.delayOff = cfg.delayOff;
    out.workMode = cfg.workMode;
    out.hasLatch = cfg.hasLatch;
    out.relayDetection = cfg.relayDetection;
    return out;
}

} // namespace

XCReadChannelSetupXmlCreatorBAGIK::XCReadChannelSetupXmlCreatorBAGIK(XCDriver* driver,
                                                                     const XCDriverLayoutMetrics* metrics)
    : XCReadChannelSetupXmlCreatorDifferentialRelay(driver, metrics, kBAGIKSetupModel, BAGIKChannelRecord) {}

XCReadChannelSetupXmlCreatorBAGIK::~XCReadChannelSetupXmlCreatorBAGIK() = default;
