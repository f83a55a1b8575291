#include "model/config/DriverConfigRecord.h"

#include "model/variables/XCVSVariable.h"

namespace {

int32_t bits(uint32_t code, uint32_t width, uint32_t shift) {
    return static_cast<int32_t>((code >> shift) & ((1u << width) - 1u));
}

// Compares the described fields unmasked, so a field too wide for its bits
// never matches.
bool describes(const DriverConfigVariable& v, uint32_t code) {
    return v.codeFlag == bits(code, 1, 31) && v.valueType == bits(code, 2, 29) &&
           v.phase == bits(code, 3, 26) && v.tariff == bits(code, 4, 22) && v.contract == bits(code, 3, 19) &&
           v.balance == bits(code, 1, 18) && v.sample == bits(code, 2, 16) &&
           v.cardinal == bits(code, 7, 9) && v.family == bits(code, 9, 0);
}

} // namespace

DriverConfigVariable DriverConfigRecord::findVariableByCode(uint32_t variableCode) const {
    for (const DriverConfigModbusBlock& block : modbusBlocks)
        for (const DriverConfigVariable& variable : block.variables)
            if (describes(variable, variableCode))
                return variable;
    return DriverConfigVariable();
}

DriverConfigVariable DriverConfigRecord::findVariable(const DriverConfigRecord& record,
                                                      const XCVSVariable* variable) {
    if (!variable)
        return DriverConfigVariable();
    return record.findVariableByCode(variable->getCode());
}
