/*
 * Defaults construction and destruction of the BABA table, adding no statements.
 */
#include "model/tables/XCDriverVarsDeviceBABA.h"

XCDriverVarsDeviceBABA::XCDriverVarsDeviceBABA() = default;

XCDriverVarsDeviceBABA::~XCDriverVarsDeviceBABA() = default;
