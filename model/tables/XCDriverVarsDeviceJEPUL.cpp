/*
 * Defines XCDriverVarsDeviceJEPUL's constructor and destructor, both with default behaviour.
 */
#include "model/tables/XCDriverVarsDeviceJEPUL.h"

XCDriverVarsDeviceJEPUL::XCDriverVarsDeviceJEPUL() = default;

XCDriverVarsDeviceJEPUL::~XCDriverVarsDeviceJEPUL() = default;
