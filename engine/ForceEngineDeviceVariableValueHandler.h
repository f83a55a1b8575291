#pragma once

#include "foundation/text/XCStringT.h"

class XCValue;

namespace Infrastructure {
namespace SynchronousCommandBusNS {

// Forces a new value into a variable of a device of this engine.
class ForceEngineDeviceVariableValueHandler {
public:
    // Finds the device by name, then id; checks that the reference names a
    // variable of that device and binds it; the value is the text read as a
    // constant number expression ("2*3" is 6), or, for a text variable that
    // is not one, the text itself; then the device forces it. Throws
    // Domain::CoreExceptionNS::CoreException: code 3 "Can't find devicePtr
    // related to received deviceUUID!" for an unknown device; code 0 for a
    // reference of another device, a variable that does not bind, a text
    // that is no number for a numeric variable, and a force the device
    // refuses.
    void handleForceEngineDeviceVariableValue(const XCWString& engineUUID, const XCWString& deviceUUID,
                                              const XCWString& variableExpressionUUID,
                                              const XCWString& newVariableValue);

    // The value to force for the text into a variable of the value type;
    // false when a numeric variable would get no number.
    static bool forcedValue(const XCWString& text, int valueType, XCValue& out);
};

// The reference without one pair of surrounding square brackets, when the
// text before its first full stop is the device name; otherwise empty.
XCWString checkForceReference(const XCWString& reference, const XCWString& deviceName);

// Reads a constant arithmetic expression: decimal numbers (with fraction and
// exponent), + - * /, signs and parentheses, blanks between them. False for
// anything else (names, functions, references) and for a result that is
// not a finite number.
bool evaluateConstantExpression(const XCWString& text, double& out);

} // namespace SynchronousCommandBusNS
} // namespace Infrastructure
