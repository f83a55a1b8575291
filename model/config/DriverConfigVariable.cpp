#include "model/config/DriverConfigVariable.h"

#include "model/variables/ModbusRegisterAccess.h"
#include "foundation/sys/CoreException.h"
#include "model/tables/packVariableCode.h"

namespace {

enum DataType : int32_t {
    INT16 = 0,
    UINT16 = 1,
    INT32 = 2,
    UINT32 = 3,
    FLOAT32 = 4,
    INT64 = 5,
    UINT64 = 6,
    BOOL = 7
};

// The samples of a counter that are readings at one moment.
const int32_t kSampleBegin = 1;
const int32_t kSampleEnd = 2;
const int32_t kSampleAbsolute = 4;

// count registers from reg on, the first most significant.
uint64_t registersValue(const ModbusRegisterAccess& transaction, int32_t reg, int count) {
    uint64_t value = 0;
    for (int i = 0; i < count; ++i)
        value = (value << 16) | static_cast<uint64_t>(transaction.getRegister(reg + i) & 0xFFFF);
    return value;
}

} // namespace

uint32_t DriverConfigVariable::variableCode() const {
    if (family == 0)
        return 0;
    return packVariableCode(codeFlag, valueType, phase, tariff, contract, balance, sample, cardinal, family);
}

bool DriverConfigVariable::isCounterFamily() const {
    return (family >= FamilyActiveEnergy && family <= FamilyApparentEnergy) ||
           (family >= FamilyTime && family <= FamilyKgCO2) || family == FamilyCounter;
}

bool DriverConfigVariable::readsRunningTotal() const {
    return isCounterFamily() && sample != kSampleBegin && sample != kSampleEnd && sample != kSampleAbsolute;
}

double DriverConfigVariable::decodeValue(const ModbusRegisterAccess& transaction) const {
    switch (dataType) {
    case INT16:
        return static_cast<int16_t>(registersValue(transaction, address, 1)) * factor;
    case UINT16:
        return static_cast<double>(registersValue(transaction, address, 1)) * factor;
    case INT32:
        return static_cast<int32_t>(static_cast<uint32_t>(registersValue(transaction, address, 2))) * factor;
    case UINT32:
        return static_cast<double>(registersValue(transaction, address, 2)) * factor;
    case FLOAT32:
        return transaction.getFloat(address) * factor;
    case INT64:
        return static_cast<double>(static_cast<int64_t>(registersValue(transaction, address, 4))) * factor;
    case UINT64:
        return static_cast<double>(registersValue(transaction, address, 4)) * factor;
    case BOOL:
        return static_cast<double>(transaction.getBitsValueModbusOrder(address, registerCount));
    default:
        throw Domain::CoreExceptionNS::CoreException(0);
    }
}

int32_t DriverConfigVariable::addressSpan() const {
    switch (dataType) {
    case INT16:
    case UINT16:
        return 1;
    case INT32:
    case UINT32:
    case FLOAT32:
        return 2;
    case INT64:
    case UINT64:
        return 4;
    case BOOL:
        return registerCount >= 1 && registerCount <= 32 ? registerCount : 0;
    default:
        return 0;
    }
}
