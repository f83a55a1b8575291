/*
 * Gives the GIEC table a compiler-generated constructor and destructor, defined here.
 */
#include "model/tables/XCDriverVarsDeviceGIEC.h"

XCDriverVarsDeviceGIEC::XCDriverVarsDeviceGIEC() = default;

XCDriverVarsDeviceGIEC::~XCDriverVarsDeviceGIEC() = default;
