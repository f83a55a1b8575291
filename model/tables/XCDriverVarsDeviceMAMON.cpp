/*
 * Defines the defaulted constructor and destructor of the XCDriverVarsDeviceMAMON table.
 */
#include "model/tables/XCDriverVarsDeviceMAMON.h"

XCDriverVarsDeviceMAMON::XCDriverVarsDeviceMAMON() = default;

XCDriverVarsDeviceMAMON::~XCDriverVarsDeviceMAMON() = default;
