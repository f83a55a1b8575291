/*
 * Builds the TITO variable table with constructor argument 2.
 */
#include "drivers/relays/XCDriverVarsDeviceBAGIK.h"

XCDriverVarsDeviceBAGIK::XCDriverVarsDeviceBAGIK() : XCDriverVarsDeviceTITO(2) {}

XCDriverVarsDeviceBAGIK::~XCDriverVarsDeviceBAGIK() = default;
