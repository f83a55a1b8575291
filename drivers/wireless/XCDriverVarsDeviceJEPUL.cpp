/*
 * Defines only defaulted construction and destruction; the table's behaviour is inherited.
 */
#include "drivers/wireless/XCDriverVarsDeviceJEPUL.h"

XCDriverVarsDeviceJEPUL::XCDriverVarsDeviceJEPUL() = default;

XCDriverVarsDeviceJEPUL::~XCDriverVarsDeviceJEPUL() = default;
