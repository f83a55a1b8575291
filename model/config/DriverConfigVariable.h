#pragma once

#include <cstdint>

#include "foundation/text/XCStringT.h"

class ModbusRegisterAccess;

// One described variable of a JSON driver description: where its value lies
// in the device's registers, how it is decoded and scaled, and the fields of
// the variable code under which it is published. A plain value; a new
// record is cleared (every number 0, empty texts).
struct DriverConfigVariable {
    XCString name;
    int32_t titleIds = 0;
    // Register decoding: 0 INT16, 1 UINT16, 2 INT32, 3 UINT32, 4 FLOAT32,
    // 5 INT64, 6 UINT64, 7 BOOL.
    int32_t dataType = 0;
    // Registers taken by the value (for BOOL: number of bits).
    int32_t registerCount = 0;
    // Absolute register (or bit) address of the first register.
    int32_t address = 0;
    uint8_t forceable = 0;
    uint8_t refresh = 0;
    int32_t readFunction = 0;
    int32_t writeFunction = 0;
    // Fields of the variable code.
    int32_t balance = 0;
    int32_t valueType = 0;
    int32_t phase = 0;
    int32_t tariff = 0;
    int32_t sample = 0;
    int32_t family = 0;
    int32_t codeFlag = 0;
    // 1 / "Factor": the raw value is multiplied by it; 0 when not read.
    double factor = 0.0;
    int32_t contract = 0;
    int32_t cardinal = 0;
    // Storage in STD data files; stdCode negative: not stored.
    int32_t stdType = 0;
    int32_t stdCode = 0;
    // Unit code and its power of ten.
    int32_t unit = 0;
    int32_t unitFactor = 0;
    // Aggregation kind.
    int32_t sampleMode = 0;
    int32_t decimals = 0;
    // Read group; -1 for none.
    int32_t group = 0;
    XCString defaultValue;
    double minimum = 0.0;
    double maximum = 0.0;

    // The packed variable code (packVariableCode of codeFlag, valueType,
    // phase, tariff, contract, balance, sample, cardinal, family); 0 when
    // the family is 0 (NONE).
    uint32_t variableCode() const;

    // Energies, time, cost, CO2 and counters: the families whose readings
    // are a running total.
    bool isCounterFamily() const;
    // The variable reads a running total (XCVSVariable::setReadsRunningTotal):
    // a counter family's counter itself, its increment or its energy
    // sample; not its readings at the period's beginning or end, nor its
    // absolute reading (samples 1, 2 and 4).
    bool readsRunningTotal() const;

    // The value taken from a good read answer, by dataType: INT16 and
    // UINT16 one register, INT32, UINT32 and FLOAT32 (IEEE 754 single) two
    // registers high word first, INT64 and UINT64 four registers most
    // significant first, each times factor; BOOL the registerCount bits
    // from the bit address in Modbus order, the first bit most significant,
    // not scaled. A register or bit outside the answer reads as 0 (see
    // addressSpan). Another dataType throws
    // Domain::CoreExceptionNS::CoreException code 0.
    double decodeValue(const ModbusRegisterAccess& transaction) const;

    // The number of consecutive addresses the value takes from address on:
    // registers by dataType (1, 2 or 4), the number of bits for BOOL. 0 when
    // the value cannot be decoded: a BOOL of fewer than 1 or more than 32
    // bits, or another dataType.
    int32_t addressSpan() const;
};
