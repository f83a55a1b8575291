#include "drivers/charge_points/XCDriverVarsDeviceTAGREADER.h"

XCDriverVarsDeviceTAGREADER::XCDriverVarsDeviceTAGREADER() = default;

XCDriverVarsDeviceTAGREADER::~XCDriverVarsDeviceTAGREADER() = default;
