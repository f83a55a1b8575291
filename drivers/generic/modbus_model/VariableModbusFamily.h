#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "drivers/generic/modbus_model/VariableModbusText.h"
#include "foundation/text/XCStringT.h"

namespace Domain {
namespace GenericModbus {

// One family of Generic Modbus variables: the family group it belongs to,
// its units, the priority that orders it, whether it holds digital
// variables, whether its caption is shown, and an optional caption.
class VariableModbusFamily {
public:
    // Empty texts, priority 0, not digital, caption shown, no caption.
    VariableModbusFamily();
    // The same defaults with the name, the group and a copy of the caption.
    VariableModbusFamily(const XCWString& name, const XCWString& familyGroup, const VariableModbusText* text);
    VariableModbusFamily(const VariableModbusFamily& other);
    VariableModbusFamily& operator=(const VariableModbusFamily& other);
    ~VariableModbusFamily();

    const XCWString& getName() const { return m_name; }
    const XCWString& getFamilyGroup() const { return m_familyGroup; }
    // The caption's string; empty without caption.
    XCWString getText() const { return VariableModbusText::textOf(m_text.get()); }

    const XCWString& getUnits() const { return m_units; }
    void setUnits(const XCWString& units) { m_units = units; }
    int32_t getPriority() const { return m_priority; }
    void setPriority(int32_t priority) { m_priority = priority; }
    bool isDigital() const { return m_digital; }
    void setDigital(bool digital) { m_digital = digital; }
    bool getShowFamilyTextName() const { return m_showFamilyTextName; }
    void setShowFamilyTextName(bool show) { m_showFamilyTextName = show; }

    // The family order: a goes before b when a's priority is 0 or more and
    // b's is negative; when both are 0 or more and a's is smaller; or when
    // both are negative and only b is unnamed (empty or "UNKNOWN").
    static bool precedes(const VariableModbusFamily& a, const VariableModbusFamily& b);
    // Stable sort by that order: families it does not tell apart keep
    // their relative order.
    static void sortByOrder(std::vector<VariableModbusFamily>& families);

private:
    XCWString m_name;
    XCWString m_familyGroup;
    XCWString m_units;
    int32_t m_priority;
    bool m_digital;
    bool m_showFamilyTextName;
    std::unique_ptr<VariableModbusText> m_text;
};

} // namespace GenericModbus
} // namespace Domain
