#include "drivers/indicators/XCDriverVarsDeviceFABIXU.h"

#include "drivers/indicators/FabixVariableRows.h"
#include "model/tables/BuilderParts.h"
#include "model/values/XCVSValue.h"

namespace {

const int32_t kFabixUDouble = XCVSValue::TypeDOUBLE;

// clang-format off
const FabixVarRow kFabixURows[] = {
    {L"DSPI",        35470, nullptr,  0,     kFabixUDouble, AggregationAverage, 0, nullptr,  0,  3, 0,  0},
    {L"DSPMX",       35470, " ",      338,   kFabixUDouble, AggregationAverage, 0, nullptr,  0,  3, 0,  0},
    {L"DSPMN",       35470, " ",      10252, kFabixUDouble, AggregationAverage, 0, nullptr,  0,  3, 0,  0},
    {L"CONTROL",     35992, nullptr,  0,     kFabixUDouble, AggregationAverage, 9, nullptr,  0,  2, -8, 1},
    {L"MERAW",       796,   " (Raw)", 0,     kFabixUDouble, AggregationAverage, 0, nullptr,  0,  3, -8, 2},
    {L"TIME",        666,   nullptr,  0,     kFabixUDouble, AggregationLast,    0, L"hh,mm", 0,  2, 0,  0},
    {L"ADC",         39302, nullptr,  0,     kFabixUDouble, AggregationAverage, 0, nullptr,  0,  3, -8, 3},
    {L"TEMPERATURE", 32750, nullptr,  0,     kFabixUDouble, AggregationAverage, 0, L"\u00b0C", 0, 3, -8, 4},
    {L"EMF",         39303, nullptr,  0,     kFabixUDouble, AggregationAverage, 1, nullptr,  -6, 3, -8, 5},
    {L"RESISTANCE",  39301, nullptr,  0,     kFabixUDouble, AggregationAverage, 0, L"\u03a9", 0, 3, -8, 6},
};
// clang-format on

const int kFabixUStatusBits[] = {0, 3, 6, 7, 9, 10, 11, 12, 14, 15};
const int32_t kFabixUStatusTexts[] = {39187, 39188, 39190, 39191, 39193, 39194, 39195, 39196, 39197, 39198};

} // namespace

XCDriverVarsDeviceFABIXU::XCDriverVarsDeviceFABIXU() = default;

XCDriverVarsDeviceFABIXU::~XCDriverVarsDeviceFABIXU() = default;

bool XCDriverVarsDeviceFABIXU::createVariables() {
    if (!XCDriverVarsDevice::createVariables())
        return false;
    addFabixVariables(*this, kDSPI, kFabixURows, sizeof(kFabixURows) / sizeof(kFabixURows[0]));
    addFabixStatusBits(*this, kFirstStatus, kFabixUStatusBits, kFabixUStatusTexts,
                       sizeof(kFabixUStatusBits) / sizeof(kFabixUStatusBits[0]));
    addFabixAlarmVariables(*this, kFirstAlarm, kAlarms);
    addFabixLedOffVariables(*this, kFirstLedOff, kAlarms);
    applyDisplayFormats();
    return true;
}

bool XCDriverVarsDeviceFABIXU::getVariableInfoWithRange(uint32_t code, VariableInfo& info) {
    if (!XCDriverVarsDevice::getVariableInfoWithRange(code, info))
        return false;
    fabixVariableInfo(info, code, kFirstAlarm, kAlarms);
    return true;
}
