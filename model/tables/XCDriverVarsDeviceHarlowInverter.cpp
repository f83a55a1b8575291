/*
 * Holds the out-of-line defaulted constructor and destructor of XCDriverVarsDeviceHarlowInverter.
 */
#include "model/tables/XCDriverVarsDeviceHarlowInverter.h"

XCDriverVarsDeviceHarlowInverter::XCDriverVarsDeviceHarlowInverter() = default;

XCDriverVarsDeviceHarlowInverter::~XCDriverVarsDeviceHarlowInverter() = default;
