/*
 * Builds the table of an eight-channel relay from a list of channel quantities and two common
 * variables, and answers separately for forcing and for showing a value. Codes come in groups of
 * eight, one group per quantity, which titoInGroup uses to tell the quantity from a code. The unit
 * of the trip variables is fixed at construction and read when createVariables runs, so a derived
 * class can choose it without repeating the table. In both public methods the base class goes
 * first and its false is passed on.
 */
#include "drivers/relays/XCDriverVarsDeviceTITO.h"

#include <cfloat>

#include "drivers/relays/applyChannelDescriptions.h"
#include "foundation/xml/TextXml.h"
#include "model/tables/BuilderParts.h"
#include "model/tables/VariableInfo.h"
#include "model/values/XCVSValue.h"
#include "model/variables/XCVSVariable.h"

namespace {

typedef XCDriverVarsDeviceTITO TitoVars;

const int32_t kTitoAmpere = 2; // "#A"

// One channel quantity: its code group, text, aggregation, unit (-1: the
// table's trip unit), decimals and property bits (ended by -1).
struct TitoChannelRow {
    const wchar_t* stem;
    uint32_t offset;
    int32_t textId;
    int32_t aggregation;
    int32_t unit;
    int32_t decimals;
    bool stored;
    // All five entries are passed to setFlagBits, so shorter lists are padded with -1; the first
    // -1 ends the list.
    int flags[5];
};

// In the order the table adds them for each channel.
const TitoChannelRow kTitoChannelRows[] = {
    {L"AELI", TitoVars::kLeakage, 32165, AggregationAverage, kTitoAmpere, 3, true, {2, 4, 5, 6, -1}},
    {L"ST", TitoVars::kState, 32177, AggregationLast, 0, 0, false, {2, 3, 4, -1, -1}},
    {L"AELD", TitoVars::kSecondLeakage, 32167, AggregationLast, kTitoAmpere, 1, false, {2, 4, -1, -1, -1}},
    {L"RFC", TitoVars::kFlag, 32210, AggregationLast, 0, 0, false, {2, 3, 4, -1, -1}},
    {L"DO", TitoVars::kOutput, 32203, AggregationLast, 0, 0, false, {2, 4, -1, -1, -1}},
    {L"HST", TitoVars::kTrips, 32209, AggregationMax, -1, 3, false, {2, 4, -1, -1, -1}},
};

// The upper bound is exclusive: for kFlag the codes 32 to 39 match, while 40 already belongs to
// the trips.
bool titoInGroup(uint32_t code, uint32_t first) {
    return code >= first && code < first + 8;
}

void titoEnumeration(VariableInfo& info, int32_t text, int32_t value) {
    XCString xml;
    makeTextXml(xml, TextIdPart(text).c_str(), static_cast<const char*>(nullptr));
    info.enumTexts.push_back(xml);
    info.enumValues.push_back(value);
}

} // namespace

// With unit 0 the HSTn variables carry no unit; a derived class passes another one through the
// protected constructor.
XCDriverVarsDeviceTITO::XCDriverVarsDeviceTITO() : XCDriverVarsDeviceTITO(0) {}

XCDriverVarsDeviceTITO::XCDriverVarsDeviceTITO(int32_t tripUnit) : m_tripUnit(tripUnit) {}

XCDriverVarsDeviceTITO::~XCDriverVarsDeviceTITO() = default;

bool XCDriverVarsDeviceTITO::createVariables() {
    if (!XCDriverVarsDevice::createVariables())
        return false;
    for (int n = 1; n <= 8; ++n) {
        const XCString channel = relayChannelText(XCWString(), n);
        for (const TitoChannelRow& row : kTitoChannelRows) {
            const VariableName name(L"%ls%d", row.stem, n);
            // For channel 8 the HST row gives code 40 + 7 = 47, just below the common output at
            // 48. The stored AELI row passes 1781 + n, so 1782 to 1789. A negative unit in the row
            // is replaced by m_tripUnit, which for this list concerns HST alone.
            XCVSVariable* variable = addVariable(
                row.offset + static_cast<uint32_t>(n - 1), name,
                relayChannelDescription(row.textId, channel).data(), XCVSValue::TypeDOUBLE, row.aggregation,
                row.unit < 0 ? m_tripUnit : row.unit, 0, row.decimals,
                row.stored ? static_cast<int32_t>(StoreQuality) : static_cast<int32_t>(kNotStored),
                row.stored ? 1781 + n : -1);
            // A variable that could not be added is left out, and the loop goes on with the next
            // quantity.
            if (!variable)
                continue;
            variable->setFlagBits(row.flags[0], row.flags[1], row.flags[2], row.flags[3], row.flags[4]);
        }
    }
    const struct {
        uint32_t code;
        const wchar_t* name;
        int32_t textId;
    } common[] = {{kCommonOutput, L"DO0", 32190}, {kWorkMode, L"WM", 32197}};
    for (const auto& c : common) {
        XCString description;
        makeTextXml(description, TextIdPart(c.textId).c_str(), static_cast<const char*>(nullptr));
        if (XCVSVariable* variable = addVariable(c.code, c.name, description.data(), XCVSValue::TypeDOUBLE,
                                                 AggregationLast, 0, 0, 0, kNotStored, -1))
            variable->setFlagBits(2, 4, -1);
    }
    // Comes last so that the channel variables and the two common ones are all in the table by
    // then.
    applyDisplayFormats();
    return true;
}

bool XCDriverVarsDeviceTITO::getVariableInfoWithRange(uint32_t code, VariableInfo& info) {
    if (!XCDriverVarsDevice::getVariableInfoWithRange(code, info))
        return false;
    info.enumTexts.clear();
    info.enumValues.clear();
    // editType is read after the base call, so a value set there counts. The lists are already
    // cleared, so a false from here on leaves info without enumerations.
    if (info.editType == 1) {
        if (titoInGroup(code, kState)) {
            // Forcing a state offers the single value 16, which is not among the values 0 to 3
            // listed for showing it.
            titoEnumeration(info, 24544, 16);
        } else if (titoInGroup(code, kFlag)) {
            titoEnumeration(info, 32179, 0);
            titoEnumeration(info, 32180, 1);
        } else {
            return false;
        }
        return true;
    }
    if (titoInGroup(code, kOutput) || code == kCommonOutput) {
        titoEnumeration(info, 607, 0);
        titoEnumeration(info, 608, 1);
    } else if (titoInGroup(code, kState)) {
        // The four texts have consecutive numbers, so value 3 takes text 32265; a new state value
        // needs its text next in that sequence.
        for (int32_t value = 0; value < 4; ++value)
            titoEnumeration(info, 32262 + value, value);
    } else if (titoInGroup(code, kLeakage) || titoInGroup(code, kSecondLeakage)) {
        info.minimum = 0.0;
        info.maximum = DBL_MAX;
    } else {
        // Reached when showing RFCn, HSTn, WM and any base variable whose code lies outside the
        // groups above.
        return false;
    }
    return true;
}
