/*
 * Gives the ZMS variable table its defaulted constructor and destructor.
 */
#include "drivers/charge_points/XCDriverVarsDeviceZMs.h"

XCDriverVarsDeviceZMs::XCDriverVarsDeviceZMs() = default;

XCDriverVarsDeviceZMs::~XCDriverVarsDeviceZMs() = default;
