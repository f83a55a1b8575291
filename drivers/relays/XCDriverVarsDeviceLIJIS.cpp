/*
 * Fills the variable table of a one-channel relay from a fixed row list and says which values each
 * variable may take. createVariables lets the base class add its variables first, then adds one
 * variable per row and applies the display formats at the end. getVariableInfoWithRange starts
 * from the base answer and narrows it by code alone. That is why it still fits after
 * replaceMainOutputByState has put a different variable, with another name and value type, under
 * the same code.
 */
#include "drivers/relays/XCDriverVarsDeviceLIJIS.h"

#include <cfloat>

#include "foundation/xml/TextXml.h"
#include "model/tables/BuilderParts.h"
#include "model/tables/VariableInfo.h"
#include "model/values/XCVSValue.h"
#include "model/values/XCVSValueInfo.h"
#include "model/variables/XCVSVariable.h"

namespace {

typedef XCDriverVarsDeviceLIJIS LijisVars;

const int32_t kLijisAmpere = 2; // "#A"

struct LijisRow {
    uint32_t code;
    const wchar_t* name;
    int32_t textId;
    int32_t type;
    int32_t aggregation;
    int32_t unit;
    int32_t decimals;
    bool stored;
    bool forceable;
};

const LijisRow kLijisRows[] = {
    {LijisVars::kLeakage, L"AELI", 546, XCVSValue::TypeDOUBLE, AggregationAverage, kLijisAmpere, 3, true,
     false},
    {LijisVars::kTripLeakage, L"AELD", 32295, XCVSValue::TypeDOUBLE, AggregationLast, kLijisAmpere, 1, false,
     false},
    {LijisVars::kSecondOutput, L"DO0", 32203, XCVSValue::TypeBYTE, AggregationLast, 0, 0, false, false},
    {LijisVars::kMainOutput, L"DO1", 32896, XCVSValue::TypeBYTE, AggregationLast, 0, 0, false, false},
    {LijisVars::kCommand, L"RST", 24544, XCVSValue::TypeDOUBLE, AggregationLast, 0, 0, false, true},
    {5, L"RCPD", 32982, XCVSValue::TypeDOUBLE, AggregationLast, 0, 0, false, false},
    {6, L"RCTD", 32983, XCVSValue::TypeDOUBLE, AggregationLast, 0, 0, false, false},
    {7, L"RCPM", 32984, XCVSValue::TypeDOUBLE, AggregationLast, 0, 0, false, false},
    {8, L"RCTM", 32985, XCVSValue::TypeDOUBLE, AggregationLast, 0, 0, false, false},
};

XCString lijisText(int32_t textId) {
    XCString xml;
    makeTextXml(xml, TextIdPart(textId).c_str(), static_cast<const char*>(nullptr));
    return xml;
}

// Text and value are appended together, so an index into enumTexts fits the same index in
// enumValues.
void lijisEnumeration(VariableInfo& info, int32_t text, int32_t value) {
    info.enumTexts.push_back(lijisText(text));
    info.enumValues.push_back(value);
}

} // namespace

XCDriverVarsDeviceLIJIS::XCDriverVarsDeviceLIJIS() = default;

XCDriverVarsDeviceLIJIS::~XCDriverVarsDeviceLIJIS() = default;

bool XCDriverVarsDeviceLIJIS::createVariables() {
    if (!XCDriverVarsDevice::createVariables())
        return false;
    for (const LijisRow& row : kLijisRows) {
        // A stored row passes StoreQuality and 1782, any other row kNotStored and -1. In this list
        // AELI is the one stored row.
        XCVSVariable* variable = addVariable(
            row.code, row.name, lijisText(row.textId).data(), row.type, row.aggregation, row.unit, 0,
            row.decimals, row.stored ? int32_t{StoreQuality} : int32_t{kNotStored}, row.stored ? 1782 : -1);
        // A null result skips this row only; the rows after it are still added and the method
        // still returns true.
        if (!variable)
            continue;
        // The bit list ends at -1. Stored is tested before forceable, so a row with both set would
        // get bits 2, 4, 5, 6 and not bit 3, which RST gets here.
        if (row.stored)
            variable->setFlagBits(2, 4, 5, 6, -1);
        else if (row.forceable)
            variable->setFlagBits(2, 4, 3, -1);
        else
            variable->setFlagBits(2, 4, -1);
    }
    applyDisplayFormats();
    return true;
}

void XCDriverVarsDeviceLIJIS::replaceMainOutputByState() {
    XCVSVariable* current = findVariable(kMainOutput);
    // The name shows whether the swap has been made, so a repeated call leaves the existing ST
    // variable in place.
    if (current && current->getName() == XCWString(L"ST"))
        return;
    // The old variable goes first because the new one takes the same code. The text stays 32896,
    // but the type changes from BYTE to DOUBLE.
    removeVariable(kMainOutput);
    XCVSVariable* state = addVariable(kMainOutput, L"ST", lijisText(32896).data(), XCVSValue::TypeDOUBLE,
                                      AggregationLast, 0, 0, 0, kNotStored, -1);
    if (!state)
        return;
    state->setFlagBits(2, 4, -1);
    // applyDisplayFormats runs in createVariables, before this variable exists, so its format is
    // set here from its own units factor and decimals.
    if (const XCVSValueInfo* value = state->getValueInfoConst())
        state->setDisplayFormat(value->getUnitsFactor(), value->getDecimals());
}

bool XCDriverVarsDeviceLIJIS::getVariableInfoWithRange(uint32_t code, VariableInfo& info) {
    if (!XCDriverVarsDevice::getVariableInfoWithRange(code, info))
        return false;
    info.enumTexts.clear();
    info.enumValues.clear();
    info.freeRange = 1;
    if (code == kMainOutput || code == kSecondOutput) {
        lijisEnumeration(info, 607, 0);
        lijisEnumeration(info, 608, 1);
    } else if (code == kCommand) {
        lijisEnumeration(info, 24544, 0);
        lijisEnumeration(info, 32180, 1);
    } else {
        // Limits are set in this branch alone; for the enumerated codes minimum and maximum stay
        // as the base method left them.
        info.maximum = DBL_MAX;
        info.minimum = 0.0;
    }
    return true;
}
