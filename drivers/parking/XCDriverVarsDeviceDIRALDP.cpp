#include "drivers/parking/XCDriverVarsDeviceDIRALDP.h"

XCDriverVarsDeviceDIRALDP::XCDriverVarsDeviceDIRALDP() = default;

XCDriverVarsDeviceDIRALDP::~XCDriverVarsDeviceDIRALDP() = default;
