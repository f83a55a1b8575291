/*
 * Defines the defaulted constructor and destructor of the XCDriverVarsDevicePOSEL table.
 */
#include "model/tables/XCDriverVarsDevicePOSEL.h"

XCDriverVarsDevicePOSEL::XCDriverVarsDevicePOSEL() = default;

XCDriverVarsDevicePOSEL::~XCDriverVarsDevicePOSEL() = default;
