/*
 * Defines the defaulted constructor and destructor of XCDriverVarsDeviceHEMUN outside its header.
 */
#include "model/tables/XCDriverVarsDeviceHEMUN.h"

XCDriverVarsDeviceHEMUN::XCDriverVarsDeviceHEMUN() = default;

XCDriverVarsDeviceHEMUN::~XCDriverVarsDeviceHEMUN() = default;
