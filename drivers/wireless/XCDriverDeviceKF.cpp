/*
 * Chooses the variable table for the base: a new plain one or the subclass's own.
 */
#include "drivers/wireless/XCDriverDeviceKF.h"

#include "model/tables/XCDriverVars.h"

XCDriverDeviceKF::XCDriverDeviceKF() : XCDriverDevice(new XCDriverVars()) {}

XCDriverDeviceKF::XCDriverDeviceKF(XCDriverVars* variables) : XCDriverDevice(variables) {}

XCDriverDeviceKF::~XCDriverDeviceKF() = default;
