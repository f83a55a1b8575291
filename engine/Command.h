#pragma once

#include "foundation/text/XCStringT.h"

namespace Application {
namespace CommandAndQuerySupport {
namespace CommandNS {

// One command for the command bus: its name (who sends it and why), its
// type (which handler runs it) and the four texts the handler takes.
struct Command {
    XCWString name;
    XCWString type;
    XCWString engineUUID;
    XCWString deviceUUID;
    XCWString variableExpressionUUID;
    XCWString newVariableValue;
};

// The type of the command that forces a value into a device variable.
extern const wchar_t* const kForceEngineDeviceVariableValue;
// The type of the command that checks such a forcing, as far as writing it:
// the device, the variable, the value and whether the variable can hold it.
extern const wchar_t* const kCheckEngineDeviceVariableValue;

} // namespace CommandNS
} // namespace CommandAndQuerySupport
} // namespace Application
