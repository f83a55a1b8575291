#pragma once

#include "views/io/XCViewXmlCreatorRSLINEIoModule.h"

// The sheet of a GIMAN module (code 561): 20 inputs with their pulse
// counters in two boxes of ten (counters beside inputs) and the module
// command button below. Its variables are found by family and channel.
class XCViewXmlCreatorRSLINEGIMAN : public XCViewXmlCreatorRSLINEIoModule {
public:
    XCViewXmlCreatorRSLINEGIMAN(XCDriver* owner, XCDriverRSLineModule* module,
                                const XCDriverLayoutMetrics* metrics);

    // The factory's creator function.
    static XCViewXmlCreatorRSLINEModule* create(XCDriver* owner, XCDriverRSLineModule* module,
                                                const XCDriverLayoutMetrics* metrics);

    XCDriverLayout* moduleContent(bool analog) override;
};
