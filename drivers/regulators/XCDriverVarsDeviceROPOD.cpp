#include "drivers/regulators/XCDriverVarsDeviceROPOD.h"

XCDriverVarsDeviceROPOD::XCDriverVarsDeviceROPOD() = default;

XCDriverVarsDeviceROPOD::~XCDriverVarsDeviceROPOD() = default;
