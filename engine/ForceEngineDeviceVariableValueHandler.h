#pragma once

#include "foundation/text/XCStringT.h"

class XCValue;

namespace Infrastructure {
namespace SynchronousCommandBusNS {

// Forces a new value into a variable of a device of this engine.
class ForceEngineDeviceVariableValueHandler {
public:
    // Finds the device by name, then id; checks that the reference names a
    // variable of that device and binds it; the value is the text evaluated
    // as a formula that names no variable ("2*3" is 6), or, for a text
    // variable when it is none, the text itself; then the device forces it. Throws
    // Domain::CoreExceptionNS::CoreException: code 3 "Can't find devicePtr
    // related to received deviceUUID!" for an unknown device; code 0 for a
    // reference of another device, a variable that does not bind, a text
    // that is no number for a numeric variable, and a force the device
    // refuses. A number the variable cannot hold (outside the range its
    // information gives for forcing) is refused with code 1 and a message
    // that names the variable, the value and the range, and nothing is
    // written. With apply false every check is made and nothing is forced.
    void handleForceEngineDeviceVariableValue(const XCWString& engineUUID, const XCWString& deviceUUID,
                                              const XCWString& variableExpressionUUID,
                                              const XCWString& newVariableValue, bool apply = true);

    // The value to force for the text into a variable of the value type;
    // false when a numeric variable would get no number.
    static bool forcedValue(const XCWString& text, int valueType, XCValue& out);
};

// The reference without one pair of surrounding square brackets, when the
// text before its first full stop is the device name; otherwise empty.
XCWString checkForceReference(const XCWString& reference, const XCWString& deviceName);

// Evaluates the value text of a force as a formula that reads no variable:
// numbers, texts, operators and functions, but no variable reference and no
// named formula, since the text comes with a request and must not read what
// its sender may not. A number comes back as a double, a comparison as 1.0 or
// 0.0, a text as a wide text. False for a text that does not compile, names
// a variable or a formula, or evaluates with any code but 0 (1/0, sqrt(-1))
// or to a number that is not finite.
bool evaluateValueFormula(const XCWString& text, XCValue& out);

} // namespace SynchronousCommandBusNS
} // namespace Infrastructure
