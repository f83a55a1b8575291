#include "drivers/io_modules/XCDriverVarsDeviceNOBAX.h"

XCDriverVarsDeviceNOBAX::XCDriverVarsDeviceNOBAX() = default;

XCDriverVarsDeviceNOBAX::~XCDriverVarsDeviceNOBAX() = default;
