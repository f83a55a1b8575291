/*
 * Reuses the GEPED phasor logic for another driver type by giving the base class its own type test
 * and switching the GSM state off.
 */
#include "selections/XCSupportVariablesGEPEDEolico.h"

#include "drivers/tcp/XCDriverTCPDeviceGEPEDEolico.h"

namespace {

bool isGepedEolico(const XCDriver* driver) {
    return dynamic_cast<const XCDriverTCPDeviceGEPEDEolico*>(driver) != nullptr;
}

} // namespace

XCSupportVariablesGEPEDEolico::XCSupportVariablesGEPEDEolico()
    : XCSupportVariablesGEPED(&isGepedEolico, false) {}

XCSupportVariablesGEPEDEolico::~XCSupportVariablesGEPEDEolico() {}
