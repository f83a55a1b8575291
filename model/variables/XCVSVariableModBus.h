#pragma once

#include <cstdint>
#include <memory>

#include "model/variables/VariableModBusMetaData.h"
#include "model/variables/XCVSVariable.h"

class ModbusRegisterAccess;

// Kind 2: a variable of the generic Modbus driver, read from and written to
// Modbus registers or coils at its register address with its read and write
// function codes (-1 while undetermined).
class XCVSVariableModBus : public XCVSVariable {
public:
    XCVSVariableModBus(const wchar_t* name, uint32_t code, const wchar_t* description);
    ~XCVSVariableModBus() override;

    int32_t getKind() const override;

    // True for register (numeric and analog) variables, false for coils.
    virtual bool isNumeric() const = 0;
    // Decodes this variable's registers or coil from a completed read
    // answer and feeds the value.
    virtual bool readFromTransaction(const ModbusRegisterAccess& transaction) = 0;
    // When a forced value waits, builds its write request into the
    // transaction and answers true; otherwise false.
    virtual bool writeToTransaction(int32_t unitAddress, ModbusRegisterAccess& transaction) = 0;
    virtual int32_t getRegisterCount() const = 0;

    void setAddressing(int32_t registerAddress, int32_t readFunctionCode, int32_t writeFunctionCode);
    int32_t getAddress() const { return m_address; }
    int32_t getReadFunctionCode() const { return m_readFunctionCode; }
    int32_t getWriteFunctionCode() const { return m_writeFunctionCode; }

    // A new variable's metadata is the default one (empty texts, order 1).
    const Domain::GenericModbus::VariableModBusMetaData& getMetadata() const;
    // Copies family, phase, type and order. Metadata equal to the default
    // is not kept apart: most variables have none, and a table holds
    // thousands of them.
    void setMetadata(const Domain::GenericModbus::VariableModBusMetaData& metadata);

private:
    int32_t m_address;
    int32_t m_readFunctionCode;
    int32_t m_writeFunctionCode;
    // Null for the default metadata.
    std::unique_ptr<Domain::GenericModbus::VariableModBusMetaData> m_metadata;
};
