#include "drivers/regulators/XCDriverVarsDeviceBOKOS.h"

XCDriverVarsDeviceBOKOS::XCDriverVarsDeviceBOKOS() = default;

XCDriverVarsDeviceBOKOS::~XCDriverVarsDeviceBOKOS() = default;
