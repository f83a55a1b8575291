/*
 * Defines the defaulted constructor and destructor of the XCDriverVarsDeviceREJES table.
 */
#include "model/tables/XCDriverVarsDeviceREJES.h"

XCDriverVarsDeviceREJES::XCDriverVarsDeviceREJES() = default;

XCDriverVarsDeviceREJES::~XCDriverVarsDeviceREJES() = default;
