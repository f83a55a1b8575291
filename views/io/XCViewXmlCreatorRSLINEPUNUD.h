#pragma once

#include "views/io/XCViewXmlCreatorRSLINEIoModule.h"

// The sheet of a PUNUD module. The analog variant (556) shows boxes of its
// analog inputs, voltage outputs and current outputs (bars in the ANALOG
// form); the digital variants (557 T, 558 R, 559 RV) boxes of counters,
// inputs and switched outputs, whose counters and inputs follow the input
// modes; T's outputs also follow their modes and have a fourth button. Its
// variables are named by the standard mnemonics ("C1", "DI1MODE", "AII1").
class XCViewXmlCreatorRSLINEPUNUD : public XCViewXmlCreatorRSLINEIoModule {
public:
    XCViewXmlCreatorRSLINEPUNUD(XCDriver* owner, XCDriverRSLineModule* module,
                                const XCDriverLayoutMetrics* metrics);

    // The factory's creator function (every variant).
    static XCViewXmlCreatorRSLINEModule* create(XCDriver* owner, XCDriverRSLineModule* module,
                                                const XCDriverLayoutMetrics* metrics);

    XCDriverLayout* moduleContent(bool analog) override;

    // The analog row of magnitude 52 (input), 154 (voltage output) or 155
    // (current output) of channel n: [gap 10, caption and unit 40, gap S1,
    // bar (analog) or value 40, gap 10]; null when it does not bind.
    XCDriverLayout* buildAnalogRow(int magnitude, int n, bool analog);

protected:
    XCWString channelCode(Role role, int n) const override;
};
