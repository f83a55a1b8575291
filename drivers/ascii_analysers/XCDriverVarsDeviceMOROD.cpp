#include "drivers/ascii_analysers/XCDriverVarsDeviceMOROD.h"

XCDriverVarsDeviceMOROD::XCDriverVarsDeviceMOROD() = default;

XCDriverVarsDeviceMOROD::~XCDriverVarsDeviceMOROD() = default;
