#include "drivers/generic/XCDriverVarsDeviceGIEC.h"

XCDriverVarsDeviceGIEC::XCDriverVarsDeviceGIEC() = default;

XCDriverVarsDeviceGIEC::~XCDriverVarsDeviceGIEC() = default;
