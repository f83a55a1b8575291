/*
 * Checks how typed values compare with arguments of other types, what adding such arguments does
 * to them, and that additions and resets from several threads do not lose one another. Most tests
 * walk a table: make builds a value of the row's type code from the row's own argument, compare or
 * add hands it the second argument, and the outcome is held against the row. The common rule is
 * that the value on the left decides the type in which the argument is read, so swapping the two
 * sides can change the answer. The last test uses no table but shares one sum between threads.
 */
#include "TypedArgs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cmath>
#include <memory>
#include <thread>

namespace {

using namespace typed_args;

// The three flags stand for equal, less and greater, seen from the value and not from the
// argument: a LONG 5 against 6.0 is LT.
const Order EQ{true, false, false};
const Order LT{false, true, false};
const Order GT{false, false, true};
// Expected where two operands have no order at all, as with a NaN or with a LONG against a
// date-time. It differs from "not equal", which would leave less or greater set.
const Order NONE{false, false, false};

// Its Unix time is 946684800 and its compact text 01012000000000, day first. The tables below use
// both forms for the same instant.
const XCDateTime kY2K(2000, 1, 1, 0, 0, 0, 0, 0);
// The 250 milliseconds show which forms keep a fraction: as a DOUBLE it is 1609459199.25, appended
// to a CHAR it has 17 digits, appended to a WCHAR only 14.
const XCDateTime kNewYearsEve(2020, 12, 31, 23, 59, 59, 250, 0);
const double kNaN = std::nan("");

// The value member is what the typed value is set from, not necessarily what it holds: a CHAR row
// given UI(3000000000u) holds the text "3000000000".
struct CompareCase {
    int32_t code;
    Arg value;
    Arg argument;
    Order expected;
};

// The argument is converted before comparing, so information may be lost first. Against a LONG,
// 5.9 truncates to 5 and equals 5. Against a BYTE, 300.7 becomes 300 and then 300 - 256 = 44. A
// floating -1.0 clamps to 0 for a BYTE, so 5 is greater, while the integer -1 becomes 4294967295
// for a ULONG, so 5 is less. A DOUBLE 0.1 is less than 0.1f, because the float widens to about
// 0.1000000015.
TEST(XCVSValueCompareTest, TheArgumentIsReadInTheOwnType) {
    const CompareCase cases[] = {
        {XCVSValue::TypeLONG, L(5), D(5.9), EQ},
        {XCVSValue::TypeLONG, L(5), D(4.1), GT},
        {XCVSValue::TypeLONG, L(5), D(6.0), LT},
        {XCVSValue::TypeINT, I(-5), D(-5.9), EQ},
        {XCVSValue::TypeLONG, L(INT_MAX), D(1e12), EQ},
        {XCVSValue::TypeLONG, L(0), D(kNaN), EQ},
        {XCVSValue::TypeBYTE, B(0), L(256), EQ},
        {XCVSValue::TypeBYTE, B(44), D(300.7), EQ},
        {XCVSValue::TypeBYTE, B(5), D(-1.0), GT},
        {XCVSValue::TypeWORD, W(4464), D(70000.0), EQ},
        {XCVSValue::TypeWORD, W(4464), F(70000.0f), EQ},
        {XCVSValue::TypeULONG, UL(5), L(-1), LT},
        {XCVSValue::TypeUINT, UI(5), I(-1), LT},
        {XCVSValue::TypeINT, I(0), UL(3000000000u), GT},
        {XCVSValue::TypeLONG, L(-1), UI(4294967295u), EQ},
        {XCVSValue::TypeFLOAT, F(0.1f), D(0.1), EQ},
        {XCVSValue::TypeDOUBLE, D(0.1), F(0.1f), LT},
        {XCVSValue::TypeFLOAT, F(16777216.0f), L(16777217), EQ},
        {XCVSValue::TypeDOUBLE, D(16777216.0), L(16777217), LT},
        {XCVSValue::TypeDOUBLE, D(-0.0), D(0.0), EQ},
        // Texts are parsed for the own type; text that is no number is 0.
        {XCVSValue::TypeLONG, L(5), T("5abc"), EQ},
        {XCVSValue::TypeLONG, L(5), WT(L" 6"), LT},
        {XCVSValue::TypeLONG, L(0), T("abc"), EQ},
        {XCVSValue::TypeULONG, UL(5), T("-1"), LT},
        {XCVSValue::TypeBYTE, B(44), T("300"), EQ},
        {XCVSValue::TypeDOUBLE, D(2.5), WT(L"2.5e0"), EQ},
        {XCVSValue::TypeFLOAT, F(0.1f), T("0.1"), EQ},
        // Only a DOUBLE compares with a date-time, as its Unix time.
        {XCVSValue::TypeDOUBLE, D(946684800.0), DT(kY2K), EQ},
        {XCVSValue::TypeDOUBLE, D(946684801.0), DT(kY2K), GT},
        {XCVSValue::TypeLONG, L(946684800), DT(kY2K), NONE},
        {XCVSValue::TypeULONG, UL(0), DT(kY2K), NONE},
        {XCVSValue::TypeBYTE, B(0), DT(kY2K), NONE},
        {XCVSValue::TypeWORD, W(0), DT(kY2K), NONE},
        {XCVSValue::TypeINT, I(0), DT(kY2K), NONE},
        {XCVSValue::TypeUINT, UI(0), DT(kY2K), NONE},
        {XCVSValue::TypeFLOAT, F(0.0f), DT(kY2K), NONE},
    };
    for (const CompareCase& c : cases) {
        const auto v = make(c.code, c.value);
        EXPECT_EQ(compare(*v, c.argument), c.expected)
            << className(c.code) << " " << describe(c.value) << " vs " << describe(c.argument);
    }
}

// This concerns the two floating types only. An integer type reads a NaN argument as 0, which is
// why the table above expects a LONG 0 to equal it.
TEST(XCVSValueCompareTest, ANaNIsNeitherEqualLessNorGreater) {
    const Arg arguments[] = {L(0),   UL(0),   B(0),     W(0),       I(0),    UI(0), F(0.0f), F(std::nanf("")),
                             D(0.0), D(kNaN), T("nan"), WT(L"NAN"), DT(kY2K)};
    for (int32_t code : {XCVSValue::TypeDOUBLE, XCVSValue::TypeFLOAT}) {
        // Both types are set from a double NaN, so the FLOAT value gets its NaN by narrowing.
        const auto v = make(code, D(kNaN));
        for (const Arg& a : arguments)
            EXPECT_EQ(compare(*v, a), NONE) << className(code) << " NaN vs " << describe(a);
        // Comparing a value with itself must give false too, so equals cannot take a shortcut when
        // both sides are the same object.
        EXPECT_FALSE(v->equals(*v));
    }
    // A NaN argument read as a FLOAT or DOUBLE stays a NaN.
    const auto one = make(XCVSValue::TypeDOUBLE, D(1.0));
    // Here the stored value is an ordinary 1.0, so the missing order comes from the argument
    // alone.
    EXPECT_EQ(compare(*one, D(kNaN)), NONE);
    // The text "nan" parses to a NaN, unlike "abc", which would be read as 0 and give an order.
    EXPECT_EQ(compare(*one, T("nan")), NONE);
}

// The argument is written out as text and the two texts are compared character by character. So
// "10" is less than 9, since '1' comes before '9', and "5.0" is less than 5.0, whose text
// "5.000000" is longer with the same beginning.
TEST(XCVSValueCompareTest, TextValuesCompareAsText) {
    const CompareCase cases[] = {
        {XCVSValue::TypeCHAR, T("5"), L(5), EQ},
        {XCVSValue::TypeCHAR, T("5"), UI(5), EQ},
        {XCVSValue::TypeCHAR, T("5.0"), D(5.0), LT},
        {XCVSValue::TypeCHAR, T("5.000000"), D(5.0), EQ},
        {XCVSValue::TypeCHAR, T("5.000000"), F(5.0f), EQ},
        {XCVSValue::TypeCHAR, T("10"), L(9), LT},
        {XCVSValue::TypeCHAR, UI(3000000000u), UI(3000000000u), EQ},
        {XCVSValue::TypeCHAR, T("-1"), L(-1), EQ},
        {XCVSValue::TypeCHAR, T("4294967295"), UL(4294967295u), EQ},
        {XCVSValue::TypeCHAR, T("255"), B(255), EQ},
        {XCVSValue::TypeCHAR, T("65535"), W(65535), EQ},
        {XCVSValue::TypeCHAR, T("-2147483648"), I(INT_MIN), EQ},
        // A wide text compares with "%f" even though it is set with "%g".
        {XCVSValue::TypeWCHAR, D(2.5), D(2.5), LT},
        {XCVSValue::TypeWCHAR, WT(L"2.500000"), D(2.5), EQ},
        {XCVSValue::TypeWCHAR, WT(L"ab"), D(2.5), GT},
        {XCVSValue::TypeWCHAR, WT(L"7"), L(7), EQ},
        // Texts of the other width go through UTF-8.
        {XCVSValue::TypeCHAR, T("caf\xc3\xa9"), WT(L"caf\u00e9"), EQ},
        {XCVSValue::TypeWCHAR, WT(L"caf\u00e9"), T("caf\xc3\xa9"), EQ},
        {XCVSValue::TypeCHAR, T("abc"), T("abd"), LT},
        {XCVSValue::TypeCHAR, T("abc"), T("ab"), GT},
        {XCVSValue::TypeWCHAR, WT(L"\u20ac"), WT(L"\u00e9"), GT},
        {XCVSValue::TypeCHAR, T("\xe2\x82\xac"), WT(L"\u00e9"), GT},
        // A text value is never equal, less or greater than a date-time.
        {XCVSValue::TypeCHAR, DT(kY2K), DT(kY2K), NONE},
        {XCVSValue::TypeWCHAR, DT(kY2K), DT(kY2K), NONE},
    };
    for (const CompareCase& c : cases) {
        // Setting and comparing may format the same number differently: a WCHAR set from 2.5 holds
        // "2.5" but is compared with "2.500000", hence LT for what looks like an equal pair.
        const auto v = make(c.code, c.value);
        EXPECT_EQ(compare(*v, c.argument), c.expected)
            << className(c.code) << " " << describe(c.value) << " vs " << describe(c.argument);
    }
}

// The argument must yield a date-time: a DOUBLE does as Unix time, and a text does if it has the
// 14 or 17 digit compact form. The other number types, "abc" and a 20-digit text do not, and give
// NONE. The 17-digit row is 23:59:59.999 on 31 December 1999, one millisecond before the stored
// value.
TEST(XCVSValueCompareTest, DateValuesCompareAsDateTimes) {
    const Arg y2k = DT(kY2K);
    const CompareCase cases[] = {
        {XCVSValue::TypeDATE, y2k, L(0), NONE},
        {XCVSValue::TypeDATE, y2k, L(946684800), NONE},
        {XCVSValue::TypeDATE, y2k, UL(946684800u), NONE},
        {XCVSValue::TypeDATE, y2k, F(946684800.0f), NONE},
        {XCVSValue::TypeDATE, y2k, D(946684800.0), EQ},
        {XCVSValue::TypeDATE, y2k, D(946684800.5), LT},
        {XCVSValue::TypeDATE, y2k, D(0.0), GT},
        {XCVSValue::TypeDATE, y2k, T("01012000000000"), EQ},
        {XCVSValue::TypeDATE, y2k, WT(L"02012000000000"), LT},
        {XCVSValue::TypeDATE, y2k, T("31121999235959999"), GT},
        {XCVSValue::TypeDATE, y2k, T("abc"), NONE},
        {XCVSValue::TypeDATE, y2k, WT(L"01012000000000000000"), NONE},
        {XCVSValue::TypeDATE, y2k, DT(kY2K), EQ},
        {XCVSValue::TypeDATE, y2k, DT(XCDateTime(2000, 1, 1, 0, 0, 0, 0, 1)), LT},
        {XCVSValue::TypeDATE, DT(kNewYearsEve), DT(kY2K), GT},
        // The invalid date-time is later than every valid one.
        {XCVSValue::TypeDATE, DT(XCDateTime()), DT(kNewYearsEve), GT},
        {XCVSValue::TypeDATE, DT(XCDateTime()), DT(XCDateTime()), EQ},
    };
    for (const CompareCase& c : cases) {
        const auto v = make(c.code, c.value);
        EXPECT_EQ(compare(*v, c.argument), c.expected) << describe(c.value) << " vs " << describe(c.argument);
    }
}

// Equality is not symmetric, because the receiver picks the type. A LONG 5 equals a DOUBLE 5.9,
// which it reads as 5, but a DOUBLE 5.9 does not equal a LONG 5. Swapping receiver and argument in
// calling code may therefore change the result.
TEST(XCVSValueCompareTest, EqualityWithAnotherTypedValue) {
    struct Case {
        int32_t code;
        Arg value;
        int32_t otherCode;
        Arg other;
        bool equal;
    } cases[] = {
        {XCVSValue::TypeLONG, L(7), XCVSValue::TypeCHAR, T("7abc"), true},
        {XCVSValue::TypeCHAR, T("7"), XCVSValue::TypeLONG, L(7), true},
        {XCVSValue::TypeCHAR, T("7.0"), XCVSValue::TypeDOUBLE, D(7.0), false},
        {XCVSValue::TypeCHAR, T("7.000000"), XCVSValue::TypeDOUBLE, D(7.0), true},
        {XCVSValue::TypeWCHAR, WT(L"caf\u00e9"), XCVSValue::TypeCHAR, T("caf\xc3\xa9"), true},
        {XCVSValue::TypeLONG, L(5), XCVSValue::TypeDOUBLE, D(5.9), true},
        {XCVSValue::TypeDOUBLE, D(5.9), XCVSValue::TypeLONG, L(5), false},
        {XCVSValue::TypeBYTE, B(255), XCVSValue::TypeLONG, L(-1), true},
        {XCVSValue::TypeLONG, L(0), XCVSValue::TypeDATE, DT(kY2K), true},
        {XCVSValue::TypeDOUBLE, D(946684800.0), XCVSValue::TypeDATE, DT(kY2K), true},
        {XCVSValue::TypeDATE, DT(kY2K), XCVSValue::TypeDOUBLE, D(946684800.0), true},
        {XCVSValue::TypeDATE, DT(kY2K), XCVSValue::TypeCHAR, T("01012000000000"), true},
        {XCVSValue::TypeDATE, DT(kY2K), XCVSValue::TypeLONG, L(946684800), false},
        {XCVSValue::TypeDATE, DT(XCDateTime()), XCVSValue::TypeINT, I(5), true},
        {XCVSValue::TypeCHAR, T("01012000000000"), XCVSValue::TypeDATE, DT(kY2K), true},
        {XCVSValue::TypeDOUBLE, D(kNaN), XCVSValue::TypeDOUBLE, D(kNaN), false},
    };
    for (const Case& c : cases) {
        const auto v = make(c.code, c.value);
        const auto other = make(c.otherCode, c.other);
        // The statuses play no part.
        other->setStatus(0);
        EXPECT_EQ(v->equals(*other), c.equal) << className(c.code) << " " << describe(c.value) << " equals "
                                              << className(c.otherCode) << " " << describe(c.other);
    }
}

// The status before is chosen per row. Starting from 0 shows whether the addition raised it to 1
// or left it alone; a row that starts from 1 only shows that it was not cleared.
struct AddCase {
    int32_t code;
    Arg value;
    uint8_t statusBefore;
    Arg argument;
    const char* text;
    uint8_t statusAfter;
};

// Integer sums wrap: a BYTE 250 plus 10 is 260 - 256 = 4, and INT_MAX plus 1 is INT_MIN. The
// argument is converted first, so a BYTE 5 plus -1.0 stays 5, as -1.0 clamps to 0. A FLOAT
// 16777216 plus 1 stays put because single precision has no 16777217. Adding zero, or text that
// reads as zero, still counts as an addition and raises the status.
TEST(XCVSValueAddTest, AdditionsInTheOwnType) {
    const AddCase cases[] = {
        {XCVSValue::TypeLONG, L(INT_MAX), 1, L(1), "-2147483648", 1},
        {XCVSValue::TypeINT, I(INT_MIN), 1, D(-1.0), "2147483647", 1},
        {XCVSValue::TypeULONG, UL(0), 0, L(-1), "4294967295", 1},
        {XCVSValue::TypeUINT, UI(4294967295u), 1, UI(2), "1", 1},
        {XCVSValue::TypeBYTE, B(250), 1, L(10), "4", 1},
        {XCVSValue::TypeBYTE, B(5), 1, D(-1.0), "5", 1},
        {XCVSValue::TypeWORD, W(65535), 1, W(1), "0", 1},
        {XCVSValue::TypeFLOAT, F(16777216.0f), 1, L(1), "16777216.000000", 1},
        {XCVSValue::TypeDOUBLE, D(16777216.0), 1, L(1), "16777217.000000", 1},
        {XCVSValue::TypeDOUBLE, D(1.5), 1, T("2.25"), "3.750000", 1},
        {XCVSValue::TypeINT, I(-5), 1, WT(L"3"), "-2", 1},
        {XCVSValue::TypeLONG, L(5), 0, L(0), "5", 1},
        {XCVSValue::TypeLONG, L(5), 0, T("x"), "5", 1},
        // Only a DOUBLE adds a date-time, and it leaves the status alone.
        {XCVSValue::TypeDOUBLE, D(0.0), 0, DT(kNewYearsEve), "1609459199.250000", 0},
        {XCVSValue::TypeLONG, L(5), 0, DT(kNewYearsEve), "5", 0},
        {XCVSValue::TypeFLOAT, F(5.0f), 0, DT(kNewYearsEve), "5.000000", 0},
        // A DATE never changes.
        {XCVSValue::TypeDATE, DT(kY2K), 0, L(1), "01012000000000", 0},
        {XCVSValue::TypeDATE, DT(kY2K), 0, D(86400.0), "01012000000000", 0},
        {XCVSValue::TypeDATE, DT(kY2K), 0, T("01012000000000"), "01012000000000", 0},
        {XCVSValue::TypeDATE, DT(kY2K), 0, DT(kNewYearsEve), "01012000000000", 0},
        // Text values append the argument's text.
        {XCVSValue::TypeCHAR, T("ab"), 1, L(5), "ab5", 1},
        {XCVSValue::TypeCHAR, T("ab5"), 1, UI(7), "ab57", 1},
        {XCVSValue::TypeCHAR, T("ab"), 1, B(255), "ab255", 1},
        {XCVSValue::TypeCHAR, T("ab"), 1, F(0.5f), "ab0.500000", 1},
        {XCVSValue::TypeWCHAR, WT(L"ab"), 1, D(2.5), "ab2.500000", 1},
        {XCVSValue::TypeWCHAR, WT(L"ab"), 1, UL(4294967295u), "ab4294967295", 1},
        {XCVSValue::TypeCHAR, T("x"), 0, WT(L"\u00e9"), "x\xc3\xa9", 1},
        {XCVSValue::TypeWCHAR, WT(L"x"), 0, T("\xc3\xa9"), "x\xc3\xa9", 1},
        {XCVSValue::TypeCHAR, T("d"), 0, DT(kNewYearsEve), "d31122020235959250", 1},
        {XCVSValue::TypeWCHAR, WT(L"d"), 0, DT(kNewYearsEve), "d31122020235959", 1},
        {XCVSValue::TypeCHAR, T("d"), 0, DT(XCDateTime()), "d", 0},
        {XCVSValue::TypeWCHAR, WT(L"d"), 0, DT(XCDateTime()), "d", 0},
    };
    for (const AddCase& c : cases) {
        SCOPED_TRACE(std::string(className(c.code)) + " " + describe(c.value) + " + " + describe(c.argument));
        auto v = make(c.code, c.value);
        // Must follow make, since setting the value raises the status itself.
        v->setStatus(c.statusBefore);
        // The addition returns the value it was called on and not a copy, which is what lets calls
        // be chained.
        EXPECT_EQ(&add(*v, c.argument), v.get());
        EXPECT_EQ(textOf(*v), c.text);
        EXPECT_EQ(v->getStatus(), c.statusAfter);
    }
}

// No setter runs beforehand, so a new DOUBLE has to count as 0 and a new WCHAR as empty text.
TEST(XCVSValueAddTest, AddingToANewValueStartsFromItsDefault) {
    std::unique_ptr<XCVSValue> sum(createXCVSValue(XCVSValue::TypeDOUBLE));
    for (double sample : {1.5, 2.5, -1.0})
        sum->addDouble(sample);
    // Exact equality is fine here, as all three samples and their partial sums are exact in
    // binary.
    EXPECT_EQ(sum->asDouble(), 3.0);
    EXPECT_EQ(sum->getStatus(), 1);

    std::unique_ptr<XCVSValue> text(createXCVSValue(XCVSValue::TypeWCHAR));
    // Each call works on the reference the previous one returned, and the narrow "-" is widened on
    // its way into the wide text.
    text->addLong(1).addText(XCString("-")).addWText(XCWString(L"2"));
    EXPECT_EQ(wtextOf(*text), L"1-2");
}

} // namespace

// A running sum shared by a poll thread that adds readings and a store tick
// that resets it: additions of two threads all count, and a reset that
// comes between another thread's read and write of the sum is kept.
TEST(XCVSValueAddTest, AdditionsAndResetsOfTwoThreadsAreAllKept) {
    // One floating and one integer type; the LONG takes 1.0 as exactly 1, so the same expected
    // sums hold for both.
    const int32_t codes[] = {XCVSValue::TypeDOUBLE, XCVSValue::TypeLONG};
    for (const int32_t code : codes) {
        std::unique_ptr<XCVSValue> sum(createXCVSValue(code));
        sum->setDouble(0.0);
        // Two threads give 400000, which a DOUBLE and a LONG both hold exactly. An addition
        // overwritten by the other thread would leave the sum short.
        const int kAdds = 200000;
        auto adder = [&] {
            for (int i = 0; i < kAdds; ++i)
                sum->addDouble(1.0);
        };
        std::thread first(adder);
        std::thread second(adder);
        first.join();
        second.join();
        EXPECT_EQ(2.0 * kAdds, sum->asDouble()) << code;

        // After a reset the sum holds at most the additions made since.
        std::atomic<bool> stop{false};
        // Raised only after the addition is done, so it can trail the sum by one but never lead
        // it.
        std::atomic<long> added{0};
        std::thread poll([&] {
            while (!stop.load()) {
                sum->addDouble(1.0);
                added.fetch_add(1);
            }
        });
        int kept = 0;
        const int kResets = 20000;
        for (int i = 0; i < kResets; ++i) {
            // Read before the reset, so that additions landing in between only widen the
            // allowance. Read afterwards, such additions would be in the sum but missing from the
            // difference, and a good reset would look lost.
            const long before = added.load();
            sum->setDouble(0.0);
            // Taken before the counter is read again, for the same reason. With 100 counted
            // before, three additions since the reset and two of them counted, the check is 3 <=
            // 102 - 100 + 1. An undone reset would bring back the old sum as well.
            const double seen = sum->asDouble();
            // One addition may be in the sum and not yet counted.
            if (seen <= static_cast<double>(added.load() - before + 1))
                ++kept;
        }
        // Has to come before the join, since the polling thread loops until it sees the flag.
        stop = true;
        poll.join();
        EXPECT_EQ(kResets, kept) << code;
    }
}
