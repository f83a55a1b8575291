#pragma once

#include <memory>

#include "drivers/generic/modbus_model/VariableModbusText.h"
#include "foundation/text/XCStringT.h"

namespace Domain {
namespace GenericModbus {

// A display override for one family and order: another caption, other
// units, or both.
class VariableModbusFamilyCustomInformation {
public:
    // Empty name and units, no caption.
    VariableModbusFamilyCustomInformation();
    // The name, a copy of the caption (none for null) and the units.
    VariableModbusFamilyCustomInformation(const XCWString& name, const VariableModbusText* text,
                                          const XCWString& units);
    VariableModbusFamilyCustomInformation(const VariableModbusFamilyCustomInformation& other);
    VariableModbusFamilyCustomInformation& operator=(const VariableModbusFamilyCustomInformation& other);
    virtual ~VariableModbusFamilyCustomInformation();

    const XCWString& getName() const { return m_name; }
    // The caption's string; empty without caption.
    XCWString getText() const { return VariableModbusText::textOf(m_text.get()); }
    const XCWString& getUnits() const { return m_units; }

    // True when a caption is present and differs from the name, or when
    // units are given.
    bool isCustomised() const;

private:
    XCWString m_name;
    std::unique_ptr<VariableModbusText> m_text;
    XCWString m_units;
};

} // namespace GenericModbus
} // namespace Domain
