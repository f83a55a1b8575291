/*
 * Defaults the constructor and destructor out of line, with no further logic.
 */
#include "model/tables/XCDriverVarsDeviceGF.h"

XCDriverVarsDeviceGF::XCDriverVarsDeviceGF() = default;

XCDriverVarsDeviceGF::~XCDriverVarsDeviceGF() = default;
