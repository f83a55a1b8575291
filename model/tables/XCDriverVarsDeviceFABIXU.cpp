/*
 * Leaves setup and teardown of the FABIXU table to the compiler.
 */
#include "model/tables/XCDriverVarsDeviceFABIXU.h"

XCDriverVarsDeviceFABIXU::XCDriverVarsDeviceFABIXU() = default;

XCDriverVarsDeviceFABIXU::~XCDriverVarsDeviceFABIXU() = default;
