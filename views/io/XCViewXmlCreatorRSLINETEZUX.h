#pragma once

#include "views/io/XCViewXmlCreatorRSLINEIoModule.h"

// The sheet of a TEZUX module (code 563): boxes of its 8 counters, 8 inputs
// and 6 switched outputs (weights 2, 2 and 5) and the module command button
// below. Its variables are found by family and channel.
class XCViewXmlCreatorRSLINETEZUX : public XCViewXmlCreatorRSLINEIoModule {
public:
    XCViewXmlCreatorRSLINETEZUX(XCDriver* owner, XCDriverRSLineModule* module,
                                const XCDriverLayoutMetrics* metrics);

    // The factory's creator function.
    static XCViewXmlCreatorRSLINEModule* create(XCDriver* owner, XCDriverRSLineModule* module,
                                                const XCDriverLayoutMetrics* metrics);

    XCDriverLayout* moduleContent(bool analog) override;
};
