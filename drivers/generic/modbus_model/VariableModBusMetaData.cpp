#include "drivers/generic/modbus_model/VariableModBusMetaData.h"

namespace Domain {
namespace GenericModbus {

VariableModBusMetaData::~VariableModBusMetaData() = default;

} // namespace GenericModbus
} // namespace Domain
