#include "drivers/parking/XCDriverVarsDeviceDISPLAY.h"

XCDriverVarsDeviceDISPLAY::XCDriverVarsDeviceDISPLAY() = default;

XCDriverVarsDeviceDISPLAY::~XCDriverVarsDeviceDISPLAY() = default;
