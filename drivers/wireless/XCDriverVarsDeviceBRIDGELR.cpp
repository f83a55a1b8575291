/*
 * Lets the base fill in the variable's details first, then drops the enumeration texts and sets
 * the range from 0 to the largest double; an unknown code returns false.
 */
#include "drivers/wireless/XCDriverVarsDeviceBRIDGELR.h"

#include <limits>

#include "model/tables/VariableInfo.h"

XCDriverVarsDeviceBRIDGELR::XCDriverVarsDeviceBRIDGELR() = default;

XCDriverVarsDeviceBRIDGELR::~XCDriverVarsDeviceBRIDGELR() = default;

bool XCDriverVarsDeviceBRIDGELR::getVariableInfoWithRange(uint32_t code, VariableInfo& info) {
    if (!XCDriverVarsDevice::getVariableInfoWithRange(code, info))
        return false;
    info.enumTexts.clear();
    info.enumValues.clear();
    info.minimum = 0.0;
    info.maximum = std::numeric_limits<double>::max();
    return true;
}
