#pragma once

#include "model/tables/XCDriverVarsDevice.h"

// The variable table of the TOLOS compact analyser (types "TOLOS" and
// "TOLOSEXTENDED"), built from the shared builders of standard electrical
// variables: voltages, currents, active power and power factor with their
// maxima and minima, instantaneous reactive and apparent power, frequency,
// distortion, maximum demand (present and maximum), energies with their
// beginning and end readings (tariffs 1 and 2 consumed only), harmonics of
// orders 1 to 15 per phase with their spectra, two alarm states, relay
// outputs and inputs, and the reset commands of energy, maximum demand and
// maxima/minima. The plain model's driver disables what it does not
// measure at identification.
class XCDriverVarsDeviceTOLOS : public XCDriverVarsDevice {
public:
    XCDriverVarsDeviceTOLOS();
    ~XCDriverVarsDeviceTOLOS() override;

    // The standard variables, then the model's; false (nothing added) when
    // the base fails.
    bool createVariables() override;
};
