/*
 * Compiles the BAGIK table's defaulted constructor and destructor out of line.
 */
#include "model/tables/XCDriverVarsDeviceBAGIK.h"

XCDriverVarsDeviceBAGIK::XCDriverVarsDeviceBAGIK() = default;

XCDriverVarsDeviceBAGIK::~XCDriverVarsDeviceBAGIK() = default;
