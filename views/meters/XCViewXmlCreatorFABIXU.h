#pragma once

#include "views/meters/XCViewXmlCreatorFABIXO.h"

// The view of the FABIX U panel indicator: the FABIX O page with the
// model's own variable lists, four alarms and no reset box.
class XCViewXmlCreatorFABIXU : public XCViewXmlCreatorFABIXO {
public:
    XCViewXmlCreatorFABIXU(XCDriver* device, const XCDriverLayoutMetrics* metrics);
};
