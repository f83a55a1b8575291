#pragma once

#include <cstdint>

#include "foundation/text/XCStringT.h"

namespace Domain {
namespace GenericModbus {

// The display metadata of one Modbus variable of a user-defined Modbus
// device: family, phase and type texts and an order number. A plain value;
// a new one holds three empty texts and order 1.
class VariableModBusMetaData {
public:
    VariableModBusMetaData() = default;
    VariableModBusMetaData(const VariableModBusMetaData&) = default;
    VariableModBusMetaData& operator=(const VariableModBusMetaData&) = default;
    virtual ~VariableModBusMetaData();

    XCWString getFamily() const { return m_family; }
    XCWString getPhase() const { return m_phase; }
    XCWString getType() const { return m_type; }
    int32_t getOrder() const { return m_order; }

    void setFamily(const XCWString& family) { m_family = family; }
    void setPhase(const XCWString& phase) { m_phase = phase; }
    void setType(const XCWString& type) { m_type = type; }
    void setOrder(int32_t order) { m_order = order; }

private:
    XCWString m_family;
    XCWString m_phase;
    XCWString m_type;
    int32_t m_order = 1;
};

} // namespace GenericModbus
} // namespace Domain
