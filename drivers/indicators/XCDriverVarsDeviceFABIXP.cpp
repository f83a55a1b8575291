#include "drivers/indicators/XCDriverVarsDeviceFABIXP.h"

#include <cfloat>

#include "drivers/indicators/FabixVariableRows.h"
#include "model/tables/BuilderParts.h"
#include "model/tables/VariableInfo.h"
#include "model/values/XCVSValue.h"
#include "model/variables/XCVSVariable.h"

namespace {

typedef XCDriverVarsDeviceFABIXP FabixPVars;

const int32_t kFabixPDouble = XCVSValue::TypeDOUBLE;
const int32_t kFabixPByte = XCVSValue::TypeBYTE;
const int32_t kFabixPAvg = AggregationAverage;
const int32_t kFabixPMax = AggregationMax;
const int32_t kFabixPMin = AggregationMin;

// clang-format off
// Codes 0 to 24.
const FabixVarRow kFabixPMeasures[] = {
    {L"DSPI",    35470, nullptr, 0,     kFabixPDouble, kFabixPAvg, 0,  nullptr, 0, 3, 0,  0},
    {L"DSPMX",   35470, " ",     338,   kFabixPDouble, kFabixPAvg, 0,  nullptr, 0, 3, 0,  0},
    {L"DSPMN",   35470, " ",     10252, kFabixPDouble, kFabixPAvg, 0,  nullptr, 0, 3, 0,  0},
    {L"CONTROL", 35992, nullptr, 0,     kFabixPDouble, kFabixPAvg, 9,  nullptr, 0, 2, -8, 1},
    {L"VI",      157,   nullptr, 0,     kFabixPDouble, kFabixPAvg, 1,  nullptr, 0, 1, -8, 2},
    {L"VMX",     158,   nullptr, 0,     kFabixPDouble, kFabixPMax, 1,  nullptr, 0, 1, -8, 3},
    {L"VMN",     159,   nullptr, 0,     kFabixPDouble, kFabixPMin, 1,  nullptr, 0, 1, -8, 4},
    {L"AI",      160,   nullptr, 0,     kFabixPDouble, kFabixPAvg, 2,  nullptr, 0, 3, -8, 5},
    {L"AMX",     161,   nullptr, 0,     kFabixPDouble, kFabixPMax, 2,  nullptr, 0, 3, -8, 6},
    {L"AMN",     162,   nullptr, 0,     kFabixPDouble, kFabixPMin, 2,  nullptr, 0, 3, -8, 7},
    {L"API",     24501, nullptr, 0,     kFabixPDouble, kFabixPAvg, 4,  nullptr, 0, 3, -8, 8},
    {L"APMX",    149,   nullptr, 0,     kFabixPDouble, kFabixPMax, 4,  nullptr, 0, 3, -8, 9},
    {L"APMN",    150,   nullptr, 0,     kFabixPDouble, kFabixPMin, 4,  nullptr, 0, 3, -8, 10},
    {L"RPI",     38319, nullptr, 0,     kFabixPDouble, kFabixPAvg, 18, nullptr, 0, 3, -8, 11},
    {L"RPMX",    38317, nullptr, 0,     kFabixPDouble, kFabixPMax, 18, nullptr, 0, 3, -8, 12},
    {L"RPMN",    38318, nullptr, 0,     kFabixPDouble, kFabixPMin, 18, nullptr, 0, 3, -8, 13},
    {L"VAI",     139,   nullptr, 0,     kFabixPDouble, kFabixPAvg, 3,  nullptr, 0, 3, -8, 14},
    {L"VAMX",    140,   nullptr, 0,     kFabixPDouble, kFabixPMax, 3,  nullptr, 0, 3, -8, 15},
    {L"VAMN",    141,   nullptr, 0,     kFabixPDouble, kFabixPMin, 3,  nullptr, 0, 3, -8, 16},
    {L"PFI",     133,   nullptr, 0,     kFabixPDouble, AggregationPfAverage, 7, nullptr, 0, 3, -8, 17},
    {L"PFMX",    164,   nullptr, 0,     kFabixPDouble, AggregationPfMax,     7, nullptr, 0, 3, -8, 18},
    {L"PFMN",    165,   nullptr, 0,     kFabixPDouble, AggregationPfMin,     7, nullptr, 0, 3, -8, 19},
    {L"TANI",    39324, nullptr, 0,     kFabixPDouble, kFabixPAvg, 0,  nullptr, 0, 3, -8, 20},
    {L"TANMX",   39352, nullptr, 0,     kFabixPDouble, kFabixPMax, 0,  nullptr, 0, 3, -8, 21},
    {L"TANMN",   39037, nullptr, 0,     kFabixPDouble, kFabixPMin, 0,  nullptr, 0, 3, -8, 22},
};

// Codes 28 to 30, created before the phase angle's 25 to 27.
const FabixVarRow kFabixPFrequency[] = {
    {L"HZI",  135, nullptr, 0, kFabixPDouble, kFabixPAvg, 8, nullptr, 0, 1, -8, 26},
    {L"HZMX", 151, nullptr, 0, kFabixPDouble, kFabixPMax, 8, nullptr, 0, 1, -8, 27},
    {L"HZMN", 152, nullptr, 0, kFabixPDouble, kFabixPMin, 8, nullptr, 0, 1, -8, 28},
};

const FabixVarRow kFabixPPhaseAngle[] = {
    {L"FSI",  39041, nullptr, 0, kFabixPDouble, kFabixPAvg, 0, L"\u00b0", 0, 3, -8, 23},
    {L"FSMX", 39354, nullptr, 0, kFabixPDouble, kFabixPMax, 0, L"\u00b0", 0, 3, -8, 24},
    {L"FSMN", 39355, nullptr, 0, kFabixPDouble, kFabixPMin, 0, L"\u00b0", 0, 3, -8, 25},
};

// Codes 31 to 43.
const FabixVarRow kFabixPAveragesAndCounters[] = {
    {L"APAVGI",  39328, nullptr, 0, kFabixPDouble, kFabixPAvg, 4,  nullptr, 0, 3, -8, 29},
    {L"APAVGMX", 39344, nullptr, 0, kFabixPDouble, kFabixPMax, 4,  nullptr, 0, 3, -8, 30},
    {L"APAVGMN", 39345, nullptr, 0, kFabixPDouble, kFabixPMin, 4,  nullptr, 0, 3, -8, 31},
    {L"VAVGI",   39346, nullptr, 0, kFabixPDouble, kFabixPAvg, 1,  nullptr, 0, 3, -8, 32},
    {L"VAVGMX",  39347, nullptr, 0, kFabixPDouble, kFabixPMax, 1,  nullptr, 0, 3, -8, 33},
    {L"VAVGMN",  39348, nullptr, 0, kFabixPDouble, kFabixPMin, 1,  nullptr, 0, 3, -8, 34},
    {L"HZAVGI",  39349, nullptr, 0, kFabixPDouble, kFabixPAvg, 8,  nullptr, 0, 3, -8, 35},
    {L"HZAVGMX", 39350, nullptr, 0, kFabixPDouble, kFabixPMax, 8,  nullptr, 0, 3, -8, 36},
    {L"HZAVGMN", 39351, nullptr, 0, kFabixPDouble, kFabixPMin, 8,  nullptr, 0, 3, -8, 37},
    {L"AE",      24500, nullptr, 0, kFabixPDouble, AggregationDifferential, 10, nullptr, 3, 3, -8, 38},
    {L"NAE",     207,   nullptr, 0, kFabixPDouble, AggregationDifferential, 10, nullptr, 3, 3, -8, 39},
    {L"RE",      35509, nullptr, 0, kFabixPDouble, AggregationDifferential, 19, nullptr, 3, 3, -8, 40},
    {L"NRE",     38326, nullptr, 0, kFabixPDouble, AggregationDifferential, 19, nullptr, 3, 3, -8, 41},
};

// Codes 46 to 49: each counter's reading at the start of a period.
const FabixVarRow kFabixPBegin[] = {
    {L"AEB",  24500, " ", 34452, kFabixPDouble, AggregationFirst, 10, nullptr, 3, 3, 0, 0},
    {L"NAEB", 207,   " ", 34452, kFabixPDouble, AggregationFirst, 10, nullptr, 3, 3, 0, 0},
    {L"REB",  35509, " ", 34452, kFabixPDouble, AggregationFirst, 19, nullptr, 3, 3, 0, 0},
    {L"NREB", 38326, " ", 34452, kFabixPDouble, AggregationFirst, 19, nullptr, 3, 3, 0, 0},
};

// Codes 52 to 57: the readings at the end of a period, then the two
// combined counters of the instant block.
const FabixVarRow kFabixPEnd[] = {
    {L"AEE",    24500, " ",     34453, kFabixPDouble, AggregationLast, 10, nullptr, 3, 3, 0,  0},
    {L"NAEE",   207,   " ",     34453, kFabixPDouble, AggregationLast, 10, nullptr, 3, 3, 0,  0},
    {L"REE",    35509, " ",     34453, kFabixPDouble, AggregationLast, 19, nullptr, 3, 3, 0,  0},
    {L"NREE",   38326, " ",     34453, kFabixPDouble, AggregationLast, 19, nullptr, 3, 3, 0,  0},
    {L"AE_NAE", 39373, nullptr, 0,     kFabixPDouble, AggregationLast, 10, nullptr, 3, 3, -8, 42},
    {L"IE_CE",  39372, nullptr, 0,     kFabixPDouble, AggregationLast, 19, nullptr, 3, 3, -8, 43},
};

// Codes 82 and 83.
const FabixVarRow kFabixPResets[] = {
    {L"RST_AE", 39368, nullptr, 0, kFabixPByte, AggregationLast, 0, nullptr, 500, 0, 0, 0},
    {L"RST_RE", 39369, nullptr, 0, kFabixPByte, AggregationLast, 0, nullptr, 500, 0, 0, 0},
};

const FabixVarRow kFabixPTime[] = {
    {L"TIME", 666, nullptr, 0, kFabixPDouble, AggregationLast, 0, L"hh,mm", 0, 2, 0, 0},
};

const FabixVarRow kFabixPOutput[] = {
    {L"AO", 39120, nullptr, 0, kFabixPByte, AggregationLast, 0, nullptr, 0, 0, 0, 0},
};

// Codes 70 to 73: status word 2.
const FabixVarRow kFabixPStatusWord2Rows[] = {
    {L"ST2_RP",     38433, nullptr, 0, kFabixPByte, AggregationLast, 0, nullptr, 0, 0, 0, 0},
    {L"ST2_RPMN",   39392, nullptr, 0, kFabixPByte, AggregationLast, 0, nullptr, 0, 0, 0, 0},
    {L"ST2_RPMX",   39393, nullptr, 0, kFabixPByte, AggregationLast, 0, nullptr, 0, 0, 0, 0},
    {L"ST2_AE_NAE", 39394, nullptr, 0, kFabixPByte, AggregationLast, 0, nullptr, 0, 0, 0, 0},
};
// clang-format on

const int kFabixPLowBits[] = {4, 5, 6, 7, 8, 9};
const int32_t kFabixPLowBitTexts[] = {39356, 39357, 39358, 39359, 39360, 39361};
const int kFabixPHighBits[] = {12, 13, 14, 15};
const int32_t kFabixPHighBitTexts[] = {39362, 39363, 39364, 39365};

template <size_t N> void addFabixPRows(XCDriverVars& table, uint32_t first, const FabixVarRow (&rows)[N]) {
    addFabixVariables(table, first, rows, N);
}

} // namespace

XCDriverVarsDeviceFABIXP::XCDriverVarsDeviceFABIXP() = default;

XCDriverVarsDeviceFABIXP::~XCDriverVarsDeviceFABIXP() = default;

bool XCDriverVarsDeviceFABIXP::createVariables() {
    if (!XCDriverVarsDevice::createVariables())
        return false;
    addFabixPRows(*this, kDSPI, kFabixPMeasures);
    addFabixPRows(*this, kHZI, kFabixPFrequency);
    addFabixPRows(*this, kFSI, kFabixPPhaseAngle);
    addFabixPRows(*this, kAPAVGI, kFabixPAveragesAndCounters);
    addFabixPRows(*this, kFirstBegin, kFabixPBegin);
    addFabixPRows(*this, kFirstEnd, kFabixPEnd);
    addFabixPRows(*this, kRST_AE, kFabixPResets);
    addFabixPRows(*this, kTIME, kFabixPTime);
    addFabixStatusBits(*this, kFirstStatus1, kFabixPLowBits, kFabixPLowBitTexts,
                       sizeof(kFabixPLowBits) / sizeof(kFabixPLowBits[0]));
    addFabixPRows(*this, kAO, kFabixPOutput);
    addFabixStatusBits(*this, kFirstStatus1High, kFabixPHighBits, kFabixPHighBitTexts,
                       sizeof(kFabixPHighBits) / sizeof(kFabixPHighBits[0]));
    addFabixAlarmGroup(*this, kFirstAlarmState, kAlarms, L"ALARMSTATE%d", 36731, false);
    addFabixAlarmGroup(*this, kFirstAlarmType, kAlarms, L"ALARMTYPE%d", 37183, true);
    addFabixPRows(*this, kST2_RP, kFabixPStatusWord2Rows);
    // The period readings only go to reports and tables; the resets are
    // only forced.
    for (uint32_t code = kFirstBegin; code < kFirstEnd + kCounters; ++code)
        if (XCVSVariable* v = findVariable(code))
            if (code < kFirstBegin + kCounters || code >= kFirstEnd)
                v->setFlagBits(5, 6, -1);
    for (uint32_t code : {kRST_AE, kRST_RE})
        if (XCVSVariable* v = findVariable(code))
            v->setFlagBits(3, -1);
    applyDisplayFormats();
    return true;
}

bool XCDriverVarsDeviceFABIXP::getVariableInfoWithRange(uint32_t code, VariableInfo& info) {
    if (!XCDriverVarsDevice::getVariableInfoWithRange(code, info))
        return false;
    info.enumTexts.clear();
    info.enumValues.clear();
    info.freeRange = 1;
    if (code >= kFirstAlarmType && code < kFirstAlarmType + kAlarms) {
        fabixAlarmTypeChoices(info);
        return true;
    }
    info.minimum = 0.0;
    info.maximum = DBL_MAX;
    return true;
}
