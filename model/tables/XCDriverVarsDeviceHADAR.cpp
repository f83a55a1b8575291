/*
 * Gives XCDriverVarsDeviceHADAR its default construction and destruction, defined out of line.
 */
#include "model/tables/XCDriverVarsDeviceHADAR.h"

XCDriverVarsDeviceHADAR::XCDriverVarsDeviceHADAR() = default;

XCDriverVarsDeviceHADAR::~XCDriverVarsDeviceHADAR() = default;
