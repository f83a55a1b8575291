#pragma once

#include <cstdint>

#include "foundation/text/XCStringT.h"

// Names of the value types and of the aggregation kinds of published
// variables, as configuration files and answers write them. Names are
// compared exactly, case included.

// "long" 0x1001, "ulong", "byte", "word", "int", "uint", "float",
// "double" 0x1008, "char" 0x2001, "wchar" 0x2002, "date" 0x3001; any other
// text 0.
int32_t typeCodeFromName(const XCWString& name);
// The name of a type code; empty for any other code.
void typeNameFromCode(XCWString& out, int32_t code);

// The kind of an aggregation name: "max"/"MAX" 1, "min"/"MIN" 2,
// "average"/"AVERAGE" 3, "last"/"LAST" 7, "differential"/"DIFFERENTIAL" 8,
// "samples" 9, "discrete" 10, "first"/"FIRST" 11, "maxDemand"/"MAXDEMAND"
// 12, "pfAverage" 132, "pfMax" 133, "pfMin" 134; any other text 0.
int32_t aggregationFromName(const XCWString& name);
// The written name of a kind (the first, lower-case form above); "none" for
// any other kind.
void aggregationNameFromCode(XCWString& out, int32_t kind);
