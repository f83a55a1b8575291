#pragma once

#include "views/meters/XCViewXmlCreatorGEPED.h"

// The view of the GEPEDEolico analyser (XCDriverTCPDeviceGEPEDEolico):
// the GEPED view with its own status images and graph buttons (waveforms
// FOXV and FOXA, no swell group), the energies shown with factor 0 and three
// decimals whatever their variables say, no GSM row, and its own support
// variables.
class XCViewXmlCreatorGEPEDEolico : public XCViewXmlCreatorGEPED {
public:
    static const Model kGepedEolicoModel;

    XCViewXmlCreatorGEPEDEolico(XCDriver* device, const XCDriverLayoutMetrics* metrics);
    ~XCViewXmlCreatorGEPEDEolico() override;
};
