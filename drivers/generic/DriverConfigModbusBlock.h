#pragma once

#include <cstdint>
#include <vector>

#include "drivers/generic/DriverConfigVariable.h"

// One Modbus read of a JSON driver description: the registers it reads and
// the described variables its answer holds, in file order.
struct DriverConfigModbusBlock {
    std::vector<DriverConfigVariable> variables;
    int32_t firstRegister = 0;
    int32_t registerCount = 0;
    // Modbus read function (1 to 4); -1 in blocks formed by group, which
    // read with their first variable's read function.
    int32_t instructionId = 0;
    // No variable of the block is read in every poll cycle.
    bool withoutRefresh = false;
};
