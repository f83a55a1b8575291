#include "drivers/generic/modbus_model/VariableModbusFamilyGroup.h"

#include <algorithm>

namespace Domain {
namespace GenericModbus {

VariableModbusFamilyGroup::VariableModbusFamilyGroup(const XCWString& name, const VariableModbusText* text)
    : m_name(name), m_priority(0), m_text(VariableModbusText::copyOf(text)) {}

VariableModbusFamilyGroup::VariableModbusFamilyGroup(const VariableModbusFamilyGroup& other)
    : m_name(other.m_name), m_families(other.m_families), m_types(other.m_types),
      m_priority(other.m_priority), m_text(VariableModbusText::copyOf(other.m_text.get())) {}

VariableModbusFamilyGroup& VariableModbusFamilyGroup::operator=(const VariableModbusFamilyGroup& other) {
    if (this != &other) {
        m_name = other.m_name;
        m_families = other.m_families;
        m_types = other.m_types;
        m_priority = other.m_priority;
        m_text.reset(VariableModbusText::copyOf(other.m_text.get()));
    }
    return *this;
}

VariableModbusFamilyGroup::~VariableModbusFamilyGroup() = default;

void VariableModbusFamilyGroup::addFamily(const VariableModbusFamily& family) {
    for (const VariableModbusFamily& held : m_families)
        if (held.getName() == family.getName())
            return;
    m_families.push_back(family);
    VariableModbusFamily::sortByOrder(m_families);
}

void VariableModbusFamilyGroup::addType(const XCWString& family, const XCWString& type) {
    const bool held = std::any_of(m_families.begin(), m_families.end(),
                                  [&family](const VariableModbusFamily& f) { return f.getName() == family; });
    if (held && !hasType(type))
        m_types.push_back(type);
}

bool VariableModbusFamilyGroup::hasType(const XCWString& type) const {
    return std::find(m_types.begin(), m_types.end(), type) != m_types.end();
}

} // namespace GenericModbus
} // namespace Domain
