#include "drivers/charge_points/XCDriverVarsDeviceZM.h"

XCDriverVarsDeviceZM::XCDriverVarsDeviceZM() = default;

XCDriverVarsDeviceZM::~XCDriverVarsDeviceZM() = default;
