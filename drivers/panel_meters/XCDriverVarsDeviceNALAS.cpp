#include "drivers/panel_meters/XCDriverVarsDeviceNALAS.h"

XCDriverVarsDeviceNALAS::XCDriverVarsDeviceNALAS() = default;

XCDriverVarsDeviceNALAS::~XCDriverVarsDeviceNALAS() = default;
