#include "drivers/panel_analysers/XCDriverVarsDeviceBABA.h"

#include "drivers/panel_analysers/AnalyserVariableTable.h"

namespace {

// The BABA blocks hold the earth-leakage current and the analog inputs; the
// three-phase apparent power is stored with the code bits 0; harmonics go to
// order 15, and four digital inputs come before the relays.
const AnalyserTableShape kBabaShape = {true, true, 0, 15, true};

} // namespace

XCDriverVarsDeviceBABA::XCDriverVarsDeviceBABA() = default;

XCDriverVarsDeviceBABA::~XCDriverVarsDeviceBABA() = default;

bool XCDriverVarsDeviceBABA::createVariables() {
    if (!XCDriverVarsDevice::createVariables())
        return false;
    addAnalyserVariables(*this, kBabaShape);
    return true;
}

bool XCDriverVarsDeviceBABA::getVariableInfoWithRange(uint32_t code, VariableInfo& info) {
    if (!XCDriverVarsDevice::getVariableInfoWithRange(code, info))
        return false;
    setAnalyserRange(kBabaShape, code, info);
    return true;
}
