#include "drivers/charge_points/XCDriverVarsDeviceMEKES.h"

XCDriverVarsDeviceMEKES::XCDriverVarsDeviceMEKES() = default;

XCDriverVarsDeviceMEKES::~XCDriverVarsDeviceMEKES() = default;
