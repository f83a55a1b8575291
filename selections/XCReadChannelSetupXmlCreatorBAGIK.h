#pragma once

#include "drivers/relays/XCDriverDeviceBAGIK.h"
#include "selections/XCReadChannelSetupXmlCreatorDifferentialRelay.h"

// The channel set-up page of the BAGIK relay (see
// XCReadChannelSetupXmlCreatorDifferential).
class XCReadChannelSetupXmlCreatorBAGIK
    : public XCReadChannelSetupXmlCreatorDifferentialRelay<XCDriverDeviceBAGIK> {
public:
    XCReadChannelSetupXmlCreatorBAGIK(XCDriver* driver, const XCDriverLayoutMetrics* metrics);
    ~XCReadChannelSetupXmlCreatorBAGIK() override;
};
