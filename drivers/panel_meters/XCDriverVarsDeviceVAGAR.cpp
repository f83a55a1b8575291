#include "drivers/panel_meters/XCDriverVarsDeviceVAGAR.h"

#include <cfloat>

#include "foundation/sys/CoreException.h"
#include "model/config/DriverConfigRecord.h"
#include "model/tables/BuilderParts.h"
#include "model/tables/VariableInfo.h"
#include "model/tables/packVariableCode.h"

XCDriverVarsDeviceVAGAR::XCDriverVarsDeviceVAGAR(const DriverConfigRecord& config)
    : XCDriverVarsDevice(config) {
    if (config.driverName.isEmpty())
        throw Domain::CoreExceptionNS::CoreException(0, "Not loaded configuration!");
}

XCDriverVarsDeviceVAGAR::~XCDriverVarsDeviceVAGAR() = default;

bool XCDriverVarsDeviceVAGAR::createVariables() {
    return createJsonVariables(L"XCDriverVarsDeviceVAGAR");
}

bool XCDriverVarsDeviceVAGAR::getVariableInfoWithRange(uint32_t code, VariableInfo& info) {
    if (!XCDriverVarsDevice::getVariableInfoWithRange(code, info))
        return false;
    const DriverConfigVariable described = DriverConfigRecord::findVariable(getConfig(), findVariable(code));
    info.maximum = DBL_MAX;
    info.minimum = 0.0;
    if (isStructuredCode(code) && variableCodeFamily(code) == FamilyCounter) {
        info.freeRange = 1;
        info.enumTexts.clear();
        info.enumValues.clear();
        info.enumTexts.push_back(XCString(TextDescription().id(24544).c_str()));
        info.enumValues.push_back(0);
        info.maximum = described.maximum * described.factor;
    }
    return true;
}
