/*
 * Builds a module's variable table from a JSON description and derives each variable's value range
 * from the same record. The range rule is a static method that takes the record as an argument, so
 * it can serve a table of another class.
 */
#include "drivers/io_modules/XCDriverVarsRSLineModuleGIMAN.h"

#include <limits>

#include "model/config/DriverConfigRecord.h"
#include "model/tables/BuilderParts.h"
#include "model/tables/VariableInfo.h"
#include "model/tables/packVariableCode.h"
#include "foundation/sys/CoreException.h"

XCDriverVarsRSLineModuleGIMAN::XCDriverVarsRSLineModuleGIMAN(const DriverConfigRecord& config)
    : XCDriverVarsDevice(config) {
    if (config.driverName.isEmpty())
        throw Domain::CoreExceptionNS::CoreException(0, "Not loaded configuration!");
}

XCDriverVarsRSLineModuleGIMAN::~XCDriverVarsRSLineModuleGIMAN() = default;

bool XCDriverVarsRSLineModuleGIMAN::createVariables() {
    return createJsonVariables(L"XCDriverVarsRSLineModuleGIMAN");
}

void XCDriverVarsRSLineModuleGIMAN::setDescribedRange(const DriverConfigRecord& config, uint32_t code,
                                                      VariableInfo& info) {
    info.minimum = 0;
    info.maximum = std::numeric_limits<double>::max();
    // Only counters go on; other codes keep 0 to the largest double and get no text.
    if (!isStructuredCode(code) || variableCodeFamily(code) != FamilyCounter)
        return;
    info.enumTexts.push_back(XCString(TextDescription().id(24544).c_str()));
    info.enumValues.push_back(0);
    // The description keeps 1 / "Factor".
    const DriverConfigVariable described = config.findVariableByCode(code);
    // Multiplying by the kept reciprocal divides by "Factor": a "Maximum" of 1000 with a "Factor"
    // of 4 is kept as 0.25 and gives 250.
    info.maximum = described.maximum * described.factor;
}

bool XCDriverVarsRSLineModuleGIMAN::getVariableInfoWithRange(uint32_t code, VariableInfo& info) {
    if (!XCDriverVarsDevice::getVariableInfoWithRange(code, info))
        return false;
    setDescribedRange(getConfig(), code, info);
    return true;
}
