#include "drivers/io_modules/XCDriverVarsDeviceVISALA.h"

XCDriverVarsDeviceVISALA::XCDriverVarsDeviceVISALA() = default;

XCDriverVarsDeviceVISALA::~XCDriverVarsDeviceVISALA() = default;
