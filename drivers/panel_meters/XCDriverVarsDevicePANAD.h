#pragma once

#include <cstdint>

#include "model/tables/XCDriverVarsDevice.h"

// The variable table of the PANAD multifunction meter with earth-leakage
// protection: voltages, currents, the four powers and the power factors per
// phase and in total, each also in the exported direction (the N names);
// frequency; an analogue input in degrees Celsius; their maxima and minima;
// the energies with their readings at the beginning and the end of each
// record period; maximum demand; the leakage current; a state word; ten
// forceable outputs and ten inputs. Plain codes 0 to 241.
class XCDriverVarsDevicePANAD : public XCDriverVarsDevice {
public:
    enum : uint32_t {
        kCodeAnalogInput = 47,
        kCodeAnalogInputMax = 95,
        kCodeAnalogInputMin = 143,
        kCodeEnergies = 144,
        kCodeLeakage = 220,
        kCodeState = 221,
        kCodeDO1 = 222,
        kCodeDI1 = 232,
        kCodeLast = 241
    };

    XCDriverVarsDevicePANAD();
    ~XCDriverVarsDevicePANAD() override;

    bool createVariables() override;
    // The outputs choose between off and on; every other code takes any
    // value from 0.
    bool getVariableInfoWithRange(uint32_t code, VariableInfo& info) override;
};
