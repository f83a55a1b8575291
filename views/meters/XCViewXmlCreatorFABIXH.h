#pragma once

#include "views/meters/XCViewXmlCreatorFABIXO.h"

// The view of the FABIX H panel indicator: the FABIX O page with the
// model's own variable lists, four alarms and no reset box.
class XCViewXmlCreatorFABIXH : public XCViewXmlCreatorFABIXO {
public:
    XCViewXmlCreatorFABIXH(XCDriver* device, const XCDriverLayoutMetrics* metrics);
};
