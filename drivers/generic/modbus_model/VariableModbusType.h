#pragma once

#include <cstdint>
#include <memory>

#include "drivers/generic/modbus_model/VariableModbusText.h"
#include "foundation/text/XCStringT.h"

namespace Domain {
namespace GenericModbus {

// One variable type of the Generic Modbus properties: its name, the priority
// that orders its tab and an optional caption.
class VariableModbusType {
public:
    // Priority 0 and a copy of the caption (none for null).
    VariableModbusType(const XCWString& name, const VariableModbusText* text);
    VariableModbusType(const VariableModbusType& other);
    VariableModbusType& operator=(const VariableModbusType& other);
    virtual ~VariableModbusType();

    const XCWString& getName() const { return m_name; }
    int32_t getPriority() const { return m_priority; }
    void setPriority(int32_t priority) { m_priority = priority; }
    // The caption's string; empty without caption.
    XCWString getText() const { return VariableModbusText::textOf(m_text.get()); }

private:
    XCWString m_name;
    int32_t m_priority;
    std::unique_ptr<VariableModbusText> m_text;
};

} // namespace GenericModbus
} // namespace Domain
