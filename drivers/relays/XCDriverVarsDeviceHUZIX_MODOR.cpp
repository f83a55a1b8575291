/*
 * Builds a relay's variable table from its configuration record instead of from a fixed list. Each
 * configured variable gets a name made from its stem and channel numbers, a description, a type
 * and its flags; two event variables with fixed codes follow. The constructor refuses a
 * configuration without a driver name.
 */
#include "drivers/relays/XCDriverVarsDeviceHUZIX_MODOR.h"

#include "drivers/relays/applyChannelDescriptions.h"
#include "foundation/sys/StdRuntimeException.h"
#include "foundation/sys/logMessage.h"
#include "foundation/xml/TextXml.h"
#include "model/config/DriverConfigRecord.h"
#include "model/tables/BuilderParts.h"
#include "model/tables/VariableInfo.h"
#include "model/values/XCVSValue.h"
#include "model/values/XCVSValueInfo.h"
#include "model/variables/XCVSVariable.h"

namespace {

// The configured data type that becomes a BYTE variable; other types become DOUBLE.
const int32_t kHuzixBoolType = 7;

XCString huzixText(int32_t textId) {
    XCString xml;
    makeTextXml(xml, TextIdPart(textId).c_str(), static_cast<const char*>(nullptr));
    return xml;
}

} // namespace

XCDriverVarsDeviceHUZIX_MODOR::XCDriverVarsDeviceHUZIX_MODOR(const DriverConfigRecord& config)
    : XCDriverVarsDevice(config) {
    if (config.driverName.isEmpty())
        throw StdRuntimeException("Json configuration empty");
}

XCDriverVarsDeviceHUZIX_MODOR::~XCDriverVarsDeviceHUZIX_MODOR() = default;

bool XCDriverVarsDeviceHUZIX_MODOR::createVariables() {
    // Empties the table first, so that a repeated call does not add to the variables of the
    // previous one.
    clear(false);
    if (!XCDriverVarsDevice::createVariables())
        return false;
    for (const DriverConfigVariable& v : getJsonVariables()) {
        wchar_t stem[32];
        // Copies at most 31 characters, which leaves room for the terminator in the 32-element
        // buffer; longer names are cut. The cast through unsigned char keeps bytes above 127
        // positive: 0xE9 becomes 233.
        int32_t n = 0;
        for (; n < v.name.length() && n < 31; ++n)
            stem[n] = static_cast<wchar_t>(static_cast<unsigned char>(v.name.data()[n]));
        stem[n] = L'\0';
        // A cardinal of 0 means no second number. With stem AE and contract 3, cardinal 0 gives
        // AE3 and cardinal 2 gives AE3_2.
        const VariableName name = v.cardinal != 0 ? VariableName(L"%ls%d_%d", stem, v.contract, v.cardinal)
                                                  : VariableName(L"%ls%d", stem, v.contract);
        const uint32_t code = v.variableCode();
        const XCString description =
            relayChannelDescription(v.titleIds, relayChannelText(XCWString(), v.contract));
        XCVSVariable* variable =
            addVariable(code, name.c_str(), description.data(),
                        v.dataType == kHuzixBoolType ? XCVSValue::TypeBYTE : XCVSValue::TypeDOUBLE,
                        v.sampleMode, v.unit, v.unitFactor, v.decimals, kNotStored, -1);
        // One refused variable is logged and skipped, so the rest of the table is still built.
        if (!variable) {
            logMessage(LogAlert, L"Variable '%d'-'%ls' could not been added!", static_cast<int32_t>(code),
                       name.c_str());
            continue;
        }
        if (const XCVSValueInfo* value = variable->getValueInfoConst())
            variable->setDisplayFormat(value->getUnitsFactor(), value->getDecimals());
        // A negative stdCode means that the variable has no standard code.
        setBuiltFlags(*variable, v.stdCode >= 0, v.stdType, v.stdCode, v.forceable != 0);
    }
    // A refused event variable is passed over without a log entry.
    if (XCVSVariable* event = addVariable(kEvent, L"EVENT", huzixText(32680).data(), XCVSValue::TypeDOUBLE, 0,
                                          0, 0, 0, kNotStored, -1))
        event->setFlagBits(2, 4, -1);
    if (XCVSVariable* reset = addVariable(kResetEvents, L"RSTEVENT", huzixText(37432).data(),
                                          XCVSValue::TypeUINT, 0, 0, 0, 0, kNotStored, -1))
        reset->setFlagBits(3, -1);
    return true;
}

bool XCDriverVarsDeviceHUZIX_MODOR::getVariableInfoWithRange(uint32_t code, VariableInfo& info) {
    if (!XCDriverVarsDevice::getVariableInfoWithRange(code, info))
        return false;
    // Removes the choices for each code, so no variable of this table offers an enumeration.
    info.enumTexts.clear();
    info.enumValues.clear();
    info.freeRange = 1;
    return true;
}
