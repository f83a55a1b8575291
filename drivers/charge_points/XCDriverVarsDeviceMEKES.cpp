/*
 * Builds the MEKES variable table from one row per plug group and answers the value range of each
 * variable. createVariables lets the base make the standard variables, expands every row of
 * kMekesGroups into six variables, adds the pair switches and CONNECTION, and then goes over the
 * finished table again for flags, display decimals and start texts. The codes tie both methods
 * together: a group's six codes are consecutive, so getVariableInfoWithRange recognises a group by
 * comparing a code with the group's bounds.
 */
#include "drivers/charge_points/XCDriverVarsDeviceMEKES.h"

#include <cfloat>
#include <cstdio>
#include <initializer_list>

#include "foundation/xml/TextXml.h"
#include "model/tables/BuilderParts.h"
#include "model/tables/VariableInfo.h"
#include "model/values/XCVSValue.h"
#include "model/variables/XCVSVariable.h"

namespace {

typedef XCDriverVarsDeviceMEKES MekesVars;

const int32_t kMekesUnitW = 4;         // "#W"
const int32_t kMekesUnitWh = 10;       // "#WH"
const int32_t kMekesUnitDateTime = 13; // "#DATETIME"

// How a group's description is made.
enum MekesDescription {
    MekesTextId,      // the text id, "." and the plug
    MekesTextIdBegin, // the text id, " ", IDS_34452, "." and the plug
    MekesTextIdEnd,   // the text id, " ", IDS_34453, "." and the plug
    MekesTextIdEx,    // the text id and "-EX", the same for every plug
    MekesLiteral,     // the literal text, the same for every plug
};

// One row stands for six variables: `first` is the code of plug 1 and the later plugs count up
// from it, while type, unit, decimals and flags hold for the whole group.
struct MekesGroupRow {
    uint32_t first;
    // A wide format with a single %d, filled with the plug number: L"AE%dB" gives AE4B for plug 4.
    const wchar_t* pattern;
    MekesDescription describe;
    int32_t textId;
    // Null except in MekesLiteral rows, whose textId is 0 in turn; mekesDescription reads only the
    // one that `describe` selects.
    const char* literal;
    int32_t type;
    int32_t aggregation;
    int32_t unit;
    int32_t factor;
    int32_t decimals;
    int32_t stdType;
    int32_t firstStdCode; // plus plug - 1; kNotStored rows give -1
    // An initializer_list does not own its elements. Those of the rows below last as long as the
    // constant table itself; a row built inside a function and copied out would keep a list that
    // points to dead elements.
    std::initializer_list<int32_t> flags;
};

// Bound to the spacing of the group codes, which is six: a seventh plug of kAE would get code 0 +
// 6, which is already kAEB of plug 1.
const int kMekesPlugs = 6;
const int32_t kMekesDouble = XCVSValue::TypeDOUBLE;
const int32_t kMekesText = XCVSValue::TypeWCHAR;
const int32_t kNot = XCDriverVars::kNotStored;

// clang-format off
const MekesGroupRow kMekesGroups[] = {
    {MekesVars::kAE, L"AE%d", MekesTextId, 24500, nullptr, kMekesDouble, AggregationDifferential, kMekesUnitWh, 3, 3, 0x1000, 890, {2, 4, 5, 6}},
    {MekesVars::kAEB, L"AE%dB", MekesTextIdBegin, 24500, nullptr, kMekesDouble, AggregationFirst, kMekesUnitWh, 3, 3, kNot, -1, {5, 6}},
    {MekesVars::kAEE, L"AE%dE", MekesTextIdEnd, 24500, nullptr, kMekesDouble, AggregationLast, kMekesUnitWh, 3, 3, kNot, -1, {5, 6}},
    {MekesVars::kAEP, L"AEP%d", MekesTextId, 24525, nullptr, kMekesDouble, AggregationDifferential, kMekesUnitWh, 3, 3, kNot, -1, {2, 4}},
    {MekesVars::kAPI, L"API%d", MekesTextId, 24501, nullptr, kMekesDouble, AggregationAverage, kMekesUnitW, 3, 3, 0x1000, 12, {2, 4, 5, 6}},
    {MekesVars::kCC, L"CC%d", MekesTextId, 24505, nullptr, kMekesDouble, AggregationAverage, 0, 0, 1, kNot, -1, {2, 4}},
    {MekesVars::kWORK_STATE, L"WORK_STATE%d", MekesTextId, 34531, nullptr, kMekesDouble, AggregationLast, 0, 0, 1, kNot, -1, {2, 4}},
    {MekesVars::kAUX, L"AUX%d", MekesTextId, 35187, nullptr, kMekesDouble, AggregationAverage, 0, 0, 1, kNot, -1, {2, 4}},
    {MekesVars::kSTATE, L"STATE%d", MekesTextId, 24556, nullptr, kMekesDouble, AggregationAverage, 0, 0, 1, kNot, -1, {2, 4}},
    {MekesVars::kTAG, L"TAG%d", MekesTextId, 24516, nullptr, kMekesDouble, AggregationAverage, 0, 0, 1, kNot, -1, {2, 4}},
    {MekesVars::kTAG_EX, L"TAG_EX%d", MekesTextIdEx, 35202, nullptr, kMekesText, AggregationLast, 0, 0, 0, kNot, 0, {2, 4}},
    {MekesVars::kDO, L"DO%d", MekesTextId, 35193, nullptr, kMekesDouble, AggregationAverage, 0, 0, 0, kNot, -1, {2, 4, 3}},
    {MekesVars::kRST, L"RST%d", MekesTextId, 24544, nullptr, kMekesDouble, AggregationAverage, 0, 0, 0, kNot, -1, {3}},
    {MekesVars::kRSTP, L"RST%dP", MekesTextId, 24544, nullptr, kMekesDouble, AggregationAverage, 0, 0, 0, kNot, -1, {3}},
    {MekesVars::kRST_DO, L"RST_DO%d", MekesTextId, 24544, nullptr, kMekesDouble, AggregationAverage, 0, 0, 0, kNot, -1, {3}},
    {MekesVars::kFORCE_FINISHED, L"FORCE_FINISHED%d", MekesTextId, 24544, nullptr, kMekesDouble, AggregationLast, 0, 0, 0, kNot, -1, {3}},
    {MekesVars::kRESERVED, L"RESERVED%d", MekesTextId, 24543, nullptr, kMekesDouble, AggregationLast, 0, 0, 0, kNot, -1, {2, 4, 3}},
    {MekesVars::kRESERVED_EX, L"RESERVED_EX%d", MekesTextIdEx, 24516, nullptr, kMekesText, AggregationLast, 0, 0, 0, kNot, -1, {2, 4, 3}},
    {MekesVars::kSERIAL, L"SERIAL%d", MekesTextId, 32314, nullptr, kMekesDouble, AggregationLast, 0, 0, 0, kNot, -1, {2, 4, 3}},
    {MekesVars::kREQUESTDATE, L"REQUESTDATE%d", MekesTextId, 24538, nullptr, kMekesDouble, AggregationLast, kMekesUnitDateTime, 0, 6, kNot, -1, {2, 4}},
    {MekesVars::kBEGINDATE, L"BEGINDATE%d", MekesTextId, 24536, nullptr, kMekesDouble, AggregationLast, kMekesUnitDateTime, 0, 6, kNot, -1, {2, 4}},
    {MekesVars::kENDDATE, L"ENDDATE%d", MekesTextId, 24537, nullptr, kMekesDouble, AggregationLast, kMekesUnitDateTime, 0, 6, kNot, -1, {2, 4}},
    {MekesVars::kCREDITS, L"CREDITS%d", MekesLiteral, 0, "CREDITS", kMekesDouble, AggregationLast, 0, 0, 0, kNot, -1, {3}},
    {MekesVars::kCONSUMED_CREDITS, L"CONSUMED_CREDITS%d", MekesLiteral, 0, "CONSUMED_CREDITS", kMekesDouble, AggregationLast, 0, 0, 0, kNot, -1, {3}},
    {MekesVars::kSTOP, L"STOP%d", MekesLiteral, 0, "STOP", kMekesDouble, AggregationLast, 0, 0, 0, kNot, -1, {3}},
    {MekesVars::kSTOPPED, L"STOPPED%d", MekesLiteral, 0, "STOPPED", kMekesDouble, AggregationLast, 0, 0, 0, kNot, -1, {3}},
    {MekesVars::kCHARGE_MODE, L"CHARGE_MODE%d", MekesTextId, 33979, nullptr, kMekesDouble, AggregationLast, 0, 0, 0, kNot, -1, {3}},
    {MekesVars::kTMEKES, L"TMEKES%d", MekesTextId, 35212, nullptr, kMekesDouble, AggregationDiscrete, 0, 0, 0, kNot, -1, {18}},
    {MekesVars::kMAXPOW, L"MAXPOW%d", MekesTextId, 35207, nullptr, kMekesDouble, AggregationLast, 0, 0, 0, kNot, -1, {2, 4, 3}},
    {MekesVars::kEXIST, L"EXIST%d", MekesTextId, 36050, nullptr, kMekesDouble, AggregationLast, 0, 0, 0, kNot, -1, {2, 4, 3}},
    {MekesVars::kENABLE, L"ENABLE%d", MekesTextId, 36050, nullptr, kMekesDouble, AggregationLast, 0, 0, 0, kNot, -1, {2, 4, 3}},
};
// clang-format on

XCString mekesDescription(const MekesGroupRow& row, int plug) {
    char suffix[8];
    std::snprintf(suffix, sizeof suffix, ".%d", plug);
    TextDescription text;
    switch (row.describe) {
    case MekesTextId:
        text.id(row.textId).text(suffix);
        break;
    case MekesTextIdBegin:
    case MekesTextIdEnd:
        // Begin and end readings share the counter's own text: AE2B gives text 24500, a blank,
        // text 34452 and ".2", and AE2E differs only in using 34453.
        text.id(row.textId).text(" ").id(row.describe == MekesTextIdBegin ? 34452 : 34453).text(suffix);
        break;
    case MekesTextIdEx:
        text.id(row.textId).text("-EX");
        break;
    case MekesLiteral:
        text.text(row.literal);
        break;
    }
    return XCString(text.c_str());
}

void mekesEnumeration(VariableInfo& info, int32_t text, int32_t value) {
    XCString xml;
    makeTextXml(xml, TextIdPart(text).c_str(), static_cast<const char*>(nullptr));
    // Texts and values are parallel lists: the text at one index labels the value at the same
    // index, so both must grow together.
    info.enumTexts.push_back(xml);
    info.enumValues.push_back(value);
}

} // namespace

XCDriverVarsDeviceMEKES::XCDriverVarsDeviceMEKES() = default;

XCDriverVarsDeviceMEKES::~XCDriverVarsDeviceMEKES() = default;

bool XCDriverVarsDeviceMEKES::createVariables() {
    // The standard variables come first; if the base fails, nothing of this table is added.
    if (!XCDriverVarsDevice::createVariables())
        return false;
    for (const MekesGroupRow& row : kMekesGroups)
        for (int plug = 1; plug <= kMekesPlugs; ++plug) {
            const XCString description = mekesDescription(row, plug);
            // A stored group gives its plugs consecutive record codes: AE uses 890 to 895 and API
            // 12 to 17. A group that is not stored passes the value of its row on unchanged. So
            // plug 3 of API has variable code 26, name API3 and record code 14.
            const int32_t stdCode =
                row.stdType == kNotStored ? row.firstStdCode : row.firstStdCode + plug - 1;
            addVariable(plugCode(row.first, plug), VariableName(row.pattern, plug), description.data(),
                        row.type, row.aggregation, row.unit, row.factor, row.decimals, row.stdType, stdCode);
        }
    // Each switch covers two neighbouring plugs, and the suffix names both: ONOFF1 ends in ".12"
    // for plugs 1 and 2. The three codes 186 to 188 fill the space before kCONNECTION at 189, so a
    // fourth pair would collide with it.
    static const char* const kPairs[] = {".12", ".34", ".56"};
    for (int pair = 1; pair <= 3; ++pair)
        addVariable(kONOFF + static_cast<uint32_t>(pair - 1), VariableName(L"ONOFF%d", pair),
                    TextDescription().id(35190).text(kPairs[pair - 1]).c_str(), kMekesDouble,
                    AggregationAverage, 0, 0, 0, kNotStored, -1);
    addVariable(kCONNECTION, L"CONNECTION", TextDescription().id(357).c_str(), kMekesDouble, AggregationLast,
                0, 0, 0, kNotStored, -1);

    // The flags once every variable exists.
    for (const MekesGroupRow& row : kMekesGroups)
        for (int plug = 1; plug <= kMekesPlugs; ++plug)
            if (XCVSVariable* variable = findVariable(plugCode(row.first, plug)))
                setFlagList(*variable, row.flags);
    // The switches have no row in kMekesGroups, so the loop above does not reach them.
    for (uint32_t code = kONOFF; code < kONOFF + 3; ++code)
        if (XCVSVariable* variable = findVariable(code))
            setFlagList(*variable, {3});
    if (XCVSVariable* connection = findVariable(kCONNECTION))
        setFlagList(*connection, {2, 4});

    applyDisplayFormats();
    // Comes after applyDisplayFormats, so this is the last display setting the method makes for
    // these groups. Their rows carry three decimals, the alias is 1. The begin and end readings
    // kAEB and kAEE are not included.
    for (uint32_t group : {kAE, kAEP, kAPI})
        for (int plug = 1; plug <= kMekesPlugs; ++plug)
            if (XCVSVariable* variable = findVariable(plugCode(group, plug)))
                variable->setDisplayDecimalsAlias(1);
    // RESERVED_EX starts with a single blank as its text; the other text group, TAG_EX, gets no
    // start value here.
    for (int plug = 1; plug <= kMekesPlugs; ++plug)
        if (XCVSVariable* variable = findVariable(plugCode(kRESERVED_EX, plug)))
            variable->setValueWText(XCWString(L" "));
    return true;
}

bool XCDriverVarsDeviceMEKES::getVariableInfoWithRange(uint32_t code, VariableInfo& info) {
    if (!XCDriverVarsDevice::getVariableInfoWithRange(code, info))
        return false;
    // Whatever lists the base filled in are dropped, so only the entries added below can appear.
    info.enumTexts.clear();
    info.enumValues.clear();
    // The upper bound is exclusive: DO covers 66 to 71, and 72 is already RST of plug 1.
    if (code >= kDO && code < kDO + kMaxPlugs) {
        mekesEnumeration(info, 32149, 0);
        mekesEnumeration(info, 32724, 1);
    } else if (code >= kONOFF && code < kONOFF + 3) {
        mekesEnumeration(info, 607, 0);
        mekesEnumeration(info, 608, 1);
    } else if (code >= kSTOP && code < kSTOP + kMaxPlugs) {
        mekesEnumeration(info, 24558, 5);
    } else {
        // Reached by every other code the base accepts, the standard device variables included.
        // The listed variables above skip this branch, so their freeRange, minimum and maximum
        // stay as the base left them.
        info.freeRange = 1;
        info.minimum = 0.0;
        info.maximum = DBL_MAX;
    }
    return true;
}
