#include "drivers/framework/ForcedValueRange.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>

#include "model/tables/VariableInfo.h"
#include "model/values/XCVSValue.h"
#include "model/values/XCValue.h"

namespace {

std::string plain(const XCString& text) {
    return text.data() != nullptr ? text.data() : "";
}

VariableInfo rangeOf(double minimum, double maximum) {
    VariableInfo info;
    info.minimum = minimum;
    info.maximum = maximum;
    return info;
}

// The limits a forcing keeps to, and the ranges that give none: the tables'
// "no range" forms never refuse a number, a real limit refuses one past it.
TEST(ForcedValueRange, RealLimitsRefuseWhatLiesPastThemAndOpenRangesRefuseNothing) {
    const double inf = HUGE_VAL;
    const struct {
        double minimum, maximum, value;
        bool holds;
        const char* text;
    } cases[] = {
        // One register, unsigned: each limit, one past each.
        {0.0, 65535.0, 0.0, true, "0 to 65535"},
        {0.0, 65535.0, 65535.0, true, "0 to 65535"},
        {0.0, 65535.0, 65536.0, false, "0 to 65535"},
        {0.0, 65535.0, -1.0, false, "0 to 65535"},
        {0.0, 65535.0, 65535.5, false, "0 to 65535"},
        // Signed, and scaled by one decimal.
        {-32768.0, 32767.0, -32768.0, true, "-32768 to 32767"},
        {-32768.0, 32767.0, -32769.0, false, "-32768 to 32767"},
        {0.0, 6553.5, 6553.5, true, "0 to 6553.5"},
        {0.0, 6553.5, 6553.6, false, "0 to 6553.5"},
        // A lower or an upper limit alone.
        {6.0, DBL_MAX, 5.0, false, "at least 6"},
        {6.0, DBL_MAX, 1e300, true, "at least 6"},
        {-DBL_MAX, 95.0, 96.0, false, "at most 95"},
        {-DBL_MAX, 95.0, -1e300, true, "at most 95"},
        // No limit: 0/0, the tables' open default from 0, the whole line.
        {0.0, 0.0, -5.0, true, ""},
        {0.0, 0.0, 1e12, true, ""},
        {0.0, DBL_MAX, -5.0, true, ""},
        {-DBL_MAX, DBL_MAX, -1e300, true, ""},
        {-DBL_MAX, DBL_MAX, 1e300, true, ""},
        {NAN, NAN, 3.0, true, ""},
        // DBL_MIN, "not set", as the users' action variable gives it.
        {DBL_MIN, DBL_MAX, 0.0, true, ""},
        {DBL_MIN, DBL_MAX, -7.0, true, ""},
        // What is no number never fits.
        {-DBL_MAX, DBL_MAX, NAN, false, ""},
        {0.0, 0.0, inf, false, ""},
    };
    for (const auto& c : cases) {
        const VariableInfo info = rangeOf(c.minimum, c.maximum);
        EXPECT_EQ(c.holds, forcingRangeHolds(info, c.value))
            << c.minimum << ".." << c.maximum << " value " << c.value;
        EXPECT_EQ(std::string(c.text), plain(forcingRangeText(info))) << c.minimum << ".." << c.maximum;
    }
}

TEST(ForcedValueRange, TheRefusalNamesTheVariableTheValueAndTheRange) {
    XCValue value;
    value.setDouble(99999999.0);
    EXPECT_EQ(std::string("The value 99999999 cannot be forced into meter1.SP: it takes 0 to 65535"),
              plain(forcingRefusalText(XCWString(L"meter1.SP"), value, XCString("0 to 65535"))));
}

// A variable that holds whole numbers (an integer type, or a value without
// decimals: a register without a scale, a pulse counter) refuses a fraction,
// which its device would be written cut; one with decimals takes it. The
// refusal says what it takes.
TEST(ForcedValueRange, AWholeNumberVariableRefusesAFractionAndSaysWhy) {
    const struct {
        int type, decimals;
        double minimum, maximum, value;
        bool whole, fits;
        const char* takes;
    } cases[] = {
        {XCVSValue::TypeDOUBLE, 0, 0.0, 65535.0, 1.5, true, false, "a whole number from 0 to 65535"},
        {XCVSValue::TypeDOUBLE, 0, 0.0, 65535.0, 2.0, true, true, ""},
        // Past the range, the range is what it says.
        {XCVSValue::TypeDOUBLE, 0, 0.0, 65535.0, -0.5, true, false, "0 to 65535"},
        {XCVSValue::TypeDOUBLE, 1, 0.0, 6553.5, 1.5, false, true, ""},
        {XCVSValue::TypeFLOAT, 0, 0.0, 0.0, 0.25, true, false, "a whole number"},
        {XCVSValue::TypeULONG, 3, 0.0, 4294967295.0, 7.001, true, false,
         "a whole number from 0 to 4294967295"},
        {XCVSValue::TypeULONG, 0, 0.0, 4294967295.0, 4294967296.0, true, false, "0 to 4294967295"},
        {XCVSValue::TypeLONG, 0, -DBL_MAX, 95.0, 3.5, true, false, "a whole number at most 95"},
        {XCVSValue::TypeBYTE, 0, 0.0, 1.0, 1.0, true, true, ""},
        // The usual holding register (WORD), and the other integer types:
        // whole by their type, whatever their decimals say.
        {XCVSValue::TypeWORD, 0, 0.0, 65535.0, 1.5, true, false, "a whole number from 0 to 65535"},
        {XCVSValue::TypeWORD, 1, 0.0, 65535.0, 1.5, true, false, "a whole number from 0 to 65535"},
        {XCVSValue::TypeWORD, 0, 0.0, 65535.0, 1200.0, true, true, ""},
        {XCVSValue::TypeINT, 1, -32768.0, 32767.0, -2.5, true, false, "a whole number from -32768 to 32767"},
        {XCVSValue::TypeUINT, 2, 0.0, 65535.0, 0.5, true, false, "a whole number from 0 to 65535"},
        {XCVSValue::TypeDOUBLE, 6, -DBL_MAX, DBL_MAX, 0.125, false, true, ""},
        {XCVSValue::TypeWCHAR, 0, 0.0, 0.0, 1.5, false, true, ""},
    };
    for (const auto& c : cases) {
        VariableInfo info = rangeOf(c.minimum, c.maximum);
        info.type = c.type;
        info.decimals = c.decimals;
        EXPECT_EQ(c.whole, takesWholeNumbers(info)) << c.type << " " << c.decimals;
        XCString takes;
        EXPECT_EQ(c.fits, forcedInfoFits(info, c.value, takes)) << c.type << " " << c.value;
        EXPECT_EQ(std::string(c.takes), plain(takes)) << c.type << " " << c.value;
    }
}

} // namespace
