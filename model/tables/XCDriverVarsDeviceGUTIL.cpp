/*
 * Constructs and destroys the GUTIL table with the compiler's default steps.
 */
#include "model/tables/XCDriverVarsDeviceGUTIL.h"

XCDriverVarsDeviceGUTIL::XCDriverVarsDeviceGUTIL() = default;

XCDriverVarsDeviceGUTIL::~XCDriverVarsDeviceGUTIL() = default;
