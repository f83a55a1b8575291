#include "drivers/panel_meters/XCDriverVarsDevicePEGER.h"

XCDriverVarsDevicePEGER::XCDriverVarsDevicePEGER() = default;

XCDriverVarsDevicePEGER::~XCDriverVarsDevicePEGER() = default;
