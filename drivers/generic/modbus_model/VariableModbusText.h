#pragma once

#include <cstdint>

#include "foundation/text/XCStringT.h"

namespace Domain {
namespace GenericModbus {

// A caption of the Generic Modbus model: either a literal text or the text id
// ("IDS_%05d") of a language text.
class VariableModbusText {
public:
    // A literal text. An empty literal throws
    // Domain::CoreExceptionNS::CoreException with code 0 and no message.
    explicit VariableModbusText(const XCWString& literal);
    // The text id of a language text number. The number 0 throws
    // Domain::CoreExceptionNS::CoreException with code 0 and no message.
    explicit VariableModbusText(int32_t textNumber);
    VariableModbusText(const VariableModbusText&) = default;
    VariableModbusText& operator=(const VariableModbusText&) = default;
    virtual ~VariableModbusText();

    const XCWString& getText() const { return m_text; }
    bool isTextId() const { return m_isTextId; }

    // Helpers of the classes that own an optional caption: a new copy of
    // the text (null for null), and its string (empty for null).
    static VariableModbusText* copyOf(const VariableModbusText* text);
    static XCWString textOf(const VariableModbusText* text);

private:
    XCWString m_text;
    bool m_isTextId;
};

} // namespace GenericModbus
} // namespace Domain
