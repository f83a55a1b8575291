#include "drivers/io_modules/XCDriverVarsDeviceVISAL.h"

XCDriverVarsDeviceVISAL::XCDriverVarsDeviceVISAL() = default;

XCDriverVarsDeviceVISAL::~XCDriverVarsDeviceVISAL() = default;
