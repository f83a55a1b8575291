/*
 * Builds the table of a four-channel relay by crossing a list of channel quantities with the
 * channel numbers, then adds one common output. Codes are laid out in groups of four, one group
 * per quantity, and getVariableInfoWithRange relies on that layout to recognise a quantity from
 * its code. The base class runs first in both methods, and a false from it ends them at once.
 * Channel texts come from the shared relay description helpers, so they have the same form as
 * descriptions applied later.
 */
#include "drivers/relays/XCDriverVarsDeviceRALON.h"

#include <cfloat>

#include "drivers/relays/applyChannelDescriptions.h"
#include "foundation/xml/TextXml.h"
#include "model/tables/BuilderParts.h"
#include "model/tables/VariableInfo.h"
#include "model/values/XCVSValue.h"
#include "model/variables/XCVSVariable.h"

namespace {

typedef XCDriverVarsDeviceRALON RalonVars;

const int32_t kRalonAmpere = 2; // "#A"

// offset is the code of channel 1 in the quantity's group. Groups are four codes apart, so a fifth
// channel would run into the next group.
struct RalonChannelRow {
    const wchar_t* stem;
    uint32_t offset;
    int32_t textId;
    int32_t aggregation;
    int32_t unit;
    int32_t decimals;
    bool stored;
    bool forceable;
};

const RalonChannelRow kRalonChannelRows[] = {
    {L"AELI", RalonVars::kLeakage, 546, AggregationAverage, kRalonAmpere, 3, true, false},
    {L"AELD", RalonVars::kTripLeakage, 32295, AggregationLast, kRalonAmpere, 1, false, false},
    {L"DO", RalonVars::kOutput, 32896, AggregationLast, 0, 0, false, false},
    {L"ST", RalonVars::kState, 32198, AggregationLast, 0, 0, false, false},
    {L"RST", RalonVars::kCommand, 24544, AggregationLast, 0, 0, false, true},
};

void ralonEnumeration(VariableInfo& info, int32_t text, int32_t value) {
    XCString xml;
    makeTextXml(xml, TextIdPart(text).c_str(), static_cast<const char*>(nullptr));
    info.enumTexts.push_back(xml);
    info.enumValues.push_back(value);
}

} // namespace

XCDriverVarsDeviceRALON::XCDriverVarsDeviceRALON() = default;

XCDriverVarsDeviceRALON::~XCDriverVarsDeviceRALON() = default;

bool XCDriverVarsDeviceRALON::createVariables() {
    if (!XCDriverVarsDevice::createVariables())
        return false;
    for (int n = 1; n <= 4; ++n) {
        // Built once per channel and shared by its five variables; the empty name selects the
        // default text with the channel number.
        const XCString channel = relayChannelText(XCWString(), n);
        for (const RalonChannelRow& row : kRalonChannelRows) {
            const VariableName name(L"%ls%d", row.stem, n);
            // Channel 3 of the DO row gets code 8 + 2 = 10 and the name DO3. For AELI the last
            // argument runs from 1782 to 1785, a separate number for each channel.
            XCVSVariable* variable = addVariable(
                row.offset + static_cast<uint32_t>(n - 1), name,
                relayChannelDescription(row.textId, channel).data(), XCVSValue::TypeDOUBLE, row.aggregation,
                row.unit, 0, row.decimals, row.stored ? int32_t{StoreQuality} : int32_t{kNotStored},
                row.stored ? 1782 + (n - 1) : -1);
            if (!variable)
                continue;
            if (row.stored)
                variable->setFlagBits(2, 4, 5, 6, -1);
            else if (row.forceable)
                variable->setFlagBits(2, 4, 3, -1);
            else
                variable->setFlagBits(2, 4, -1);
        }
    }
    XCString description;
    makeTextXml(description, TextIdPart(32203).c_str(), static_cast<const char*>(nullptr));
    // Code 20 follows RST4 at 19. Unlike the channel variables, which are all DOUBLE, this one is
    // a BYTE.
    if (XCVSVariable* common = addVariable(kCommonOutput, L"DO0", description.data(), XCVSValue::TypeBYTE,
                                           AggregationLast, 0, 0, 0, kNotStored, -1))
        common->setFlagBits(2, 4, -1);
    applyDisplayFormats();
    return true;
}

bool XCDriverVarsDeviceRALON::getVariableInfoWithRange(uint32_t code, VariableInfo& info) {
    if (!XCDriverVarsDevice::getVariableInfoWithRange(code, info))
        return false;
    info.enumTexts.clear();
    info.enumValues.clear();
    info.freeRange = 1;
    // The state codes 12 to 15 match neither this test nor the next, so STn gets the open range
    // and no enumeration.
    if ((code >= kOutput && code < kOutput + 4) || code == kCommonOutput) {
        ralonEnumeration(info, 607, 0);
        ralonEnumeration(info, 608, 1);
    } else if (code >= kCommand && code < kCommand + 4) {
        ralonEnumeration(info, 24544, 0);
        ralonEnumeration(info, 32180, 1);
    } else {
        info.maximum = DBL_MAX;
        info.minimum = 0.0;
    }
    return true;
}
