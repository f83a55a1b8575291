/*
 * Builds the POSEL variable table on top of the base charge variables and gives each variable its
 * range. createVariables turns every row of kPoselVarRows into one double variable that is not
 * stored and aggregates to its last value, then sets its flags by code. getVariableInfoWithRange
 * starts each variable with the same open range and then narrows or labels four of them.
 */
#include "drivers/charge_points/XCDriverVarsDevicePOSEL.h"

#include <cfloat>

#include "foundation/xml/TextXml.h"
#include "model/tables/BuilderParts.h"
#include "model/tables/VariableInfo.h"
#include "model/values/XCVSValue.h"
#include "model/variables/XCVSVariable.h"

namespace {

typedef XCDriverVarsDevicePOSEL PoselVars;

// Holds only what differs between the variables; type, aggregation, factor and storage are the
// same for all rows and stand in the addVariable call.
struct PoselVarRow {
    uint32_t code;
    const wchar_t* name;
    int32_t textId;
    int32_t unit;
    int32_t decimals;
};

const int32_t kPoselAmpere = 2;    // "#A"
const int32_t kPoselPercent = 9;   // "#PERCENT"
const int32_t kPoselDateTime = 13; // "#DATETIME"

const PoselVarRow kPoselVarRows[] = {
    {PoselVars::kANRCCC, L"ANRCCC", 36204, 0, 0},
    {PoselVars::kRCCC, L"RCCC", 36205, 0, 0},
    {PoselVars::kSTCHPLUG, L"STCHPLUG", 36206, 0, 0},
    {PoselVars::kAPILOT, L"APILOT", 36207, 0, 0},
    {PoselVars::kINDIGITAL, L"INDIGITAL", 36208, 0, 0},
    {PoselVars::kRELEOUT, L"RELEOUT", 36209, 0, 0},
    {PoselVars::kOUTPILOT, L"OUTPILOT", 36210, 0, 0},
    {PoselVars::kERROR, L"ERROR", 34300, 0, 0},
    {PoselVars::kCC, L"CC", 24505, 0, 0},
    {PoselVars::kBEGINDATE, L"BEGINDATE", 24536, kPoselDateTime, 6},
    {PoselVars::kENDDATE, L"ENDDATE", 24537, kPoselDateTime, 6},
    {PoselVars::kTIME, L"TIME", 24539, 0, 0},
    {PoselVars::kPREDUCTION, L"PREDUCTION", 36211, kPoselPercent, 0},
    {PoselVars::kINTENSITY, L"INTENSITY", 36212, kPoselAmpere, 0},
    {PoselVars::kEOUTPILOT, L"EOUTPILOT", 36213, 0, 0},
    {PoselVars::kSTBLOCK, L"STBLOCK", 36214, 0, 0},
    {PoselVars::kOUT_OF_SERVICE, L"OUT_OF_SERVICE", 25099, 0, 0},
    {PoselVars::kVOLTAGE_ALARM_DELAY, L"VOLTAGE_ALARM_DELAY", 34665, 0, 0},
};

void poselEnumeration(VariableInfo& info, int32_t text, int32_t value) {
    XCString xml;
    makeTextXml(xml, TextIdPart(text).c_str(), static_cast<const char*>(nullptr));
    info.enumTexts.push_back(xml);
    info.enumValues.push_back(value);
}

} // namespace

XCDriverVarsDevicePOSEL::XCDriverVarsDevicePOSEL() = default;

XCDriverVarsDevicePOSEL::~XCDriverVarsDevicePOSEL() = default;

bool XCDriverVarsDevicePOSEL::createVariables() {
    if (!XCDriverVarsDeviceBaseCharge::createVariables())
        return false;
    for (const PoselVarRow& row : kPoselVarRows) {
        XCVSVariable* variable =
            addVariable(row.code, row.name, TextDescription().id(row.textId).c_str(), XCVSValue::TypeDOUBLE,
                        AggregationLast, row.unit, 0, row.decimals, kNotStored, -1);
        // A variable that could not be added is passed over, and the remaining rows are still
        // created.
        if (!variable)
            continue;
        // Compares codes, not table positions: the number given to a new variable decides whether
        // it also gets flag 3.
        if (row.code >= kPREDUCTION)
            variable->setFlagBits(2, 4, 3, -1);
        else
            variable->setFlagBits(2, 4, -1);
    }
    applyDisplayFormats();
    return true;
}

bool XCDriverVarsDevicePOSEL::getVariableInfoWithRange(uint32_t code, VariableInfo& info) {
    if (!XCDriverVarsDeviceBaseCharge::getVariableInfoWithRange(code, info))
        return false;
    info.enumTexts.clear();
    info.enumValues.clear();
    info.freeRange = 1;
    info.minimum = 0.0;
    info.maximum = DBL_MAX;
    // Narrower limits replace the open ones set above: PREDUCTION takes 0 to 95 percent, INTENSITY
    // 6 to 80 amperes.
    if (code == kPREDUCTION) {
        info.maximum = 95.0;
    } else if (code == kINTENSITY) {
        info.minimum = 6.0;
        info.maximum = 80.0;
    } else if (code == kEOUTPILOT) {
        // A listed variable keeps freeRange 1 and the open limits beside its two entries.
        poselEnumeration(info, 32149, 0);
        poselEnumeration(info, 32724, 1);
    } else if (code == kSTBLOCK) {
        poselEnumeration(info, 607, 0);
        poselEnumeration(info, 608, 1);
    }
    return true;
}
