#include "drivers/parking/XCDriverVarsDeviceDIRAL.h"

XCDriverVarsDeviceDIRAL::XCDriverVarsDeviceDIRAL() = default;

XCDriverVarsDeviceDIRAL::~XCDriverVarsDeviceDIRAL() = default;
