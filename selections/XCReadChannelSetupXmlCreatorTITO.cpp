/*
 * Binds the differential relays' shared channel set-up page to the TITO device by handing the base
 * a model constant and the record reader for that device's channel configuration.
 */
#include "selections/XCReadChannelSetupXmlCreatorTITO.h"

namespace {

const RelayDifferentialModel kTITOSetupModel = {false};

} // namespace

XCReadChannelSetupXmlCreatorTITO::XCReadChannelSetupXmlCreatorTITO(XCDriver* driver,
                                                                   const XCDriverLayoutMetrics* metrics)
    : XCReadChannelSetupXmlCreatorDifferentialRelay(
          driver, metrics, kTITOSetupModel, differentialChannelRecord<XCDriverDeviceTITO::CChannelCfg>) {}

XCReadChannelSetupXmlCreatorTITO::~XCReadChannelSetupXmlCreatorTITO() = default;
