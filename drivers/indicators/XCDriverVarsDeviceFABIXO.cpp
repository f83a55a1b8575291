#include "drivers/indicators/XCDriverVarsDeviceFABIXO.h"

XCDriverVarsDeviceFABIXO::XCDriverVarsDeviceFABIXO() = default;

XCDriverVarsDeviceFABIXO::~XCDriverVarsDeviceFABIXO() = default;
