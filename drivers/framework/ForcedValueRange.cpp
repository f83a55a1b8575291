#include "drivers/framework/ForcedValueRange.h"

#include <cfloat>
#include <cmath>
#include <cstdio>

#include "drivers/framework/XCDriverVariable.h"
#include "foundation/text/TextEncoding.h"
#include "model/tables/VariableInfo.h"
#include "model/values/XCVSValue.h"
#include "model/values/XCValue.h"

namespace {

// Whether the information gives any limit at all.
bool hasRange(const VariableInfo& info) {
    if (std::isnan(info.minimum) || std::isnan(info.maximum) || info.minimum == info.maximum)
        return false;
    // The tables' open default: from 0 without an upper limit.
    return !(info.minimum == 0.0 && info.maximum >= DBL_MAX);
}

// A bound at DBL_MAX either way is none, and so is one at DBL_MIN, the
// smallest positive double, which tables use as "not set" (the users'
// action variable gives it as its minimum).
bool isRealBound(double bound) {
    return std::fabs(bound) < DBL_MAX && std::fabs(bound) != DBL_MIN;
}

bool hasLower(const VariableInfo& info) {
    return hasRange(info) && isRealBound(info.minimum);
}

bool hasUpper(const VariableInfo& info) {
    return hasRange(info) && isRealBound(info.maximum);
}

XCString numberText(double value) {
    char text[40];
    std::snprintf(text, sizeof text, "%.15g", value);
    return XCString(text);
}

} // namespace

bool forcingRangeHolds(const VariableInfo& info, double value) {
    if (!std::isfinite(value))
        return false;
    if (hasLower(info) && value < info.minimum)
        return false;
    if (hasUpper(info) && value > info.maximum)
        return false;
    return true;
}

bool takesWholeNumbers(const VariableInfo& info) {
    switch (info.type) {
    case XCVSValue::TypeLONG:
    case XCVSValue::TypeULONG:
    case XCVSValue::TypeBYTE:
    case XCVSValue::TypeWORD:
    case XCVSValue::TypeINT:
    case XCVSValue::TypeUINT:
        return true;
    case XCVSValue::TypeFLOAT:
    case XCVSValue::TypeDOUBLE:
        return info.decimals == 0;
    default:
        return false;
    }
}

XCString forcingRangeText(const VariableInfo& info) {
    const bool lower = hasLower(info);
    const bool upper = hasUpper(info);
    if (lower && upper)
        return numberText(info.minimum) + " to " + numberText(info.maximum);
    if (lower)
        return XCString("at least ") + numberText(info.minimum);
    if (upper)
        return XCString("at most ") + numberText(info.maximum);
    return XCString();
}

bool forcedInfoFits(const VariableInfo& info, double value, XCString& takes) {
    takes = forcingRangeText(info);
    // A value past the range is told the range; a fraction within it, for a
    // variable of whole numbers, that a whole number is needed.
    if (!forcingRangeHolds(info, value))
        return false;
    if (!takesWholeNumbers(info) || std::nearbyint(value) == value) {
        takes = XCString();
        return true;
    }
    const bool bounded = !takes.isEmpty() && takes.find("at ") != 0;
    takes = XCString(takes.isEmpty() ? "a whole number"
                     : bounded       ? "a whole number from "
                                     : "a whole number ") +
            takes;
    return false;
}

bool forcedValueFits(XCDriverVariable& variable, const XCValue& value, XCString& range) {
    if (value.getType() != XCValue::TypeDouble)
        return true;
    VariableInfo info;
    // The range offered for forcing, which is what the device can take.
    info.editType = 1;
    if (!variable.getDescription(info))
        return true;
    return forcedInfoFits(info, value.getDouble(), range);
}

XCString forcingRefusalText(const XCWString& variable, const XCValue& value, const XCString& range) {
    XCString text("The value ");
    text += numberText(value.getDouble());
    text += " cannot be forced into ";
    XCString name;
    wideToUtf8(name, variable);
    text += name;
    text += ": it takes ";
    text += range;
    return text;
}
