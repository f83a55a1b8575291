#include "drivers/relays/XCDriverVarsDeviceTITO.h"

XCDriverVarsDeviceTITO::XCDriverVarsDeviceTITO() = default;

XCDriverVarsDeviceTITO::~XCDriverVarsDeviceTITO() = default;
