#include "drivers/panel_meters/XCDriverVarsDeviceNURIL.h"

#include <cfloat>

#include "model/tables/BuilderParts.h"
#include "model/tables/VariableInfo.h"
#include "model/values/XCVSValue.h"
#include "model/variables/XCVSVariable.h"

namespace {

struct NurilRow {
    uint32_t code;
    const wchar_t* name;
    int32_t text;
};

const NurilRow kNurilRows[] = {
    {XCDriverVarsDeviceNURIL::kCodeRC, L"RC", 32236},
    {XCDriverVarsDeviceNURIL::kCodeRN, L"RN", 32144},
    {XCDriverVarsDeviceNURIL::kCodeRT, L"RT", 32237},
    {XCDriverVarsDeviceNURIL::kCodeST, L"ST", 24557},
};

// The states the relay reports in ST, and the commands it takes.
const int32_t kNurilStates[][2] = {{0, 32179}, {1, 32240}, {2, 32241}, {4, 32242}, {8, 32243}, {10, 32244}};
const int32_t kNurilCommands[][2] = {{XCDriverVarsDeviceNURIL::kCommandFirstCoil, 24544},
                                     {XCDriverVarsDeviceNURIL::kCommandSecondCoil, 32180}};

template <size_t N> void nurilEnumeration(VariableInfo& info, const int32_t (&entries)[N][2]) {
    for (const auto& entry : entries) {
        info.enumValues.push_back(entry[0]);
        info.enumTexts.push_back(XCString(TextDescription().id(entry[1]).c_str()));
    }
}

} // namespace

XCDriverVarsDeviceNURIL::XCDriverVarsDeviceNURIL() = default;

XCDriverVarsDeviceNURIL::~XCDriverVarsDeviceNURIL() = default;

bool XCDriverVarsDeviceNURIL::createVariables() {
    if (!XCDriverVarsDevice::createVariables())
        return false;
    for (const NurilRow& row : kNurilRows) {
        XCVSVariable* v = addVariable(row.code, row.name, TextDescription().id(row.text).c_str(),
                                      XCVSValue::TypeDOUBLE, AggregationLast, 0, 0, 0, kNotStored, -1);
        if (v == nullptr)
            continue;
        if (row.code == kCodeST)
            v->setFlagBits(2, 4, 3, -1);
        else
            v->setFlagBits(2, 4, -1);
    }
    applyDisplayFormats();
    return true;
}

bool XCDriverVarsDeviceNURIL::getVariableInfoWithRange(uint32_t code, VariableInfo& info) {
    if (!XCDriverVarsDevice::getVariableInfoWithRange(code, info))
        return false;
    info.enumTexts.clear();
    info.enumValues.clear();
    info.freeRange = 1;
    if (info.editType == 1) {
        if (code != kCodeST)
            return false;
        nurilEnumeration(info, kNurilCommands);
        return true;
    }
    if (code == kCodeST) {
        nurilEnumeration(info, kNurilStates);
    } else {
        info.minimum = 0.0;
        info.maximum = DBL_MAX;
    }
    return true;
}
