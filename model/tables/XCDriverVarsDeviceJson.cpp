/*
 * Builds a device's variable table from its configuration record instead of from fixed code.
 * createJsonVariables resets the table, adds the base variables and then hands over to
 * addJsonVariables, which turns each record gathered by getJsonVariables into a variable. Records
 * that cannot be added are logged and skipped.
 */
#include "model/tables/XCDriverVarsDevice.h"

#include "model/config/DriverConfigRecord.h"
#include "model/config/jsonValueType.h"
#include "foundation/sys/logMessage.h"
#include "model/tables/BuilderParts.h"
#include "model/values/XCVSValueInfo.h"
#include "model/variables/XCVSVariable.h"

namespace {

// Text ids of the description suffix of a counter reading at the start (1)
// or at the end (any other sample) of the period.
constexpr int32_t kTextIdSampleBegin = 34452;
constexpr int32_t kTextIdSampleEnd = 34453;

// The description fragment of a described variable.
TextDescription jsonDescription(const DriverConfigVariable& v) {
    TextDescription description;
    // A nonzero cardinal wins: the sample is then ignored and no begin or end suffix is added.
    if (v.cardinal != 0)
        description.param(v.titleIds, v.cardinal);
    else if (v.sample == 0)
        description.id(v.titleIds);
    else
        description.id(v.titleIds).text(" ").id(v.sample == 1 ? kTextIdSampleBegin : kTextIdSampleEnd);
    return description;
}

// The name's bytes as wide characters, at most 31 of them.
void widenName(const XCString& name, wchar_t (&out)[32]) {
    // Going through unsigned char keeps bytes from 0x80 up from being sign-extended: 0xE9 becomes
    // 0x00E9. Longer names are cut so that the terminator still fits.
    int32_t n = 0;
    for (; n < name.length() && n < 31; ++n)
        out[n] = static_cast<wchar_t>(static_cast<unsigned char>(name.data()[n]));
    out[n] = L'\0';
}

} // namespace

// Returns copies in block order, leaving out records whose family is 0. m_config must already be
// set.
std::vector<DriverConfigVariable> XCDriverVarsDevice::getJsonVariables() const {
    std::vector<DriverConfigVariable> variables;
    for (const DriverConfigModbusBlock& block : m_config->modbusBlocks)
        for (const DriverConfigVariable& v : block.variables)
            if (v.family != 0)
                variables.push_back(v);
    return variables;
}

// Returns true in every case, even with no records or with failed additions, so those show up only
// in the log.
bool XCDriverVarsDevice::addJsonVariables(const wchar_t* callerName) {
    const std::vector<DriverConfigVariable> records = getJsonVariables();
    if (records.empty()) {
        logMessage(LogEmerg, L"No variables in the JSON configuration received for caller '%ls'...",
                   callerName ? callerName : L"");
        return true;
    }
    for (const DriverConfigVariable& v : records) {
        const TextDescription description = jsonDescription(v);
        wchar_t name[32];
        widenName(v.name, name);
        const uint32_t code = v.variableCode();
        XCVSVariable* variable =
            addVariable(code, name, description.c_str(), jsonValueType(v.dataType, v.factor), v.sampleMode,
                        v.unit, v.unitFactor, v.decimals, v.stdType, v.stdCode);
        if (!variable) {
            logMessage(LogAlert, L"Variable '%d'-'%ls' could not been added!", static_cast<int32_t>(code),
                       name);
            continue;
        }
        variable->setReadsRunningTotal(v.readsRunningTotal());
        // The display format is read back from the variable's own value info, not from the record.
        const XCVSValueInfo* value = variable->getValueInfoConst();
        variable->setDisplayFormat(value->getUnitsFactor(), value->getDecimals());
        // A negative stdCode means there is no standard code; 0 counts as a valid one.
        setBuiltFlags(*variable, v.stdCode >= 0, v.stdType, v.stdCode, v.forceable != 0);
    }
    return true;
}

// The order matters: clearing later would drop what was just added. The qualified call runs this
// class's createVariables, not an override in a derived class.
bool XCDriverVarsDevice::createJsonVariables(const wchar_t* className) {
    clear(false);
    XCDriverVarsDevice::createVariables();
    return addJsonVariables(className);
}
