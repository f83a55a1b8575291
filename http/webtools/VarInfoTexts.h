#pragma once

#include "foundation/text/XCStringT.h"

struct VariableInfo;

// What both variable-information formatters write of a variable, as UTF-8
// texts: the display title, the aggregation, unit and type names, and
// whether it has a value, logged records and forcing.
struct VarInfoTexts {
    XCString title, sampleMode, measureUnits, varType;
    bool hasValue = false, hasLogger = false, hasForced = false;
};

VarInfoTexts makeVarInfoTexts(const VariableInfo& info);
