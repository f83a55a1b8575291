/*
 * Keeps XCDriverVarsDeviceKILAN's defaulted constructor and destructor out of its header.
 */
#include "model/tables/XCDriverVarsDeviceKILAN.h"

XCDriverVarsDeviceKILAN::XCDriverVarsDeviceKILAN() = default;

XCDriverVarsDeviceKILAN::~XCDriverVarsDeviceKILAN() = default;
