#pragma once

#include <cstdint>
#include <vector>

#include "model/config/DriverConfigVariable.h"

class MaximumDemandWindow;
class XCDriverVars;
class ModbusRegisterAccess;

// One Modbus read of a JSON driver description: the registers it reads and
// the described variables its answer holds, in file order.
//
// A driver polls the block in three steps: prepareReadTransaction, running
// the transaction on its line, and storeVariableValues once the answer is
// good. The operations take no lock; the driver holds its own.
struct DriverConfigModbusBlock {
    std::vector<DriverConfigVariable> variables;
    int32_t firstRegister = 0;
    int32_t registerCount = 0;
    // Modbus read function (1 to 4); -1 in blocks formed by group, which
    // read with their first variable's read function.
    int32_t instructionId = 0;
    // No variable of the block is read in every poll cycle.
    bool withoutRefresh = false;

    // The read function of the block: instructionId, or for a block formed
    // by group (-1) its first variable's readFunction (0 without
    // variables).
    int32_t readFunction() const;

    // Fills the transaction with the block's read for the station:
    // registers for functions 3 and 4, bits for 1 and 2, from firstRegister,
    // registerCount of them. Throws Domain::CoreExceptionNS::CoreException
    // code 3, before anything is built:
    // - without a message for a read function outside 1 to 4;
    // - with a message for a read Modbus cannot carry: fewer than 1 or more
    //   than 125 registers (2000 bits), or addresses outside 0 to 65535.
    void prepareReadTransaction(ModbusRegisterAccess& transaction, int32_t station) const;

    // Decodes the block's variables from the transaction's answer and feeds
    // the driver's published variables, in the block's order. Nothing is
    // stored unless the transaction's status is OK (6). A variable is
    // skipped when its family is NONE, when the table has no enabled
    // variable under its code, when its value does not lie wholly inside
    // the block's read (holds) or when the decoded value is not a finite
    // number.
    // - counter families (20 to 24, 29 to 31, 43): every sample variant of
    //   the code (storeSampleVariants);
    // - demand families (34 to 38): storeDemandValue with the window, which
    //   throws CoreException code 0 when the window is null;
    // - any other family: the variable itself.
    void storeVariableValues(const ModbusRegisterAccess& transaction, MaximumDemandWindow* window,
                             XCDriverVars& variables) const;

    // The variable's value lies wholly inside the block's read: its
    // addressSpan (not 0) from its address, counted from firstRegister
    // within registerCount addresses; the bits of a register read count 16
    // to a register.
    bool holds(const DriverConfigVariable& variable) const;
};
