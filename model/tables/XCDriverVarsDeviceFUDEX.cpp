/*
 * Lets the compiler generate construction and destruction of the FUDEX table.
 */
#include "model/tables/XCDriverVarsDeviceFUDEX.h"

XCDriverVarsDeviceFUDEX::XCDriverVarsDeviceFUDEX() = default;

XCDriverVarsDeviceFUDEX::~XCDriverVarsDeviceFUDEX() = default;
