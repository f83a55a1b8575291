#include "model/variables/XCVSVariableModBusAnalog.h"

#include <cmath>

XCVSVariableModBusAnalog::XCVSVariableModBusAnalog(const wchar_t* name, uint32_t code,
                                                   const wchar_t* description)
    : XCVSVariableModBusNumeric(name, code, description), m_analogType(0), m_zero(0.0), m_fullScale(100.0),
      m_resolutionBits(10) {}

XCVSVariableModBusAnalog::~XCVSVariableModBusAnalog() = default;

bool XCVSVariableModBusAnalog::setValueDouble(double x) {
    double low = m_zero;
    if (m_analogType == 1)
        low = m_zero - (m_fullScale - m_zero) * 0.25;
    const double value = low + x * (m_fullScale - low) / std::ldexp(1.0, m_resolutionBits);
    return XCVSVariable::setValueDouble(value);
}

XCVS_DEFINE_DOUBLE_ROUTED_SETTERS(XCVSVariableModBusAnalog)

bool XCVSVariableModBusAnalog::readFromTransaction(const ModbusRegisterAccess& transaction) {
    const double raw = decodeRegisters(transaction);
    if (raw == kNoReading)
        return false;
    return setValueDouble(raw);
}

void XCVSVariableModBusAnalog::configure(int32_t analogType, double zero, double fullScale,
                                         int32_t resolutionBits) {
    m_analogType = analogType > 2 ? 0 : analogType;
    m_zero = zero;
    m_fullScale = fullScale;
    m_resolutionBits = resolutionBits;
}
