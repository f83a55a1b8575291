/*
 * Checks the conversions of the typed values: what each setter stores or refuses, what each reader
 * gives back, and the edge cases of parsing, truncation, formatting and date-times. Two large
 * tables carry the bulk, one crossing value types with a fixed list of arguments, the other
 * listing the result of each reader for one stored value. Results are mostly compared as text,
 * which shows the stored value independently of the argument's type. The status is checked along
 * with them: an accepted set leaves it at 1, a refused one leaves status and content as they were.
 */
#include "TypedArgs.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "model/values/XCVSValueCHAR.h"
#include "model/values/XCVSValueDATE.h"
#include "model/values/XCVSValueDOUBLE.h"
#include "model/values/XCVSValueINT.h"
#include "model/values/XCVSValueLONG.h"
#include "model/values/XCVSValueWCHAR.h"
#include "model/values/XCValue.h"

namespace {

using namespace typed_args;

// Has milliseconds but no microseconds, so its narrow text has 17 digits, the longest form that
// can be read back.
const XCDateTime kConversionNewYearsEve(2020, 12, 31, 23, 59, 59, 250, 0);

// ---------------------------------------------------------------------------
// Every setter of every class, each given the same argument: the text form of
// what was stored, or a refusal.

const char* const REFUSED = nullptr;

// The position of an argument here is the column of its result in each SetterRow, so adding or
// moving one means changing all rows and the loop bound of 11.
const Arg kSetterArgs[11] = {
    L(-7),
    UL(4294967295u),
    B(200),
    W(65535),
    I(INT_MIN),
    UI(3000000000u),
    F(2.5f),
    D(-7.9),
    T("  42abc"),
    WT(L"-1"),
    DT(kConversionNewYearsEve),
};

// One type with its expected text for each entry of kSetterArgs, in that order.
struct SetterRow {
    int32_t code;
    const char* stored[11];
};

const SetterRow kSetterRows[] = {
    {XCVSValue::TypeLONG,
     {"-7", "-1", "200", "65535", "-2147483648", "-1294967296", "2", "-7", "42", "-1", REFUSED}},
    {XCVSValue::TypeINT,
     {"-7", "-1", "200", "65535", "-2147483648", "-1294967296", "2", "-7", "42", "-1", REFUSED}},
    {XCVSValue::TypeULONG,
     {"4294967289", "4294967295", "200", "65535", "2147483648", "3000000000", "2", "0", "42", "4294967295",
      REFUSED}},
    {XCVSValue::TypeUINT,
     {"4294967289", "4294967295", "200", "65535", "2147483648", "3000000000", "2", "0", "42", "4294967295",
      REFUSED}},
    {XCVSValue::TypeBYTE, {"249", "255", "200", "255", "0", "0", "2", "0", "42", "255", REFUSED}},
    {XCVSValue::TypeWORD, {"65529", "65535", "200", "65535", "0", "24064", "2", "0", "42", "65535", REFUSED}},
    {XCVSValue::TypeFLOAT,
     {"-7.000000", "4294967296.000000", "200.000000", "65535.000000", "-2147483648.000000",
      "3000000000.000000", "2.500000", "-7.900000", "42.000000", "-1.000000", REFUSED}},
    {XCVSValue::TypeDOUBLE,
     {"-7.000000", "4294967295.000000", "200.000000", "65535.000000", "-2147483648.000000",
      "3000000000.000000", "2.500000", "-7.900000", "42.000000", "-1.000000", "1609459199.250000"}},
    {XCVSValue::TypeCHAR,
     {"-7", "4294967295", "200", "65535", "-2147483648", "3000000000", "2.500000", "-7.900000", "  42abc",
      "-1", "31122020235959250"}},
    {XCVSValue::TypeWCHAR,
     {"-7", "4294967295", "200", "65535", "-2147483648", "3000000000", "2.500000", "-7.9", "  42abc", "-1",
      "31122020235959"}},
    // A DOUBLE is a Unix time; -7.9 lies before the range of date-times and
    // is stored as the invalid date-time, whose text is empty.
    {XCVSValue::TypeDATE,
     {REFUSED, REFUSED, REFUSED, REFUSED, REFUSED, REFUSED, REFUSED, "", REFUSED, REFUSED,
      "31122020235959250"}},
};

TEST(XCVSValueConversionTest, EverySetterOfEveryClass) {
    for (const SetterRow& row : kSetterRows) {
        for (int form = 0; form < 11; ++form) {
            SCOPED_TRACE(std::string(className(row.code)) + " set from " + describe(kSetterArgs[form]));
            // A new value for each argument, since a status of 1 left by an earlier set would hide
            // that a later one was refused.
            std::unique_ptr<XCVSValue> v(createXCVSValue(row.code));
            // Taken before the set, so a refusal can be checked against whatever the type's
            // default text is.
            const std::string fresh = textOf(*v);
            const bool result = set(*v, kSetterArgs[form]);
            // Compares pointers, not texts. An empty string in the table is therefore an accepted
            // set with empty text, as for a DATE given -7.9, and not a refusal.
            if (row.stored[form] == REFUSED) {
                EXPECT_FALSE(result);
                EXPECT_EQ(v->getStatus(), 0);
                EXPECT_EQ(textOf(*v), fresh);
            } else {
                EXPECT_TRUE(result);
                EXPECT_EQ(v->getStatus(), 1);
                EXPECT_EQ(textOf(*v), row.stored[form]);
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Every reader of every class: the eight number forms, both text forms, the
// date-time form and the variant form.

enum DateForm { Untouched, Invalid, Is };

// Each row holds one stored value and what the readers make of it. The signed and unsigned 32-bit
// columns each serve two readers, asLong with asInt and asULong with asUInt.
struct ReaderRow {
    const char* name;
    int32_t code;
    Arg setFrom;
    int32_t asLong;
    uint32_t asULong;
    uint8_t asByte;
    uint16_t asWord;
    float asFloat;
    double asDouble;
    const char* text;
    const wchar_t* wtext;
    // Untouched means getDate leaves its reference alone, Invalid that it writes an invalid
    // date-time, and Is that it writes the date member, which is looked at in that case only.
    DateForm dateForm;
    XCDateTime date;
    // The variant: a number (the double) or, when given, a wide text.
    const wchar_t* variantText;
};

const double kConversionNaN = std::nan("");
// Fills the date column of rows that expect no particular date-time.
const XCDateTime kNone;
// The 400 microseconds lengthen the narrow text to 20 digits, but they do not appear in the Unix
// time, which ends in .25.
const XCDateTime kMicro(2024, 3, 5, 7, 8, 9, 250, 400);

// Split into two literals because a hexadecimal escape takes in all hex digits that follow it:
// joined, the letter e would become part of the escape \x9f.
#define UTF8_GREETING                                                                                        \
    "Gr\xc3\xbc\xc3\x9f"                                                                                     \
    "e \xe2\x82\xac"
#define WIDE_GREETING L"Gr\u00fc\u00dfe \u20ac"

// Floating values saturate to 32 bits before being cut to a BYTE or WORD, so 1e20 reads as 255 and
// 65535, while 946684800.5 gives the low bits 128 and 17280. Texts have two parsers: for the
// integer readers "0x1A" stops at the x and is 0, and "2.5e3" is 2; the floating readers get 26
// and 2500. A negative text read as unsigned wraps, so "-3000000000" is 4294967296 - 3000000000 =
// 1294967296, although the signed reader clamps it to INT_MIN.
const ReaderRow kReaderRows[] = {
    {"LONG -1", XCVSValue::TypeLONG, L(-1), -1, 4294967295u, 255, 65535, -1.0f, -1.0, "-1", L"-1", Untouched,
     kNone, nullptr},
    {"INT -2147483648", XCVSValue::TypeINT, I(INT_MIN), INT_MIN, 2147483648u, 0, 0, -2147483648.0f,
     -2147483648.0, "-2147483648", L"-2147483648", Untouched, kNone, nullptr},
    {"ULONG 4294967295", XCVSValue::TypeULONG, UL(4294967295u), -1, 4294967295u, 255, 65535, 4294967296.0f,
     4294967295.0, "4294967295", L"4294967295", Untouched, kNone, nullptr},
    {"UINT 3000000000", XCVSValue::TypeUINT, UI(3000000000u), -1294967296, 3000000000u, 0, 24064,
     3000000000.0f, 3000000000.0, "3000000000", L"3000000000", Untouched, kNone, nullptr},
    {"BYTE 200", XCVSValue::TypeBYTE, B(200), 200, 200, 200, 200, 200.0f, 200.0, "200", L"200", Untouched,
     kNone, nullptr},
    {"WORD 65535", XCVSValue::TypeWORD, W(65535), 65535, 65535, 255, 65535, 65535.0f, 65535.0, "65535",
     L"65535", Untouched, kNone, nullptr},
    {"FLOAT 0.1", XCVSValue::TypeFLOAT, F(0.1f), 0, 0, 0, 0, 0.1f, 0.10000000149011612, "0.100000",
     L"0.100000", Untouched, kNone, nullptr},
    {"FLOAT -5", XCVSValue::TypeFLOAT, F(-5.0f), -5, 0, 0, 0, -5.0f, -5.0, "-5.000000", L"-5.000000",
     Untouched, kNone, nullptr},
    {"FLOAT 1e20", XCVSValue::TypeFLOAT, F(1e20f), INT_MAX, 4294967295u, 255, 65535, 1e20f,
     1.0000000200408773e+20, "100000002004087734272.000000", L"100000002004087734272.000000", Untouched,
     kNone, nullptr},
    {"DOUBLE -7.9", XCVSValue::TypeDOUBLE, D(-7.9), -7, 0, 0, 0, -7.9f, -7.9, "-7.900000", L"-7.900000",
     Invalid, kNone, nullptr},
    {"DOUBLE 3e10", XCVSValue::TypeDOUBLE, D(3.0e10), INT_MAX, 4294967295u, 255, 65535, 3.0e10f, 3.0e10,
     "30000000000.000000", L"30000000000.000000", Invalid, kNone, nullptr},
    {"DOUBLE -3e10", XCVSValue::TypeDOUBLE, D(-3.0e10), INT_MIN, 0, 0, 0, -3.0e10f, -3.0e10,
     "-30000000000.000000", L"-30000000000.000000", Invalid, kNone, nullptr},
    {"DOUBLE 946684800.5", XCVSValue::TypeDOUBLE, D(946684800.5), 946684800, 946684800, 128, 17280,
     946684800.0f, 946684800.5, "946684800.500000", L"946684800.500000", Is,
     XCDateTime(2000, 1, 1, 0, 0, 0, 500, 0), nullptr},
    {"DOUBLE NaN", XCVSValue::TypeDOUBLE, D(kConversionNaN), 0, 0, 0, 0, std::nanf(""), kConversionNaN, "nan",
     L"nan", Invalid, kNone, nullptr},
    {"CHAR 14 digits", XCVSValue::TypeCHAR, T("31122020235959"), INT_MAX, 4294967295u, 255, 65535,
     31122020235959.0f, 31122020235959.0, "31122020235959", L"31122020235959", Is,
     XCDateTime(2020, 12, 31, 23, 59, 59, 0, 0), L"31122020235959"},
    {"CHAR 17 digits", XCVSValue::TypeCHAR, T("05032024070809250"), INT_MAX, 4294967295u, 255, 65535,
     5032024070809250.0f, 5032024070809250.0, "05032024070809250", L"05032024070809250", Is,
     XCDateTime(2024, 3, 5, 7, 8, 9, 250, 0), L"05032024070809250"},
    {"CHAR 20 digits", XCVSValue::TypeCHAR, T("05032024070809250400"), INT_MAX, 4294967295u, 255, 65535,
     5032024070809250400.0f, 5032024070809250400.0, "05032024070809250400", L"05032024070809250400", Invalid,
     kNone, L"05032024070809250400"},
    {"CHAR blanks and minus", XCVSValue::TypeCHAR, T("  -1"), -1, 4294967295u, 255, 65535, -1.0f, -1.0,
     "  -1", L"  -1", Invalid, kNone, L"  -1"},
    {"CHAR hexadecimal", XCVSValue::TypeCHAR, T("0x1A"), 0, 0, 0, 0, 26.0f, 26.0, "0x1A", L"0x1A", Invalid,
     kNone, L"0x1A"},
    {"CHAR UTF-8", XCVSValue::TypeCHAR, T(UTF8_GREETING), 0, 0, 0, 0, 0.0f, 0.0, UTF8_GREETING, WIDE_GREETING,
     Invalid, kNone, WIDE_GREETING},
    {"WCHAR non-ASCII", XCVSValue::TypeWCHAR, WT(WIDE_GREETING), 0, 0, 0, 0, 0.0f, 0.0, UTF8_GREETING,
     WIDE_GREETING, Invalid, kNone, WIDE_GREETING},
    {"WCHAR exponent", XCVSValue::TypeWCHAR, WT(L"2.5e3"), 2, 2, 2, 2, 2500.0f, 2500.0, "2.5e3", L"2.5e3",
     Invalid, kNone, L"2.5e3"},
    {"WCHAR below the range", XCVSValue::TypeWCHAR, WT(L"-3000000000"), INT_MIN, 1294967296u, 0, 41472,
     -3.0e9f, -3.0e9, "-3000000000", L"-3000000000", Invalid, kNone, L"-3000000000"},
    {"WCHAR 14 digits", XCVSValue::TypeWCHAR, WT(L"29022024120000"), INT_MAX, 4294967295u, 255, 65535,
     29022024120000.0f, 29022024120000.0, "29022024120000", L"29022024120000", Is,
     XCDateTime(2024, 2, 29, 12, 0, 0, 0, 0), L"29022024120000"},
    {"DATE with milliseconds", XCVSValue::TypeDATE, DT(kConversionNewYearsEve), 0, 0, 0, 0, 0.0f,
     1609459199.25, "31122020235959250", L"31122020235959", Is, kConversionNewYearsEve, nullptr},
    {"DATE with microseconds", XCVSValue::TypeDATE, DT(kMicro), 0, 0, 0, 0, 0.0f, 1709622489.25,
     "05032024070809250400", L"05032024070809", Is, kMicro, nullptr},
};

// A NaN is unequal to itself, so a plain comparison would fail the rows that expect one. Other
// numbers must match exactly, without tolerance; floats pass through unharmed because widening to
// double is exact.
bool sameNumber(double a, double b) {
    return (std::isnan(a) && std::isnan(b)) || a == b;
}

TEST(XCVSValueConversionTest, EveryReaderOfEveryClass) {
    for (const ReaderRow& row : kReaderRows) {
        SCOPED_TRACE(row.name);
        const auto v = make(row.code, row.setFrom);
        // If the set was refused, the readings below would only describe a default, so the test
        // stops here.
        ASSERT_EQ(v->getStatus(), 1);
        const bool isDate = row.code == XCVSValue::TypeDATE;

        EXPECT_EQ(v->asLong(), row.asLong);
        EXPECT_EQ(v->asInt(), row.asLong);
        EXPECT_EQ(v->asULong(), row.asULong);
        EXPECT_EQ(v->asUInt(), row.asULong);
        EXPECT_EQ(v->asByte(), row.asByte);
        EXPECT_EQ(v->asWord(), row.asWord);
        EXPECT_TRUE(sameNumber(v->asFloat(), row.asFloat)) << v->asFloat();
        EXPECT_TRUE(sameNumber(v->asDouble(), row.asDouble)) << v->asDouble();

        // The get forms write their reference and return it; a DATE has no
        // number form but DOUBLE and leaves the reference as it was.
        int32_t l = 17, i = 17;
        // No row expects 17 from a number reader, so a reference that was not written cannot pass
        // for a reading.
        uint32_t ul = 17, ui = 17;
        uint8_t b = 17;
        uint16_t w = 17;
        float f = 17.0f;
        double d = 17.0;
        // Compares addresses, to show that the result is the caller's own variable.
        EXPECT_EQ(&v->getLong(l), &l);
        EXPECT_EQ(&v->getDouble(d), &d);
        v->getInt(i);
        v->getULong(ul);
        v->getUInt(ui);
        v->getByte(b);
        v->getWord(w);
        v->getFloat(f);
        EXPECT_EQ(l, isDate ? 17 : row.asLong);
        EXPECT_EQ(i, isDate ? 17 : row.asLong);
        EXPECT_EQ(ul, isDate ? 17u : row.asULong);
        EXPECT_EQ(ui, isDate ? 17u : row.asULong);
        EXPECT_EQ(b, isDate ? 17 : row.asByte);
        EXPECT_EQ(w, isDate ? 17 : row.asWord);
        EXPECT_TRUE(sameNumber(f, isDate ? 17.0f : row.asFloat)) << f;
        // No exception for a DATE here: its Unix time is the one number it does write.
        EXPECT_TRUE(sameNumber(d, row.asDouble)) << d;

        EXPECT_EQ(textOf(*v), row.text);
        EXPECT_EQ(wtextOf(*v), row.wtext);

        // Valid and different from the dates in the table, so that leaving it, overwriting it with
        // an invalid date-time and writing the expected one can be told apart.
        const XCDateTime sentinel(2001, 2, 3, 4, 5, 6, 0, 0);
        XCDateTime date = sentinel;
        EXPECT_EQ(&v->getDate(date), &date);
        switch (row.dateForm) {
        case Untouched:
            EXPECT_TRUE(date == sentinel);
            break;
        case Invalid:
            EXPECT_FALSE(date.isValid());
            break;
        case Is:
            EXPECT_TRUE(date == row.date) << date.toUnixTime();
            break;
        }

        XCValue variant;
        // Gives the variant a narrow string first, so toValue has to replace both type and
        // content, also when it writes a number.
        variant.setString("replaced");
        EXPECT_EQ(&v->toValue(variant), &variant);
        // Only the CHAR and WCHAR rows give a text. A DATE becomes a number, its Unix time, just
        // as the numeric types do.
        if (row.variantText) {
            ASSERT_EQ(variant.getType(), XCValue::TypeWString);
            EXPECT_STREQ(variant.getWString(), row.variantText);
        } else {
            // The type is asserted before the matching getter is called, so a wrong type ends the
            // test rather than being read as a number.
            ASSERT_EQ(variant.getType(), XCValue::TypeDouble);
            EXPECT_TRUE(sameNumber(variant.getDouble(), row.asDouble)) << variant.getDouble();
        }
    }
}

// ---------------------------------------------------------------------------
// Edge cases of single rules.

TEST(XCVSValueConversionTest, SettingANumberFromTextNeverFails) {
    // Parsing skips leading blanks, stops at the first character that does not fit and yields 0 if
    // nothing was read, so "+-5" is 0 and "1,5" is 1. Too large a number clamps to the 32-bit
    // limit, and only then is it cut for a BYTE or WORD: "300" is 300 - 256 = 44. A minus sign
    // wraps for unsigned types, so "-5" is 4294967291.
    struct Case {
        int32_t code;
        const char* text;
        const char* stored;
    } cases[] = {
        {XCVSValue::TypeLONG, "12abc", "12"},
        {XCVSValue::TypeLONG, "", "0"},
        {XCVSValue::TypeLONG, "abc", "0"},
        {XCVSValue::TypeLONG, "99999999999", "2147483647"},
        {XCVSValue::TypeLONG, "-99999999999", "-2147483648"},
        {XCVSValue::TypeLONG, "+-5", "0"},
        {XCVSValue::TypeLONG, "\t\n 8", "8"},
        {XCVSValue::TypeULONG, "-5", "4294967291"},
        {XCVSValue::TypeULONG, "4294967296", "4294967295"},
        {XCVSValue::TypeULONG, "-4294967295", "1"},
        {XCVSValue::TypeBYTE, "300", "44"},
        {XCVSValue::TypeBYTE, "-1", "255"},
        {XCVSValue::TypeWORD, "70000", "4464"},
        {XCVSValue::TypeFLOAT, "1e39", "inf"},
        {XCVSValue::TypeFLOAT, "-1e39", "-inf"},
        {XCVSValue::TypeDOUBLE, "0x10", "16.000000"},
        {XCVSValue::TypeDOUBLE, "  -2.5e2x", "-250.000000"},
        {XCVSValue::TypeDOUBLE, "1,5", "1.000000"},
    };
    for (const Case& c : cases) {
        const auto v = make(c.code, T(c.text));
        EXPECT_EQ(v->getStatus(), 1) << className(c.code) << " \"" << c.text << "\"";
        EXPECT_EQ(textOf(*v), c.stored) << className(c.code) << " \"" << c.text << "\"";
    }
}

// Fractions are dropped towards zero, then the result is clamped to the 32-bit range, with NaN as
// 0, and last cut to the width of the type. So 70000.0 in a WORD is 70000 - 65536 = 4464, but
// 1e300 clamps to 4294967295 first and gives 65535.
TEST(XCVSValueConversionTest, FloatingArgumentsTruncateAndSaturate) {
    struct Case {
        int32_t code;
        double value;
        const char* stored;
    } cases[] = {
        {XCVSValue::TypeLONG, 3.0e10, "2147483647"},
        {XCVSValue::TypeLONG, -3.0e10, "-2147483648"},
        {XCVSValue::TypeLONG, 2147483647.9, "2147483647"},
        {XCVSValue::TypeLONG, -2147483648.9, "-2147483648"},
        {XCVSValue::TypeINT, INFINITY, "2147483647"},
        {XCVSValue::TypeINT, -INFINITY, "-2147483648"},
        {XCVSValue::TypeINT, kConversionNaN, "0"},
        {XCVSValue::TypeULONG, 3.0e10, "4294967295"},
        {XCVSValue::TypeULONG, -0.5, "0"},
        {XCVSValue::TypeUINT, kConversionNaN, "0"},
        {XCVSValue::TypeBYTE, 300.7, "44"},
        {XCVSValue::TypeBYTE, -5.0, "0"},
        {XCVSValue::TypeWORD, 70000.0, "4464"},
        {XCVSValue::TypeWORD, 1e300, "65535"},
        // Single precision: half a unit above the largest value rounds up
        // to infinity, just below it rounds down.
        {XCVSValue::TypeFLOAT, 3.4028235677973366e38, "inf"},
        {XCVSValue::TypeFLOAT, 3.4028235677973362e38, "340282346638528859811704183484516925440.000000"},
        {XCVSValue::TypeFLOAT, -1e300, "-inf"},
    };
    for (const Case& c : cases) {
        std::unique_ptr<XCVSValue> v(createXCVSValue(c.code));
        EXPECT_TRUE(v->setDouble(c.value));
        EXPECT_EQ(textOf(*v), c.stored) << className(c.code) << " " << c.value;
    }
    // The same rules when the floating argument is a FLOAT.
    std::unique_ptr<XCVSValue> byte(createXCVSValue(XCVSValue::TypeBYTE));
    // A floating -5 clamps to 0, where the integer -7 in the setter table wraps to 249. The sign
    // is handled by the argument's type, not by the BYTE alone.
    byte->setFloat(-5.0f);
    EXPECT_EQ(byte->asByte(), 0);
    std::unique_ptr<XCVSValue> single(createXCVSValue(XCVSValue::TypeFLOAT));
    // This is 2^24 + 1, the first whole number single precision cannot hold; it rounds to
    // 16777216.
    single->setLong(16777217);
    EXPECT_EQ(single->asLong(), 16777216);
}

// The fixed notation of 1e300 has 301 digits, a point and 6 decimals, 308 characters in all, and a
// minus sign makes it 309. Any buffer used for these texts has to allow for that length.
TEST(XCVSValueConversionTest, LargeNumberTextsAreWrittenWhole) {
    const auto big = make(XCVSValue::TypeDOUBLE, D(1e300));
    const std::string text = textOf(*big);
    ASSERT_EQ(text.size(), 308u);
    // The digits 525 belong to the double nearest to 1e300, which is not exactly that power of
    // ten.
    EXPECT_EQ(text.substr(0, 20), "10000000000000000525");
    EXPECT_EQ(text.substr(301), ".000000");
    EXPECT_EQ(wtextOf(*big).size(), 308u);

    const auto chars = make(XCVSValue::TypeCHAR, D(-1e300));
    EXPECT_EQ(textOf(*chars).size(), 309u);
    // Setting a WCHAR uses the short general notation, unlike reading a DOUBLE as wide text, which
    // gave all 308 characters above.
    const auto wchars = make(XCVSValue::TypeWCHAR, D(-1e300));
    EXPECT_EQ(textOf(*wchars), "-1e+300");
    const auto general = make(XCVSValue::TypeWCHAR, D(1234567.0));
    // Six significant digits are kept, so a number stored in a WCHAR may not read back the same:
    // 1234567 comes back as 1234570.
    EXPECT_EQ(textOf(*general), "1.23457e+06");
}

// The steps build on one another: date, chars and back are reused, and later checks rely on what
// earlier ones left in them.
TEST(XCVSValueConversionTest, DateTimesAndTheirTexts) {
    // A DATE takes a DOUBLE as a Unix time and refuses the other numbers.
    XCVSValueDATE date;
    EXPECT_FALSE(date.setLong(5));
    EXPECT_EQ(date.getStatus(), 0);
    EXPECT_TRUE(date.setDouble(946684800.0));
    EXPECT_TRUE(date.equalsDate(XCDateTime(2000, 1, 1, 0, 0, 0, 0, 0)));

    // The 17-digit narrow text reads back to the same date-time; the wide
    // text has 14 digits.
    XCVSValueDATE withMilliseconds;
    withMilliseconds.setDate(kConversionNewYearsEve);
    XCVSValueCHAR chars;
    // Assigning a DATE to a text value goes through its text form, so the milliseconds survive in
    // a CHAR but not in the WCHAR below.
    EXPECT_TRUE(chars.assign(withMilliseconds));
    EXPECT_EQ(textOf(chars), "31122020235959250");
    XCDateTime back;
    EXPECT_TRUE(chars.getDate(back) == kConversionNewYearsEve);
    XCVSValueWCHAR wchars;
    EXPECT_TRUE(wchars.assign(withMilliseconds));
    EXPECT_EQ(wtextOf(wchars), L"31122020235959");

    // Below the millisecond the narrow text has 20 digits, which no reader
    // takes.
    XCVSValueDATE withMicroseconds;
    withMicroseconds.setDate(kMicro);
    chars.assign(withMicroseconds);
    EXPECT_EQ(textOf(chars).size(), 20u);
    // The variable back still holds the valid date-time read above, so this shows that a failed
    // reading overwrites it with an invalid one and does not leave the old date standing.
    EXPECT_FALSE(chars.getDate(back).isValid());

    // The invalid date-time: empty texts, refused by the text classes.
    XCVSValueDATE invalid;
    // A DATE that was never set holds the invalid date-time.
    EXPECT_EQ(textOf(invalid), "");
    EXPECT_EQ(wtextOf(invalid), L"");
    XCVSValueCHAR kept;
    kept.setText(XCString("kept"));
    // Clearing the status after the set makes it visible that the refusal below changes neither
    // the text nor the status.
    kept.setStatus(0);
    EXPECT_FALSE(kept.setDate(XCDateTime()));
    EXPECT_EQ(textOf(kept), "kept");
    EXPECT_EQ(kept.getStatus(), 0);
    // Assignment goes through the empty text form, which is taken.
    EXPECT_TRUE(kept.assign(invalid));
    // So the two routes differ: setDate with an invalid date-time keeps the old text, while assign
    // from an invalid DATE erases it and raises the status.
    EXPECT_EQ(textOf(kept), "");
    EXPECT_EQ(kept.getStatus(), 1);
    XCVSValueWCHAR keptWide;
    EXPECT_FALSE(keptWide.setDate(XCDateTime()));
    EXPECT_EQ(keptWide.getStatus(), 0);

    // A DATE refuses a text that is not a compact date-time and keeps what
    // it held.
    EXPECT_FALSE(date.setText(XCString("31022020000000")));
    EXPECT_FALSE(date.setWText(XCWString(L"2000-01-01")));
    // Still the date set from 946684800.0 near the top. The first refused text has the right
    // length but names 31 February, so digits alone are not enough.
    EXPECT_TRUE(date.equalsDate(XCDateTime(2000, 1, 1, 0, 0, 0, 0, 0)));
    EXPECT_TRUE(date.setWText(XCWString(L"29022024120000")));
    // 29 February is accepted because 2024 is a leap year.
    EXPECT_TRUE(date.equalsDate(XCDateTime(2024, 2, 29, 12, 0, 0, 0, 0)));

    // Only a DOUBLE takes a date-time among the numbers.
    XCVSValueINT integer;
    integer.setLong(3);
    // With the status at 0 and a content of 3, a set that was wrongly taken would show in either.
    integer.setStatus(0);
    EXPECT_FALSE(integer.setDate(kConversionNewYearsEve));
    EXPECT_EQ(integer.asLong(), 3);
    EXPECT_EQ(integer.getStatus(), 0);
    XCVSValueDOUBLE number;
    EXPECT_TRUE(number.setDate(kConversionNewYearsEve));
    // Compared exactly, since a quarter of a second has an exact binary form.
    EXPECT_EQ(number.asDouble(), 1609459199.25);
}

// The status is information for the caller and does not gate the readers: a value marked 0 still
// gives its last content.
TEST(XCVSValueConversionTest, ReadersDoNotLookAtTheStatus) {
    XCVSValueLONG v;
    v.setLong(5);
    v.setStatus(0);
    EXPECT_EQ(v.asLong(), 5);
    EXPECT_EQ(textOf(v), "5");
    XCVSValueDATE fresh;
    double d = 1.0;
    fresh.getDouble(d);
    // Only requires that both ways of reading an unset DATE agree, without fixing which number
    // they give.
    EXPECT_EQ(d, fresh.asDouble());
}

} // namespace
