#pragma once

#include "foundation/text/XCStringT.h"

struct VariableInfo;
class XCValue;
class XCDriverVariable;

// What a forcing from a request may write: a number inside the range the
// variable information gives for forcing. A limit counts only when it is a
// real one: a range with its minimum equal to its maximum (0/0), a bound at
// -DBL_MAX, DBL_MAX or DBL_MIN, and the tables' open default of 0 up to
// DBL_MAX say "no limit". Texts are not checked here.
bool forcingRangeHolds(const VariableInfo& info, double value);

// Whether the variable holds whole numbers only: its value type is an
// integer, or its value has no decimals (a register without a scale, a
// pulse counter). A fraction forced into it would be written cut.
bool takesWholeNumbers(const VariableInfo& info);

// The variable's range as a forcing sees it ("0 to 65535", "at least 6",
// "at most 95"); empty when the information gives no limit.
XCString forcingRangeText(const VariableInfo& info);

// Whether a variable of the information can hold the number; when it
// cannot, takes receives what it takes, as forcedValueFits says it.
bool forcedInfoFits(const VariableInfo& info, double value, XCString& takes);

// Whether the bound variable can hold the value a request forces into it:
// within its range and, where it holds whole numbers only, a whole number.
// When it cannot, range receives what it takes ("0 to 65535", "a whole
// number", "a whole number from 0 to 65535"). A text value, and a variable
// whose information cannot be read, pass.
bool forcedValueFits(XCDriverVariable& variable, const XCValue& value, XCString& range);

// The one-line refusal of a forcing that does not fit: names the variable,
// the value and the range.
XCString forcingRefusalText(const XCWString& variable, const XCValue& value, const XCString& range);
