#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "drivers/generic/modbus_model/VariableModbusFamily.h"
#include "drivers/generic/modbus_model/VariableModbusText.h"
#include "foundation/text/XCStringT.h"

namespace Domain {
namespace GenericModbus {

// One family group: its families in family order, the types met among the
// group's numerical variables in first-seen order, a priority and an
// optional caption.
class VariableModbusFamilyGroup {
public:
    // No families, no types, priority 0 and a copy of the caption.
    VariableModbusFamilyGroup(const XCWString& name, const VariableModbusText* text);
    VariableModbusFamilyGroup(const VariableModbusFamilyGroup& other);
    VariableModbusFamilyGroup& operator=(const VariableModbusFamilyGroup& other);
    virtual ~VariableModbusFamilyGroup();

    const XCWString& getName() const { return m_name; }
    std::vector<VariableModbusFamily>& getFamilies() { return m_families; }
    const std::vector<VariableModbusFamily>& getFamilies() const { return m_families; }
    const std::vector<XCWString>& getTypes() const { return m_types; }
    int32_t getPriority() const { return m_priority; }
    void setPriority(int32_t priority) { m_priority = priority; }
    // The caption's string; empty without caption.
    XCWString getText() const { return VariableModbusText::textOf(m_text.get()); }

    // A family whose name the group already holds changes nothing (the one
    // there keeps its data); any other is appended and the families are
    // sorted again in family order.
    void addFamily(const VariableModbusFamily& family);
    // When the group holds a family of that name, the type is appended to
    // the group's types unless already there; otherwise nothing changes.
    void addType(const XCWString& family, const XCWString& type);
    bool hasType(const XCWString& type) const;

private:
    XCWString m_name;
    std::vector<VariableModbusFamily> m_families;
    std::vector<XCWString> m_types;
    int32_t m_priority;
    std::unique_ptr<VariableModbusText> m_text;
};

} // namespace GenericModbus
} // namespace Domain
