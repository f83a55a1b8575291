/*
 * Defines only defaulted construction and destruction; the table's behaviour is inherited.
 */
#include "drivers/wireless/XCDriverVarsDeviceKF.h"

XCDriverVarsDeviceKF::XCDriverVarsDeviceKF() = default;

XCDriverVarsDeviceKF::~XCDriverVarsDeviceKF() = default;
