/*
 * Places the defaulted constructor and destructor of XCDriverVarsDeviceJOFOR in this unit.
 */
#include "model/tables/XCDriverVarsDeviceJOFOR.h"

XCDriverVarsDeviceJOFOR::XCDriverVarsDeviceJOFOR() = default;

XCDriverVarsDeviceJOFOR::~XCDriverVarsDeviceJOFOR() = default;
