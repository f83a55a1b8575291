/*
 * Packs the variable's classification fields into one code; a zero family gives code 0.
 */
#include "drivers/generic/DriverConfigVariable.h"

#include "model/variables/packVariableCode.h"

uint32_t DriverConfigVariable::variableCode() const {
    if (family == 0)
        return 0;
    return packVariableCode(codeFlag, valueType, phase, tariff, contract, balance, sample, cardinal, family);
}
