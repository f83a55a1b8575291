#include "views/meters/XCViewXmlCreatorFABIXH.h"

XCViewXmlCreatorFABIXH::XCViewXmlCreatorFABIXH(XCDriver* d, const XCDriverLayoutMetrics* m)
    : XCViewXmlCreatorFABIXO(d, m, kFABIXH) {}
