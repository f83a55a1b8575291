#include "drivers/panel_analysers/XCDriverVarsDeviceFIJUK.h"

#include "drivers/panel_analysers/AnalyserVariableTable.h"

namespace {

// No earth leakage, analog or digital inputs; the three-phase apparent power
// is stored with the code bits 0x1000; harmonics go to order 31.
const AnalyserTableShape kFijukShape = {false, false, 0x1000, 31, false};

} // namespace

XCDriverVarsDeviceFIJUK::XCDriverVarsDeviceFIJUK() = default;

XCDriverVarsDeviceFIJUK::~XCDriverVarsDeviceFIJUK() = default;

bool XCDriverVarsDeviceFIJUK::createVariables() {
    if (!XCDriverVarsDevice::createVariables())
        return false;
    addAnalyserVariables(*this, kFijukShape);
    return true;
}

bool XCDriverVarsDeviceFIJUK::getVariableInfoWithRange(uint32_t code, VariableInfo& info) {
    if (!XCDriverVarsDevice::getVariableInfoWithRange(code, info))
        return false;
    setAnalyserRange(kFijukShape, code, info);
    return true;
}
