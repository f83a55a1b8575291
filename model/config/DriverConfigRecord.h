#pragma once

#include <cstdint>
#include <vector>

#include "model/config/DriverConfigConnection.h"
#include "model/config/DriverConfigModbusBlock.h"
#include "model/config/DriverConfigVariable.h"
#include "foundation/text/XCStringT.h"

class XCVSVariable;

// The configuration record of a driver type, as its JSON description gives
// it: identity and catalogue entry, Modbus read blocks with their described
// variables, the driver types it may hold, its connections and the channel
// types it accepts. A value: copies are independent, lists included.
//
// Every device driver holds one; it stays empty for models written by hand.
// Models built from a description read its Modbus blocks in their poll
// steps, and the device base writes forced and current values of the
// described variables through it.
struct DriverConfigRecord {
    XCString driverName;
    int16_t driverId = 0;
    XCString familyType;
    bool firstLevel = false;
    bool allowAnalogView = false;
    bool allowTextView = false;
    // Icon file names of the "images" object.
    XCString little;
    XCString medium;
    XCString large;
    std::vector<DriverConfigModbusBlock> modbusBlocks;
    // Driver type indexes of the types that may be children.
    std::vector<int32_t> allowedDrivers;
    std::vector<DriverConfigConnection> connections;
    // Channel type codes.
    std::vector<int32_t> communicationChannels;

    // A copy of the first described variable, over the blocks in order,
    // whose codeFlag, valueType, phase, tariff, contract, balance, sample,
    // cardinal and family equal the matching bit fields of the code; a
    // cleared record when none does.
    DriverConfigVariable findVariableByCode(uint32_t variableCode) const;

    // findVariableByCode of the variable's code; a cleared record for a
    // null variable.
    static DriverConfigVariable findVariable(const DriverConfigRecord& record, const XCVSVariable* variable);
};
