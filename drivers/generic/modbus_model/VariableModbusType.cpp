#include "drivers/generic/modbus_model/VariableModbusType.h"

namespace Domain {
namespace GenericModbus {

VariableModbusType::VariableModbusType(const XCWString& name, const VariableModbusText* text)
    : m_name(name), m_priority(0), m_text(VariableModbusText::copyOf(text)) {}

VariableModbusType::VariableModbusType(const VariableModbusType& other)
    : m_name(other.m_name), m_priority(other.m_priority),
      m_text(VariableModbusText::copyOf(other.m_text.get())) {}

VariableModbusType& VariableModbusType::operator=(const VariableModbusType& other) {
    if (this != &other) {
        m_name = other.m_name;
        m_priority = other.m_priority;
        m_text.reset(VariableModbusText::copyOf(other.m_text.get()));
    }
    return *this;
}

VariableModbusType::~VariableModbusType() = default;

} // namespace GenericModbus
} // namespace Domain
