#include "drivers/quality_analysers/XCDriverVarsDeviceGEPED.h"

XCDriverVarsDeviceGEPED::XCDriverVarsDeviceGEPED() = default;

XCDriverVarsDeviceGEPED::~XCDriverVarsDeviceGEPED() = default;
