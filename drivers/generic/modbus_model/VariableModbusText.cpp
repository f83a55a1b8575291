#include "drivers/generic/modbus_model/VariableModbusText.h"

#include "foundation/sys/CoreException.h"
#include "foundation/text/TextIds.h"

namespace Domain {
namespace GenericModbus {

VariableModbusText::VariableModbusText(const XCWString& literal) : m_text(literal), m_isTextId(false) {
    if (m_text.isEmpty())
        throw CoreExceptionNS::CoreException(0);
}

VariableModbusText::VariableModbusText(int32_t textNumber) : m_isTextId(true) {
    if (textNumber == 0)
        throw CoreExceptionNS::CoreException(0);
    makeStringIdW(textNumber, m_text);
}

VariableModbusText::~VariableModbusText() = default;

VariableModbusText* VariableModbusText::copyOf(const VariableModbusText* text) {
    return text ? new VariableModbusText(*text) : nullptr;
}

XCWString VariableModbusText::textOf(const VariableModbusText* text) {
    return text ? text->getText() : XCWString();
}

} // namespace GenericModbus
} // namespace Domain
