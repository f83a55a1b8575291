/*
 * Leaves setup and teardown of the BOKOS table to the compiler.
 */
#include "model/tables/XCDriverVarsDeviceBOKOS.h"

XCDriverVarsDeviceBOKOS::XCDriverVarsDeviceBOKOS() = default;

XCDriverVarsDeviceBOKOS::~XCDriverVarsDeviceBOKOS() = default;
