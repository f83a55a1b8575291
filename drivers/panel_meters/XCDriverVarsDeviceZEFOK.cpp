#include "drivers/panel_meters/XCDriverVarsDeviceZEFOK.h"

#include <cstdio>

#include "drivers/panel_meters/TransducerModuleTable.h"
#include "model/tables/BuilderParts.h"
#include "model/values/XCVSValue.h"
#include "model/variables/XCVSVariable.h"

namespace {

typedef XCDriverVarsDeviceZEFOK ZefokVars;

const int32_t kZefokDouble = XCVSValue::TypeDOUBLE;

const TransducerRow kZefokRows[] = {
    {ZefokVars::kOffsetAI1, 16, L"AI", 160, TransducerNumbered, true, kZefokDouble, AggregationAverage, 2, 2,
     true},
    {ZefokVars::kOffsetVI, 1, L"VI", 157, TransducerPlain, true, kZefokDouble, AggregationAverage, 1, 1,
     true},
    {ZefokVars::kOffsetTI, 1, L"TI", 32750, TransducerPlain, true, kZefokDouble, AggregationAverage,
     kTransducerCelsius, 0, true},
    {ZefokVars::kOffsetAII, 1, L"AII", 565, TransducerParam, true, kZefokDouble, AggregationAverage, 0, 3,
     true},
    // The digital inputs' descriptions carry no module text.
    {ZefokVars::kOffsetDI1, 3, L"DI", 572, TransducerParam, false, XCVSValue::TypeBYTE, AggregationAverage, 0,
     0, false},
    {ZefokVars::kOffsetMAT, 1, L"MAT", 32992, TransducerPlain, true, kZefokDouble, AggregationAverage, 2, 0,
     false},
    {ZefokVars::kOffsetNPER, 1, L"NPER", 283, TransducerPlain, true, XCVSValue::TypeINT, AggregationLast, 0,
     0, false},
};

const int32_t kZefokSensorText = 34039;

} // namespace

XCDriverVarsDeviceZEFOK::XCDriverVarsDeviceZEFOK() = default;

XCDriverVarsDeviceZEFOK::~XCDriverVarsDeviceZEFOK() = default;

bool XCDriverVarsDeviceZEFOK::createVariables() {
    if (!XCDriverVarsDevice::createVariables())
        return false;
    const TransducerBlocks layout = {kBlocks, kCodesPerBlock, kStoredPerBlock, kZefokRows,
                                     sizeof kZefokRows / sizeof kZefokRows[0]};
    addTransducerBlocks(*this, layout);
    // The sensors belong to no module: each is told by its number.
    for (uint32_t j = 0; j < kSensors; ++j) {
        char number[16];
        std::snprintf(number, sizeof number, "%u", j + 1);
        XCVSVariable* v = addVariable(kCodeSensor1 + j, VariableName(L"SENSOR%u", j + 1),
                                      TextDescription().id(kZefokSensorText).spaced(number).c_str(),
                                      kZefokDouble, AggregationAverage, 0, 0, 0, kNotStored, 0);
        if (v)
            v->setFlagBits(2, 4, -1);
    }
    applyDisplayFormats();
    return true;
}
