#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "model/config/DriverConfigModbusBlock.h"
#include "model/config/DriverConfigVariable.h"
#include "drivers/lines/XCModBusTransaction.h"
#include "foundation/codec/Crc16Modbus.h"
#include "model/tables/XCDriverVars.h"
#include "model/tables/packVariableCode.h"
#include "model/variables/XCVSVariable.h"

// Answers, described variables and variable tables for the block tests.
namespace jsonblock {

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

const int32_t kDouble = 0x1008;
const int32_t kLast = 7;
const int32_t kFirst = 11;

inline void feedRtu(XCModBusTransaction& t, std::vector<uint8_t> frame) {
    const uint16_t crc = crc16Modbus(frame.data(), frame.size());
    frame.push_back(static_cast<uint8_t>(crc & 0xFF));
    frame.push_back(static_cast<uint8_t>(crc >> 8));
    t.feedSerialAnswer(frame.data(), static_cast<int>(frame.size()));
}

// A read of the registers first .. first + n - 1 of station 1, answered
// with the values.
inline void answerRegisters(XCModBusTransaction& t, int first, const std::vector<int>& values,
                            int function = 3) {
    t.buildReadRegisters(1, first, static_cast<int>(values.size()), function);
    std::vector<uint8_t> f = {1, static_cast<uint8_t>(function), static_cast<uint8_t>(2 * values.size())};
    for (int v : values) {
        f.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
        f.push_back(static_cast<uint8_t>(v & 0xFF));
    }
    feedRtu(t, f);
}

// A read of the bits first .. first + n - 1 of station 1, answered with the
// bits packed as Modbus packs them (the first bit in the lowest bit).
inline void answerBits(XCModBusTransaction& t, int first, const std::vector<int>& bits, int function = 1) {
    t.buildReadBits(1, first, static_cast<int>(bits.size()), function);
    std::vector<uint8_t> data((bits.size() + 7) / 8, 0);
    for (size_t i = 0; i < bits.size(); ++i)
        if (bits[i])
            data[i / 8] |= static_cast<uint8_t>(1u << (i % 8));
    std::vector<uint8_t> f = {1, static_cast<uint8_t>(function), static_cast<uint8_t>(data.size())};
    f.insert(f.end(), data.begin(), data.end());
    feedRtu(t, f);
}

// A described variable with a structured code.
inline DriverConfigVariable described(int32_t family, int32_t dataType, int32_t address, double factor = 1.0,
                                      int32_t valueType = 1, int32_t phase = 1, int32_t sample = 0,
                                      int32_t tariff = 0) {
    DriverConfigVariable v;
    v.codeFlag = 1;
    v.family = family;
    v.dataType = dataType;
    v.address = address;
    v.factor = factor;
    v.valueType = valueType;
    v.phase = phase;
    v.sample = sample;
    v.tariff = tariff;
    v.registerCount =
        dataType >= INT64 && dataType <= UINT64 ? 4 : (dataType >= INT32 && dataType <= FLOAT32 ? 2 : 1);
    v.readFunction = 3;
    return v;
}

inline DriverConfigModbusBlock block(int32_t first, int32_t count, int32_t function,
                                     std::vector<DriverConfigVariable> variables) {
    DriverConfigModbusBlock b;
    b.firstRegister = first;
    b.registerCount = count;
    b.instructionId = function;
    b.variables = std::move(variables);
    return b;
}

// A DOUBLE variable that keeps its current value, not stored.
inline XCVSVariable* addDouble(XCDriverVars& table, uint32_t code, const wchar_t* name,
                               int32_t aggregation = kLast) {
    return table.addVariable(code, name, "", kDouble, aggregation, 0, 0, 3, XCDriverVars::kNotStored, -1);
}

// The current value of the variable; NaN when it has none.
inline double current(const XCVSVariable* v) {
    if (!v || !v->getValueStatus())
        return std::numeric_limits<double>::quiet_NaN();
    double out = 0;
    return v->getValueDouble(out);
}

// The period value of the variable; NaN when it has none.
inline double aggregate(const XCVSVariable* v) {
    if (!v || !v->getAggregateStatus())
        return std::numeric_limits<double>::quiet_NaN();
    double out = 0;
    return v->getAggregateDouble(out);
}

} // namespace jsonblock
