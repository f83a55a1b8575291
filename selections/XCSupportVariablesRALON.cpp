/*
 * Sets up the shared relay logic for four RALON channels with 40-pixel images; with no lamp or
 * text codes and both hooks null, the base writes just ShowDetectedVar1 to ShowDetectedVar4.
 */
#include "selections/XCSupportVariablesRALON.h"

#include "drivers/relays/XCDriverDeviceRALON.h"

namespace {

bool ralonAccepts(XCDriver* driver) {
    return dynamic_cast<XCDriverDeviceRALON*>(driver) != nullptr;
}

const RelaySupportModel kRALONSupportModel = {
    {L"RALON-status_grayed.png", L"RALON-status_on.png", L"RALON-status_on_alarm.png",
     L"RALON-status_off.png"},
    40,
    4,
    false,
    &ralonAccepts,
    nullptr,
    nullptr,
};

} // namespace

XCSupportVariablesRALON::XCSupportVariablesRALON() : XCSupportVariablesRelay(kRALONSupportModel) {}

XCSupportVariablesRALON::~XCSupportVariablesRALON() = default;
