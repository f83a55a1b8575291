#pragma once

#include "foundation/text/XCStringT.h"
#include "model/config/DriverConfigRecord.h"
#include "model/config/loadDriverConfigFromJson.h"

class XCDriverVars;

// Makers of variable tables for the registrations of driver types.

// A table whose class constructs without arguments.
template <class Table> XCDriverVars* makeEmptyDriverVars(const wchar_t*) {
    return new Table();
}

// A table built from the JSON description of its type, loaded first.
template <class Table> XCDriverVars* makeDriverVarsFromDescription(const wchar_t* typeName) {
    return new Table(loadDriverConfigFromJson(XCWString(typeName), false));
}
