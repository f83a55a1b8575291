#include "drivers/io_modules/XCDriverVarsDeviceBevux.h"

XCDriverVarsDeviceBevux::XCDriverVarsDeviceBevux() = default;

XCDriverVarsDeviceBevux::~XCDriverVarsDeviceBevux() = default;
