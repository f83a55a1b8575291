#include "drivers/generic/modbus_model/VariableModbusFamilyCustomInformation.h"

namespace Domain {
namespace GenericModbus {

VariableModbusFamilyCustomInformation::VariableModbusFamilyCustomInformation() = default;

VariableModbusFamilyCustomInformation::VariableModbusFamilyCustomInformation(const XCWString& name,
                                                                             const VariableModbusText* text,
                                                                             const XCWString& units)
    : m_name(name), m_text(VariableModbusText::copyOf(text)), m_units(units) {}

VariableModbusFamilyCustomInformation::VariableModbusFamilyCustomInformation(
    const VariableModbusFamilyCustomInformation& other)
    : m_name(other.m_name), m_text(VariableModbusText::copyOf(other.m_text.get())), m_units(other.m_units) {}

VariableModbusFamilyCustomInformation&
VariableModbusFamilyCustomInformation::operator=(const VariableModbusFamilyCustomInformation& other) {
    if (this != &other) {
        m_name = other.m_name;
        m_text.reset(VariableModbusText::copyOf(other.m_text.get()));
        m_units = other.m_units;
    }
    return *this;
}

VariableModbusFamilyCustomInformation::~VariableModbusFamilyCustomInformation() = default;

bool VariableModbusFamilyCustomInformation::isCustomised() const {
    return (m_text && m_text->getText() != m_name) || !m_units.isEmpty();
}

} // namespace GenericModbus
} // namespace Domain
