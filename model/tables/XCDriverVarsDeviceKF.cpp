/*
 * Defines the defaulted constructor and destructor of XCDriverVarsDeviceKF out of line.
 */
#include "model/tables/XCDriverVarsDeviceKF.h"

XCDriverVarsDeviceKF::XCDriverVarsDeviceKF() = default;

XCDriverVarsDeviceKF::~XCDriverVarsDeviceKF() = default;
