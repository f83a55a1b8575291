#include "model/variables/XCVSVariableModBusBinary.h"

#include "model/variables/ModbusRegisterAccess.h"

XCVSVariableModBusBinary::XCVSVariableModBusBinary(const wchar_t* name, uint32_t code,
                                                   const wchar_t* description)
    : XCVSVariableModBus(name, code, description) {}

XCVSVariableModBusBinary::~XCVSVariableModBusBinary() = default;

bool XCVSVariableModBusBinary::isNumeric() const {
    return false;
}

bool XCVSVariableModBusBinary::readFromTransaction(const ModbusRegisterAccess& transaction) {
    setValueInt(transaction.getBit(getAddress()));
    return true;
}

bool XCVSVariableModBusBinary::writeToTransaction(int32_t unitAddress, ModbusRegisterAccess& transaction) {
    if (!hasForcedValue())
        return false;
    double forced = 0.0;
    getForcedDouble(forced);
    transaction.buildWriteCoil(unitAddress, getAddress(), forced > 0.0, getWriteFunctionCode());
    return true;
}

int32_t XCVSVariableModBusBinary::getRegisterCount() const {
    return 1;
}
