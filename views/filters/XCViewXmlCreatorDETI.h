#pragma once

#include "views/filters/XCViewXmlCreatorVULIN.h"

// The view of a DETI radio sensor: the VULIN's view on the DETI's table
// (two temperatures), with boxes of its two digital inputs and of its two
// counters with their reset buttons.
class XCViewXmlCreatorDETI : public XCViewXmlCreatorVULIN {
public:
    XCViewXmlCreatorDETI(XCDriver* device, const XCDriverLayoutMetrics* metrics);
    ~XCViewXmlCreatorDETI() override;
};
