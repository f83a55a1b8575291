#pragma once

#include <cstdint>

#include "model/tables/XCDriverVarsTCPDevice.h"

// The variable table of the Wi-Fi energy meters ("VONOD", "VONODMONO",
// "VONODTRI", "VONODMAX", "VONODMAX2S", "VONODMAX3S", "VONODBOX" and
// "VONODBOXTRI"): the standard variables, the instantaneous electrical
// quantities of the shared builders (voltages, currents, frequencies,
// powers, power factors, energies with their beginning and end readings,
// distortion, harmonics of orders 1 to 9), then "AII" and the voltage phase
// angles "ANGLEVI1" to "ANGLEVI3". Every model has the whole table; the
// driver disables what its meter does not measure.
class XCDriverVarsTCPDeviceVONOD : public XCDriverVarsTCPDevice {
public:
    // Plain codes of the meter's own variables.
    enum : uint32_t { kCodeAII = 66, kCodeAngleV1 = 67, kCodeAngleV2 = 68, kCodeAngleV3 = 69 };

    XCDriverVarsTCPDeviceVONOD();
    ~XCDriverVarsTCPDeviceVONOD() override;

    bool createVariables() override;
};
