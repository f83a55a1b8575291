/*
 * Defines the defaulted constructor and destructor of the XCDriverVarsDeviceVISAL table.
 */
#include "model/tables/XCDriverVarsDeviceVISAL.h"

XCDriverVarsDeviceVISAL::XCDriverVarsDeviceVISAL() = default;

XCDriverVarsDeviceVISAL::~XCDriverVarsDeviceVISAL() = default;
