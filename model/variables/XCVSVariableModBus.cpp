#include "model/variables/XCVSVariableModBus.h"

XCVSVariableModBus::XCVSVariableModBus(const wchar_t* name, uint32_t code, const wchar_t* description)
    : XCVSVariable(name, code, description), m_address(-1), m_readFunctionCode(-1), m_writeFunctionCode(-1) {}

XCVSVariableModBus::~XCVSVariableModBus() = default;

int32_t XCVSVariableModBus::getKind() const {
    return 2;
}

void XCVSVariableModBus::setAddressing(int32_t registerAddress, int32_t readFunctionCode,
                                       int32_t writeFunctionCode) {
    m_address = registerAddress;
    m_readFunctionCode = readFunctionCode;
    m_writeFunctionCode = writeFunctionCode;
}

void XCVSVariableModBus::setMetadata(const Domain::GenericModbus::VariableModBusMetaData& metadata) {
    m_metadata.setFamily(metadata.getFamily());
    m_metadata.setPhase(metadata.getPhase());
    m_metadata.setType(metadata.getType());
    m_metadata.setOrder(metadata.getOrder());
}
