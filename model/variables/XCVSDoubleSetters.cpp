/*
 * Holds the conversions that the setter macros call, one for each source that needs more than an
 * implicit conversion to double.
 */
#include "model/variables/XCVSDoubleSetters.h"

#include <cstdlib>
#include <cwchar>

#include "foundation/time/XCDateTime.h"
#include "model/values/XCVSValue.h"
#include "model/values/XCValue.h"

double readingOfText(const XCString& text) {
    // Parsing stops at the first character that does not fit, so "12.5 kWh" gives 12.5.
    return std::strtod(text.data(), nullptr);
}

double readingOfText(const XCWString& text) {
    return std::wcstod(text.data(), nullptr);
}

double readingOfDate(const XCDateTime& date) {
    return date.toUnixTime();
}

bool readingOfVariant(const XCValue& v, double& reading) {
    // reading stays untouched on failure.
    if (v.getType() != XCValue::TypeDouble)
        return false;
    reading = v.getDouble();
    return true;
}

double readingOfValue(const XCVSValue& v) {
    double reading = 0.0;
    return v.getDouble(reading);
}
