#include "drivers/relays/XCDriverVarsDeviceRALON.h"

XCDriverVarsDeviceRALON::XCDriverVarsDeviceRALON() = default;

XCDriverVarsDeviceRALON::~XCDriverVarsDeviceRALON() = default;
