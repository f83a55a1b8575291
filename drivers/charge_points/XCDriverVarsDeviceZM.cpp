/*
 * Creates the variables of a two-plug charge point from two constant tables and describes the
 * values each may take. createVariables runs the per-plug table once for each plug and the common
 * table once, goes over the same rows again for the flags, and last sets the display formats and
 * disables some variables. plugCode ties a row and a plug to one code, and
 * getVariableInfoWithRange tests the same codes to choose between a list of choices and a pair of
 * limits. A new per-plug row therefore needs two free neighbouring codes.
 */
#include "drivers/charge_points/XCDriverVarsDeviceZM.h"

#include <cfloat>
#include <cstdio>
#include <initializer_list>

#include "foundation/xml/TextXml.h"
#include "model/tables/BuilderParts.h"
#include "model/tables/VariableInfo.h"
#include "model/values/XCVSValue.h"
#include "model/variables/XCVSVariable.h"

namespace {

typedef XCDriverVarsDeviceZM ZmVars;

const int32_t kZmUnitAmpere = 2;    // "#A"
const int32_t kZmUnitW = 4;         // "#W"
const int32_t kZmUnitWh = 10;       // "#WH"
const int32_t kZmUnitDateTime = 13; // "#DATETIME"
const int32_t kZmNot = XCDriverVars::kNotStored;

// How the description of a per-plug variable is made: the text id and
// ".n", or the text id, ".n", a blank and a second text id.
struct ZmPlugRow {
    // Plug 1 has this code and plug 2 the next one, so a row takes up two codes.
    uint32_t first;
    // The %d takes the plug number: "AE%dE" gives AE1E and AE2E.
    const wchar_t* pattern;
    int32_t textId;
    int32_t secondTextId; // 0: none
    int32_t aggregation;
    int32_t unit;
    int32_t factor;
    int32_t decimals;
    int32_t stdType;
    int32_t firstStdCode; // plus plug - 1 when stored
    std::initializer_list<int32_t> flags;
};

// clang-format off
const ZmPlugRow kZmPlugRows[] = {
    {ZmVars::kAE, L"AE%d", 24500, 0, AggregationDifferential, kZmUnitWh, 3, 3, 0x1000, 890, {2, 4, 5, 6}},
    {ZmVars::kAEB, L"AE%dB", 24500, 34452, AggregationFirst, kZmUnitWh, 3, 3, kZmNot, -1, {5, 6}},
    {ZmVars::kAEE, L"AE%dE", 24500, 34453, AggregationLast, kZmUnitWh, 3, 3, kZmNot, -1, {5, 6}},
    {ZmVars::kAEP, L"AEP%d", 24525, 0, AggregationDifferential, kZmUnitWh, 3, 3, kZmNot, -1, {2, 4}},
    {ZmVars::kAPI, L"API%d", 24501, 0, AggregationAverage, kZmUnitW, 3, 3, 0x1000, 12, {2, 4, 5, 6}},
    {ZmVars::kCC, L"CC%d", 24505, 0, AggregationLast, 0, 0, 1, kZmNot, -1, {2, 4}},
    {ZmVars::kWORK_STATE, L"WORK_STATE%d", 34531, 0, AggregationLast, 0, 0, 1, kZmNot, -1, {2, 4}},
    {ZmVars::kDI, L"DI%d", 35187, 0, AggregationLast, 0, 0, 0, kZmNot, -1, {2, 4}},
    {ZmVars::kSTATE, L"STATE%d", 24556, 0, AggregationLast, 0, 0, 0, kZmNot, -1, {2, 4}},
    {ZmVars::kSTATE_VE, L"STATE_VE%d", 35636, 0, AggregationLast, 0, 0, 0, kZmNot, -1, {2, 4}},
    {ZmVars::kSIGNAL_LEVEL, L"SIGNAL_LEVEL%d", 35637, 0, AggregationLast, 0, 0, 0, kZmNot, -1, {2, 4}},
    {ZmVars::kSIGNAL_RCC, L"SIGNAL_RCC%d", 35638, 0, AggregationLast, 0, 0, 0, kZmNot, -1, {2, 4}},
    {ZmVars::kCCC, L"CCC%d", 35639, 0, AggregationLast, 0, 0, 0, kZmNot, -1, {2, 4}},
    {ZmVars::kMAX_INTENSITY, L"MAX_INTENSITY%d", 35640, 0, AggregationLast, kZmUnitAmpere, 0, 0, kZmNot, -1, {2, 4}},
    {ZmVars::kTAG, L"TAG%d", 24516, 0, AggregationLast, 0, 0, 0, kZmNot, -1, {2, 4}},
    {ZmVars::kSERIAL, L"SERIAL%d", 32314, 0, AggregationLast, 0, 0, 0, kZmNot, -1, {2, 4}},
    {ZmVars::kDO, L"DO%d", 35193, 0, AggregationLast, 0, 0, 0, kZmNot, -1, {2, 4}},
    {ZmVars::kRST, L"RST%d", 24544, 0, AggregationLast, 0, 0, 0, kZmNot, -1, {3}},
    {ZmVars::kRSTP, L"RSTP%d", 24544, 0, AggregationAverage, 0, 0, 0, kZmNot, -1, {3}},
    {ZmVars::kBEGINDATE, L"BEGINDATE%d", 24536, 0, AggregationLast, kZmUnitDateTime, 0, 6, kZmNot, -1, {2, 4}},
    {ZmVars::kENDDATE, L"ENDDATE%d", 24537, 0, AggregationLast, kZmUnitDateTime, 0, 6, kZmNot, -1, {2, 4}},
    {ZmVars::kTIME, L"TIME%d", 24539, 0, AggregationLast, 0, 0, 0, kZmNot, -1, {2, 4}},
    {ZmVars::kSTOP, L"STOP%d", 24558, 0, AggregationLast, 0, 0, 0, kZmNot, -1, {3}},
    {ZmVars::kMODE, L"MODE%d", 33979, 0, AggregationLast, 0, 0, 0, kZmNot, -1, {3}},
    {ZmVars::kREMOTEACTION, L"REMOTEACTION%d", 35521, 0, AggregationLast, 0, 0, 0, kZmNot, -1, {3}},
    {ZmVars::kREDUCTIONPOWER, L"REDUCTIONPOWER%d", 35641, 0, AggregationLast, 0, 0, 0, kZmNot, -1, {3}},
    {ZmVars::kOUT_OF_SERVICE, L"OUT_OF_SERVICE%d", 36050, 0, AggregationLast, 0, 0, 0, kZmNot, -1, {2, 3, 4}},
    {ZmVars::kCURRENT_STATUS, L"CURRENT_STATUS%d", 36050, 0, AggregationLast, 0, 0, 0, kZmNot, -1, {2, 3, 4}},
    {ZmVars::kSTOPPED, L"STOPPED%d", 36050, 0, AggregationLast, 0, 0, 0, kZmNot, -1, {2, 3, 4}},
    {ZmVars::kTMEKES, L"TMEKES%d", 35212, 0, AggregationDiscrete, 0, 0, 0, kZmNot, -1, {18}},
};
// clang-format on

struct ZmCommonRow {
    uint32_t code;
    const wchar_t* name;
    int32_t textId;
    int32_t decimals;
    std::initializer_list<int32_t> flags;
};

// Created once, with the codes as they stand and not through plugCode, and with unit and factor 0.
const ZmCommonRow kZmCommonRows[] = {
    {ZmVars::kEKWH, L"EKWH", 24514, 6, {2, 3, 4}},
    {ZmVars::kOPENHAT, L"OPENHAT", 35520, 0, {3}},
    {ZmVars::kLIMITTIME, L"LIMITTIME", 35642, 0, {2, 4}},
};

// Shown but disabled until identification finds them on the device.
const uint32_t kZmDisabledAtStart[] = {
    ZmVars::kDI + 1,
    ZmVars::kRST,
    ZmVars::kRST + 1,
    ZmVars::kRSTP,
    ZmVars::kRSTP + 1,
    ZmVars::kCC,
    ZmVars::kCC + 1,
    ZmVars::kSERIAL,
    ZmVars::kSERIAL + 1,
    ZmVars::kCURRENT_STATUS,
    ZmVars::kCURRENT_STATUS + 1,
    ZmVars::kSTOPPED,
    ZmVars::kSTOPPED + 1,
};

// Adds one choice: its text as XML made from the text id, and its value. Both lists grow by one,
// so that text i keeps belonging to value i.
void zmEnumeration(VariableInfo& info, int32_t text, int32_t value) {
    XCString xml;
    makeTextXml(xml, TextIdPart(text).c_str(), static_cast<const char*>(nullptr));
    info.enumTexts.push_back(xml);
    info.enumValues.push_back(value);
}

// Matches plug 1 or plug 2 of a row. With kDO = 33 it accepts 33 and 34; raising kPlugs would need
// a wider test here.
bool zmIsPlugCode(uint32_t code, uint32_t first) {
    return code == first || code == first + 1;
}

} // namespace

XCDriverVarsDeviceZM::XCDriverVarsDeviceZM() = default;

XCDriverVarsDeviceZM::~XCDriverVarsDeviceZM() = default;

bool XCDriverVarsDeviceZM::createVariables() {
    // The device list only: the charge-point base's own variables are not
    // this model's.
    if (!XCDriverVarsDevice::createVariables())
        return false;
    for (int plug = 1; plug <= static_cast<int>(kPlugs); ++plug)
        for (const ZmPlugRow& row : kZmPlugRows) {
            // Room for the dot, the plug digit and the end zero; the suffix is ".1" or ".2".
            char suffix[8];
            std::snprintf(suffix, sizeof suffix, ".%d", plug);
            TextDescription text;
            text.id(row.textId).text(suffix);
            // AE2E becomes text 24500, ".2", a blank and text 34453, which tells it from AE2,
            // whose description stops after ".2".
            if (row.secondTextId != 0)
                text.text(" ").id(row.secondTextId);
            // Stored rows count up from firstStdCode: API1 gets 12 and API2 gets 12 + 2 - 1 = 13.
            // Rows that are not stored give -1 for both plugs.
            const int32_t stdCode = row.stdType == kNotStored ? -1 : row.firstStdCode + plug - 1;
            addVariable(plugCode(row.first, plug), VariableName(row.pattern, plug), text.c_str(),
                        XCVSValue::TypeDOUBLE, row.aggregation, row.unit, row.factor, row.decimals,
                        row.stdType, stdCode);
        }
    // The temporary description lives until addVariable has returned, so its c_str() stays valid
    // during the call.
    for (const ZmCommonRow& row : kZmCommonRows)
        addVariable(row.code, row.name, TextDescription().id(row.textId).c_str(), XCVSValue::TypeDOUBLE,
                    AggregationLast, 0, 0, row.decimals, kNotStored, -1);

    // The flags are set in a second pass that looks each code up again; a code without a variable
    // is passed over.
    for (const ZmPlugRow& row : kZmPlugRows)
        for (int plug = 1; plug <= static_cast<int>(kPlugs); ++plug)
            if (XCVSVariable* variable = findVariable(plugCode(row.first, plug)))
                setFlagList(*variable, row.flags);
    for (const ZmCommonRow& row : kZmCommonRows)
        if (XCVSVariable* variable = findVariable(row.code))
            setFlagList(*variable, row.flags);

    applyDisplayFormats();
    // Has to follow the creation, since findVariable looks the codes up among the variables made
    // above. They stay in the list, merely disabled.
    for (uint32_t code : kZmDisabledAtStart)
        if (XCVSVariable* variable = findVariable(code))
            variable->disable();
    return true;
}

bool XCDriverVarsDeviceZM::getVariableInfoWithRange(uint32_t code, VariableInfo& info) {
    if (!XCDriverVarsDevice::getVariableInfoWithRange(code, info))
        return false;
    // Drops the choices the base may have put in, so that the lists hold this model's own values
    // alone. The branches with choices leave minimum and maximum as the base gave them.
    info.enumTexts.clear();
    info.enumValues.clear();
    info.freeRange = 1;
    if (zmIsPlugCode(code, kDO)) {
        zmEnumeration(info, 32149, 0);
        zmEnumeration(info, 32724, 1);
    } else if (zmIsPlugCode(code, kSTOP)) {
        // A list with the single value 1; there is no 0 to choose.
        zmEnumeration(info, 24558, 1);
    } else if (code == kOPENHAT) {
        zmEnumeration(info, 607, 1);
    } else if (zmIsPlugCode(code, kREMOTEACTION)) {
        // Here 1 goes in before 0, the reverse of DO, so the position in the list is not the
        // value.
        zmEnumeration(info, 35522, 1);
        zmEnumeration(info, 35528, 0);
    } else if (code == kEKWH) {
        info.maximum = 999.999999;
        info.minimum = 0.064374;
    } else if (zmIsPlugCode(code, kREDUCTIONPOWER)) {
        info.maximum = 99.0;
        info.minimum = 0.0;
    } else {
        info.maximum = DBL_MAX;
        info.minimum = 0.0;
    }
    return true;
}
