/*
 * Supplies the kFABIXU table to the FABIX O view, which does all the building.
 */
#include "views/meters/XCViewXmlCreatorFABIXU.h"

XCViewXmlCreatorFABIXU::XCViewXmlCreatorFABIXU(XCDriver* d, const XCDriverLayoutMetrics* m)
    : XCViewXmlCreatorFABIXO(d, m, kFABIXU) {}
