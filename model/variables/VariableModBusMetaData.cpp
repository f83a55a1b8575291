#include "model/variables/VariableModBusMetaData.h"

namespace Domain {
namespace GenericModbus {

VariableModBusMetaData::~VariableModBusMetaData() = default;

} // namespace GenericModbus
} // namespace Domain
