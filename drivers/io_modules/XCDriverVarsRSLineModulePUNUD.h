#pragma once

#include "model/tables/XCDriverVarsDevice.h"

// The variable table of the driver type "RSLINEPUNUD" (pulse concentrator and I/O module family):
// the standard variables, then four channels of analog inputs AII<n>, voltage and current outputs
// AOVI<n> and AOAI<n>, digital inputs DI<n> with their modes DI<n>MODE, digital outputs DO<n> with
// their modes DO<n>MODE and pulse outputs DOP<n>, counters C<n> with C<n>B and C<n>E, and the
// values EDO1 to EDO4 (plain codes 0 to 3). The module's variant disables what it lacks.
class XCDriverVarsRSLineModulePUNUD : public XCDriverVarsDevice {
public:
    XCDriverVarsRSLineModulePUNUD();
    ~XCDriverVarsRSLineModulePUNUD() override;

    bool createVariables() override;
    // Range 0 to the largest double; the EDO values (codes 0 to 4) up to 1e12, counters up to
    // 1e12 with the text 24544 for 0, input modes with the texts 35600 (0) and 34541 (1).
    bool getVariableInfoWithRange(uint32_t code, VariableInfo& info) override;
};
