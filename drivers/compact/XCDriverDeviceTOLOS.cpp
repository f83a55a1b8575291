#include "drivers/compact/XCDriverDeviceTOLOS.h"

#include "drivers/compact/XCDriverVarsDeviceTOLOS.h"

XCDriverDeviceTOLOS::XCDriverDeviceTOLOS(bool extended)
    : XCDriverDevice(new XCDriverVarsDeviceTOLOS()), m_extended(extended) {}

XCDriverDeviceTOLOS::~XCDriverDeviceTOLOS() = default;
