#pragma once

#include "selections/XCSupportVariablesGEPED.h"

// The phasor angles of the GEPEDEolico analyser (XCDriverTCPDeviceGEPEDEolico)
// for its device-state answer and its view's phasor diagram; the GEPED
// support variables without the GSM state.
class XCSupportVariablesGEPEDEolico : public XCSupportVariablesGEPED {
public:
    XCSupportVariablesGEPEDEolico();
    ~XCSupportVariablesGEPEDEolico() override;
};
