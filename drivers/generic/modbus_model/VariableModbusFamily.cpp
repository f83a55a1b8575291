#include "drivers/generic/modbus_model/VariableModbusFamily.h"

#include "drivers/generic/modbus_model/GenericModbusConstants.h"

#include <algorithm>

namespace Domain {
namespace GenericModbus {

namespace {

bool isUnnamed(const XCWString& name) {
    return name.isEmpty() || name.equals(FAMILY_UNKNOWN);
}

} // namespace

VariableModbusFamily::VariableModbusFamily() : m_priority(0), m_digital(false), m_showFamilyTextName(true) {}

VariableModbusFamily::VariableModbusFamily(const XCWString& name, const XCWString& familyGroup,
                                           const VariableModbusText* text)
    : m_name(name), m_familyGroup(familyGroup), m_priority(0), m_digital(false), m_showFamilyTextName(true),
      m_text(VariableModbusText::copyOf(text)) {}

VariableModbusFamily::VariableModbusFamily(const VariableModbusFamily& other)
    : m_name(other.m_name), m_familyGroup(other.m_familyGroup), m_units(other.m_units),
      m_priority(other.m_priority), m_digital(other.m_digital),
      m_showFamilyTextName(other.m_showFamilyTextName),
      m_text(VariableModbusText::copyOf(other.m_text.get())) {}

VariableModbusFamily& VariableModbusFamily::operator=(const VariableModbusFamily& other) {
    if (this != &other) {
        m_name = other.m_name;
        m_familyGroup = other.m_familyGroup;
        m_units = other.m_units;
        m_priority = other.m_priority;
        m_digital = other.m_digital;
        m_showFamilyTextName = other.m_showFamilyTextName;
        m_text.reset(VariableModbusText::copyOf(other.m_text.get()));
    }
    return *this;
}

VariableModbusFamily::~VariableModbusFamily() = default;

bool VariableModbusFamily::precedes(const VariableModbusFamily& a, const VariableModbusFamily& b) {
    const bool aPositive = a.m_priority >= 0;
    const bool bPositive = b.m_priority >= 0;
    if (aPositive != bPositive)
        return aPositive;
    if (aPositive)
        return a.m_priority < b.m_priority;
    return !isUnnamed(a.m_name) && isUnnamed(b.m_name);
}

void VariableModbusFamily::sortByOrder(std::vector<VariableModbusFamily>& families) {
    std::stable_sort(families.begin(), families.end(), precedes);
}

} // namespace GenericModbus
} // namespace Domain
