/*
 * Defines only construction and destruction; the base creates all the variables.
 */
#include "drivers/charge_points/XCDriverVarsDeviceJUBEX.h"

XCDriverVarsDeviceJUBEX::XCDriverVarsDeviceJUBEX() = default;

XCDriverVarsDeviceJUBEX::~XCDriverVarsDeviceJUBEX() = default;
