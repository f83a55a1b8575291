#pragma once

#include "drivers/relays/XCDriverDeviceTITO.h"
#include "selections/XCReadChannelSetupXmlCreatorDifferentialRelay.h"

// The channel set-up page of the TITO relay (see
// XCReadChannelSetupXmlCreatorDifferential).
class XCReadChannelSetupXmlCreatorTITO
    : public XCReadChannelSetupXmlCreatorDifferentialRelay<XCDriverDeviceTITO> {
public:
    XCReadChannelSetupXmlCreatorTITO(XCDriver* driver, const XCDriverLayoutMetrics* metrics);
    ~XCReadChannelSetupXmlCreatorTITO() override;
};
