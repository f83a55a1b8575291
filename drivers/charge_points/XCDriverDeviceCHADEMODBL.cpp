/*
 * Defines a constructor that passes its variable table on and a `create` that returns null.
 */
#include "drivers/charge_points/XCDriverDeviceCHADEMODBL.h"

XCDriverDeviceCHADEMODBL::XCDriverDeviceCHADEMODBL(XCDriverVars* variables) : XCDriverDevice(variables) {}

XCDriverDeviceCHADEMODBL::~XCDriverDeviceCHADEMODBL() = default;

XCDriver* XCDriverDeviceCHADEMODBL::create() {
    return nullptr;
}
