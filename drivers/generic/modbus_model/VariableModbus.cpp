#include "drivers/generic/modbus_model/VariableModbus.h"

namespace Domain {
namespace GenericModbus {

VariableModbus::VariableModbus(const XCWString& name, const VariableModBusMetaData& metaData, bool digital)
    : m_name(name), m_metaData(metaData), m_digital(digital) {}

VariableModbus::~VariableModbus() = default;

} // namespace GenericModbus
} // namespace Domain
