/*
 * Defines the defaulted constructor and destructor of the XCDriverVarsDeviceRALON table.
 */
#include "model/tables/XCDriverVarsDeviceRALON.h"

XCDriverVarsDeviceRALON::XCDriverVarsDeviceRALON() = default;

XCDriverVarsDeviceRALON::~XCDriverVarsDeviceRALON() = default;
