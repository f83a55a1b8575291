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

const Domain::GenericModbus::VariableModBusMetaData& XCVSVariableModBus::getMetadata() const {
    static const Domain::GenericModbus::VariableModBusMetaData none;
    return m_metadata ? *m_metadata : none;
}

void XCVSVariableModBus::setMetadata(const Domain::GenericModbus::VariableModBusMetaData& metadata) {
    const XCWString family = metadata.getFamily();
    const XCWString phase = metadata.getPhase();
    const XCWString type = metadata.getType();
    if (family.isEmpty() && phase.isEmpty() && type.isEmpty() && metadata.getOrder() == 1) {
        m_metadata.reset();
        return;
    }
    if (!m_metadata)
        m_metadata.reset(new Domain::GenericModbus::VariableModBusMetaData());
    m_metadata->setFamily(family);
    m_metadata->setPhase(phase);
    m_metadata->setType(type);
    m_metadata->setOrder(metadata.getOrder());
}
