#pragma once

#include "model/variables/XCVSVariableModBus.h"

// A Modbus coil or discrete input: one bit, read as 0 or 1.
class XCVSVariableModBusBinary : public XCVSVariableModBus {
public:
    XCVSVariableModBusBinary(const wchar_t* name, uint32_t code, const wchar_t* description);
    ~XCVSVariableModBusBinary() override;

    bool isNumeric() const override;
    // Feeds the bit at the register address of a bit-read answer. True.
    bool readFromTransaction(const ModbusRegisterAccess& transaction) override;
    // When a forced value waits: a coil write, on for a forced value above
    // 0, else off. True; false when nothing waits.
    bool writeToTransaction(int32_t unitAddress, ModbusRegisterAccess& transaction) override;
    // 1.
    int32_t getRegisterCount() const override;
};
