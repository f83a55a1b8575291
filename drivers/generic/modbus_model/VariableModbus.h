#pragma once

#include <cstdint>

#include "model/variables/VariableModBusMetaData.h"
#include "foundation/text/XCStringT.h"

namespace Domain {
namespace GenericModbus {

// One Modbus variable of a device as the Generic Modbus services and view
// builders see it. Made on the heap by the view's variable collection, which
// owns it for the length of one view request; everything else holds it by
// pointer, so it cannot be copied.
class VariableModbus {
public:
    // Copies the name, the metadata and the digital flag; text and flags
    // start empty and the five numbers 0.
    VariableModbus(const XCWString& name, const VariableModBusMetaData& metaData, bool digital);
    VariableModbus(const VariableModbus&) = delete;
    VariableModbus& operator=(const VariableModbus&) = delete;
    virtual ~VariableModbus();

    const XCWString& getName() const { return m_name; }
    const XCWString& getText() const { return m_text; }
    void setText(const XCWString& text) { m_text = text; }
    VariableModBusMetaData& getMetaData() { return m_metaData; }
    const VariableModBusMetaData& getMetaData() const { return m_metaData; }
    // 34 characters '0' or '1': character i is property-flag bit 33 - i.
    const XCString& getFlags() const { return m_flags; }
    void setFlags(const XCString& flags) { m_flags = flags; }
    // A coil or discrete bit rather than a numerical register.
    bool isDigital() const { return m_digital; }

    int32_t getUnitsFactor() const { return m_unitsFactor; }
    void setUnitsFactor(int32_t value) { m_unitsFactor = value; }
    int32_t getUnit() const { return m_unit; }
    void setUnit(int32_t value) { m_unit = value; }
    int32_t getDecimals() const { return m_decimals; }
    void setDecimals(int32_t value) { m_decimals = value; }
    int32_t getDisplayUnitsFactor() const { return m_displayUnitsFactor; }
    void setDisplayUnitsFactor(int32_t value) { m_displayUnitsFactor = value; }
    int32_t getDisplayDecimals() const { return m_displayDecimals; }
    void setDisplayDecimals(int32_t value) { m_displayDecimals = value; }

private:
    XCWString m_name;
    XCWString m_text;
    VariableModBusMetaData m_metaData;
    XCString m_flags;
    bool m_digital;
    int32_t m_unitsFactor = 0;
    int32_t m_unit = 0;
    int32_t m_decimals = 0;
    int32_t m_displayUnitsFactor = 0;
    int32_t m_displayDecimals = 0;
};

} // namespace GenericModbus
} // namespace Domain
