/*
 * Defines only defaulted construction and destruction; the table's behaviour is inherited.
 */
#include "drivers/wireless/XCDriverVarsDeviceRFGateway.h"

XCDriverVarsDeviceRFGateway::XCDriverVarsDeviceRFGateway() = default;

XCDriverVarsDeviceRFGateway::~XCDriverVarsDeviceRFGateway() = default;
