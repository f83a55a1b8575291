#include "drivers/relays/XCDriverVarsDeviceBAGIK.h"

XCDriverVarsDeviceBAGIK::XCDriverVarsDeviceBAGIK() = default;

XCDriverVarsDeviceBAGIK::~XCDriverVarsDeviceBAGIK() = default;
