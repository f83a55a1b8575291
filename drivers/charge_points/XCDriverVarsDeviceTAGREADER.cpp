/*
 * Builds the tag reader's variables from a table of rows on top of the standard device variables,
 * and answers which value range each may take. createVariables needs the base's list first;
 * getVariableInfoWithRange starts from the base's answer and narrows it by code.
 */
#include "drivers/charge_points/XCDriverVarsDeviceTAGREADER.h"

#include <initializer_list>

#include "model/tables/BuilderParts.h"
#include "model/tables/VariableInfo.h"
#include "model/values/XCVSValue.h"
#include "model/variables/XCVSVariable.h"

namespace {

typedef XCDriverVarsDeviceTAGREADER TagVars;

struct TagReaderRow {
    uint32_t code;
    const wchar_t* name;
    int32_t textId;
    const char* suffix;
    int32_t type;
    int32_t stdCode;
    std::initializer_list<int32_t> flags;
};

const TagReaderRow kTagReaderRows[] = {
    {TagVars::kTAG, L"TAG", 35202, nullptr, XCVSValue::TypeDOUBLE, 0, {2, 4}},
    {TagVars::kTAGEX, L"TAGEX", 35202, "-EX", XCVSValue::TypeWCHAR, 0, {2, 4}},
    {TagVars::kTIME, L"TIME", 666, nullptr, XCVSValue::TypeINT, -1, {2, 3, 4}},
    {TagVars::kBUZZER, L"BUZZER", 35206, nullptr, XCVSValue::TypeINT, -1, {2, 3, 4}},
    {TagVars::kRESTRICTED, L"RESTRICTED", 36427, nullptr, XCVSValue::TypeINT, -1, {2, 3, 4}},
};

} // namespace

XCDriverVarsDeviceTAGREADER::XCDriverVarsDeviceTAGREADER() = default;

XCDriverVarsDeviceTAGREADER::~XCDriverVarsDeviceTAGREADER() = default;

bool XCDriverVarsDeviceTAGREADER::createVariables() {
    if (!XCDriverVarsDevice::createVariables())
        return false;
    for (const TagReaderRow& row : kTagReaderRows) {
        TextDescription text;
        text.id(row.textId);
        // TAG and TAGEX share text 35202; the suffix "-EX" tells their descriptions apart.
        if (row.suffix)
            text.text(row.suffix);
        if (XCVSVariable* variable = addVariable(row.code, row.name, text.c_str(), row.type, AggregationLast,
                                                 0, 0, 0, kNotStored, row.stdCode))
            setFlagList(*variable, row.flags);
    }
    applyDisplayFormats();
    return true;
}

bool XCDriverVarsDeviceTAGREADER::getVariableInfoWithRange(uint32_t code, VariableInfo& info) {
    if (!XCDriverVarsDevice::getVariableInfoWithRange(code, info))
        return false;
    // Returns before the clearing below, so TAGEX keeps the base's lists and limits.
    if (code == kTAGEX)
        return true;
    info.enumTexts.clear();
    info.enumValues.clear();
    info.freeRange = 1;
    // The other codes give false, yet info has by now lost its lists and has freeRange 1, so a
    // caller that gets false holds a changed info.
    if (code != kTIME)
        return false;
    info.minimum = 0.0;
    info.maximum = 9999.0;
    return true;
}
