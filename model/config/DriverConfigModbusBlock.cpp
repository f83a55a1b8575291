#include "model/config/DriverConfigModbusBlock.h"

#include <cmath>
#include <cstdio>

#include "model/tables/storeDemandValue.h"
#include "model/tables/storeSampleVariants.h"
#include "model/variables/ModbusRegisterAccess.h"
#include "foundation/sys/CoreException.h"
#include "model/tables/XCDriverVars.h"
#include "model/tables/packVariableCode.h"
#include "model/variables/XCVSVariable.h"

namespace {

// What one Modbus read may ask for.
const int32_t kMaxRegisters = 125;
const int32_t kMaxBits = 2000;
const int64_t kAddressCount = 65536;

bool isBitRead(int32_t function) {
    return function == 1 || function == 2;
}

// Demands of current and of active, apparent, inductive and capacitive
// power (not of reactive power).
bool isDemandFamily(int32_t family) {
    return family >= FamilyDemandCurrent && family <= FamilyDemandCapacitivePower;
}

} // namespace

int32_t DriverConfigModbusBlock::readFunction() const {
    if (instructionId != -1)
        return instructionId;
    return variables.empty() ? 0 : variables.front().readFunction;
}

void DriverConfigModbusBlock::prepareReadTransaction(ModbusRegisterAccess& transaction,
                                                     int32_t station) const {
    const int32_t function = readFunction();
    if (function < 1 || function > 4)
        throw Domain::CoreExceptionNS::CoreException(3);
    const int32_t limit = isBitRead(function) ? kMaxBits : kMaxRegisters;
    if (registerCount < 1 || registerCount > limit || firstRegister < 0 ||
        static_cast<int64_t>(firstRegister) + registerCount > kAddressCount) {
        char message[160];
        std::snprintf(message, sizeof(message), "Modbus block of %d %s from address %d cannot be read!",
                      static_cast<int>(registerCount), isBitRead(function) ? "bits" : "registers",
                      static_cast<int>(firstRegister));
        throw Domain::CoreExceptionNS::CoreException(3, message);
    }
    if (isBitRead(function))
        transaction.buildReadBits(station, firstRegister, registerCount, function);
    else
        transaction.buildReadRegisters(station, firstRegister, registerCount, function);
}

bool DriverConfigModbusBlock::holds(const DriverConfigVariable& variable) const {
    const int64_t span = variable.addressSpan();
    if (span == 0)
        return false;
    // A bit variable in a register read takes its bits from the registers'
    // data bytes, 16 to a register.
    const bool bitsOfRegisters = variable.dataType == 7 && !isBitRead(readFunction());
    const int64_t capacity = bitsOfRegisters ? 16 * static_cast<int64_t>(registerCount) : registerCount;
    const int64_t offset = static_cast<int64_t>(variable.address) - firstRegister;
    return offset >= 0 && offset + span <= capacity;
}

void DriverConfigModbusBlock::storeVariableValues(const ModbusRegisterAccess& transaction,
                                                  MaximumDemandWindow* window,
                                                  XCDriverVars& variables) const {
    if (transaction.getStatus() != ModbusRegisterAccess::STATUS_OK)
        return;
    for (const DriverConfigVariable& described : this->variables) {
        // Family NONE describes no published variable.
        const uint32_t code = described.variableCode();
        if (code == 0)
            continue;
        XCVSVariable* variable = variables.findVariable(code);
        if (!variable || !variable->getEnabled() || !holds(described))
            continue;
        const double value = described.decodeValue(transaction);
        if (!std::isfinite(value))
            continue;
        if (described.isCounterFamily())
            storeSampleVariants(code, value, variables);
        else if (isDemandFamily(described.family))
            storeDemandValue(described.family, described.valueType, described.phase, described.tariff, value,
                             window, variables);
        else
            variable->setValueDouble(value);
    }
}
