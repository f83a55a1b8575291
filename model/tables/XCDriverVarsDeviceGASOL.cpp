/*
 * Defaults the GASOL table's constructor and destructor without statements of its own.
 */
#include "model/tables/XCDriverVarsDeviceGASOL.h"

XCDriverVarsDeviceGASOL::XCDriverVarsDeviceGASOL() = default;

XCDriverVarsDeviceGASOL::~XCDriverVarsDeviceGASOL() = default;
