#pragma once

#include "model/tables/XCDriverVarsVirtual.h"

// The variable table of an event-variables driver ("R$EVE", one per event of
// the event engine): the standard variables, then ST (code 0, 1 while the
// event is active) and TACT (code 1, seconds since the activation while
// active). Both are live values, not stored, with the use-flag bits 4
// (SCADA) and 2 (EVENT). The counters CACT, CDIS, CTIM and CACK are added by
// the driver according to the event's settings (addEventStateVariables,
// addEventAckVariable).
class XCDriverVarsVirtualEventsVariables : public XCDriverVarsVirtual {
public:
    enum : uint32_t { kSt = 0, kTact = 1, kCact = 2, kCdis = 3, kCack = 4, kCtim = 5 };

    XCDriverVarsVirtualEventsVariables();
    ~XCDriverVarsVirtualEventsVariables() override;

    bool createVariables() override;
};
