#include "drivers/energy_meters/XCDriverVarsDeviceHEMUN.h"

XCDriverVarsDeviceHEMUN::XCDriverVarsDeviceHEMUN() = default;

XCDriverVarsDeviceHEMUN::~XCDriverVarsDeviceHEMUN() = default;
