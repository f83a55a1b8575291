/*
 * Checks the typed values made by createXCVSValue: which class a type code yields, and what
 * happens to content and status when a value is filled, cloned or assigned from another type.
 * Several tests run a table in which a value is made from a code, one operation is applied and the
 * outcome is read back through textOf, so that numbers, texts and dates can all be compared as
 * text. The status is followed alongside: it is 0 on a new value and 1 after a successful store.
 * Where a test must show that an operation left the status alone, it first puts it back to 0.
 */
#include "TypedArgs.h"

#include <gtest/gtest.h>

#include <functional>
#include <typeinfo>

#include "model/values/XCVSValueBYTE.h"
#include "model/values/XCVSValueCHAR.h"
#include "model/values/XCVSValueDATE.h"
#include "model/values/XCVSValueDOUBLE.h"
#include "model/values/XCVSValueFLOAT.h"
#include "model/values/XCVSValueINT.h"
#include "model/values/XCVSValueLONG.h"
#include "model/values/XCVSValueUINT.h"
#include "model/values/XCVSValueULONG.h"
#include "model/values/XCVSValueWCHAR.h"
#include "model/values/XCVSValueWORD.h"
#include "model/values/XCValue.h"
#include "model/values/XCValueComplex.h"

namespace {

using namespace typed_args;

// Each row pairs the requested code with the code the new value reports, because the two differ
// when the factory falls back: 0x1009 is one past the last number code and comes back as 0x1008.
TEST(XCVSValueTest, CreationByTypeCode) {
    struct Case {
        int32_t code;
        int32_t created;
        // Held by reference because std::type_info cannot be copied. The objects typeid refers to
        // live until the program ends, so the reference stays valid.
        const std::type_info& type;
    } cases[] = {
        {0x1001, 0x1001, typeid(XCVSValueLONG)},
        {0x1002, 0x1002, typeid(XCVSValueULONG)},
        {0x1003, 0x1003, typeid(XCVSValueBYTE)},
        {0x1004, 0x1004, typeid(XCVSValueWORD)},
        {0x1005, 0x1005, typeid(XCVSValueINT)},
        {0x1006, 0x1006, typeid(XCVSValueUINT)},
        {0x1007, 0x1007, typeid(XCVSValueFLOAT)},
        {0x1008, 0x1008, typeid(XCVSValueDOUBLE)},
        {0x2001, 0x2001, typeid(XCVSValueCHAR)},
        {0x2002, 0x2002, typeid(XCVSValueWCHAR)},
        {0x3001, 0x3001, typeid(XCVSValueDATE)},
        // Every other code gives a DOUBLE.
        {0x1009, 0x1008, typeid(XCVSValueDOUBLE)},
        {0, 0x1008, typeid(XCVSValueDOUBLE)},
        {0x2003, 0x1008, typeid(XCVSValueDOUBLE)},
        {-1, 0x1008, typeid(XCVSValueDOUBLE)},
    };
    for (const Case& c : cases) {
        std::unique_ptr<XCVSValue> v(createXCVSValue(c.code));
        ASSERT_TRUE(v);
        EXPECT_EQ(v->getType(), c.created) << std::hex << c.code;
        // typeid looks up the dynamic class only when given an object of a polymorphic class, so
        // the pointer is dereferenced first. Applied to the pointer itself it would give the
        // pointer's type for every row.
        const XCVSValue& created = *v;
        EXPECT_TRUE(typeid(created) == c.type) << std::hex << c.code;
        EXPECT_EQ(v->getStatus(), 0);
    }
    std::unique_ptr<XCVSValue> date(createXCVSValue(0x3001));
    // A real calendar date is passed in, so the invalid result expected below cannot be this
    // argument handed back.
    XCDateTime held(2001, 1, 1, 0, 0, 0, 0, 0);
    EXPECT_FALSE(date->getDate(held).isValid());
    std::unique_ptr<XCVSValue> text(createXCVSValue(0x2001));
    EXPECT_EQ(textOf(*text), "");
    std::unique_ptr<XCVSValue> number(createXCVSValue(0x1003));
    EXPECT_EQ(textOf(*number), "0");
}

// cloneEmpty takes over the class but neither content nor status. The source is filled first, and
// the expected text comes from a fresh value of the same code, since the empty text depends on the
// class: "" for CHAR, "0" for BYTE.
TEST(XCVSValueTest, CloneEmptyMakesTheSameClassInItsInitialState) {
    const int32_t codes[] = {0x1001, 0x1002, 0x1003, 0x1004, 0x1005, 0x1006,
                             0x1007, 0x1008, 0x2001, 0x2002, 0x3001};
    for (int32_t code : codes) {
        const auto source = make(code, T("01012020000000"));
        std::unique_ptr<XCVSValue> copy(XCVSValue::cloneEmpty(source.get()));
        const XCVSValue& copied = *copy;
        const XCVSValue& original = *source;
        EXPECT_TRUE(typeid(copied) == typeid(original)) << std::hex << code;
        EXPECT_EQ(copy->getStatus(), 0);
        std::unique_ptr<XCVSValue> fresh(createXCVSValue(code));
        EXPECT_EQ(textOf(*copy), textOf(*fresh));
    }
    // A null source still yields a value, of the same class that unknown codes fall back to.
    std::unique_ptr<XCVSValue> ofNull(XCVSValue::cloneEmpty(nullptr));
    EXPECT_EQ(ofNull->getType(), XCVSValue::TypeDOUBLE);
}

// Only the digit at 0x1000 and above decides: 0x1FFF shares the 1 of LONG's 0x1001, while 0x2001
// has a 2. The code asked about need not have a class of its own, as 0x1FFF and 0x3000 show.
TEST(XCVSValueTest, FamiliesFollowTheHighNibble) {
    XCVSValueLONG number;
    XCVSValueWCHAR text;
    XCVSValueDATE date;
    EXPECT_TRUE(number.isSameFamily(0x1008));
    EXPECT_TRUE(number.isSameFamily(0x1FFF));
    EXPECT_FALSE(number.isSameFamily(0x2001));
    EXPECT_TRUE(text.isSameFamily(0x2001));
    EXPECT_FALSE(text.isSameFamily(0x3001));
    EXPECT_TRUE(date.isSameFamily(0x3000));
    EXPECT_FALSE(date.isSameFamily(0x1001));
}

// Content given to a constructor can be read at once although the status stays 0, whereas setLong
// raises it to 1. A status of 0 therefore does not mean that the value is empty.
TEST(XCVSValueTest, LiteralConstructorsLeaveTheStatusAtZero) {
    XCVSValueDOUBLE number(2.5);
    EXPECT_EQ(number.getStatus(), 0);
    EXPECT_EQ(number.asDouble(), 2.5);
    XCVSValueWCHAR text(XCWString(L"lit\u00e9ral"));
    EXPECT_EQ(text.getStatus(), 0);
    EXPECT_EQ(wtextOf(text), L"lit\u00e9ral");
}

TEST(XCVSValueTest, SettingFromAVariant) {
    struct Case {
        int32_t code;
        std::function<void(XCValue&)> fill;
        bool result;
        // Text expected after the call. In the refused rows it is still that of a new value: "0"
        // for LONG, "" for DATE.
        const char* stored;
    } cases[] = {
        {XCVSValue::TypeLONG, [](XCValue& v) { v.setDouble(-7.9); }, true, "-7"},
        {XCVSValue::TypeCHAR, [](XCValue& v) { v.setWString(L"\u00e9"); }, true, "\xc3\xa9"},
        {XCVSValue::TypeWCHAR, [](XCValue& v) { v.setString("\xc3\xa9"); }, true, "\xc3\xa9"},
        {XCVSValue::TypeDOUBLE, [](XCValue& v) { v.setString("1.5"); }, true, "1.500000"},
        {XCVSValue::TypeDATE, [](XCValue& v) { v.setWString(L"01012000000000"); }, true, "01012000000000"},
        {XCVSValue::TypeDATE, [](XCValue& v) { v.setString("not a date"); }, false, ""},
        {XCVSValue::TypeLONG, [](XCValue&) {}, false, "0"},
        {XCVSValue::TypeLONG,
         [](XCValue& v) {
             // This payload is gone when the lambda returns, while the variant is read later. That
             // works because setComplex keeps a copy of its own.
             XCValueComplex payload;
             v.setComplex(payload);
         },
         false, "0"},
    };
    for (const Case& c : cases) {
        XCValue variant;
        c.fill(variant);
        std::unique_ptr<XCVSValue> v(createXCVSValue(c.code));
        EXPECT_EQ(v->setValue(variant), c.result) << c.stored;
        // A refused variant must not raise the status, so it stays at the 0 of a new value.
        EXPECT_EQ(v->getStatus(), c.result ? 1 : 0) << c.stored;
        EXPECT_EQ(textOf(*v), c.stored);
    }
}

// The target's type decides what is lost. A LONG of -1 becomes 255 in a BYTE, which keeps the low
// eight bits, and 4294967295 becomes 4294967296 in a FLOAT, whose 24 significant bits force
// rounding up to 2^32. Dates read as a double are seconds since 1970, so 1 January 2000 gives
// 946684800, yet the same kind of source gives an INT 0.
TEST(XCVSValueTest, AssignmentReadsTheOtherInTheOwnType) {
    struct Case {
        int32_t code;
        int32_t otherCode;
        Arg otherFrom;
        // True in each row: assign also succeeds when the source has no sensible reading. INT 5
        // assigned to a DATE stores an empty date and still raises the status to 1.
        bool result;
        const char* stored;
    } cases[] = {
        {XCVSValue::TypeLONG, XCVSValue::TypeDOUBLE, D(-7.9), true, "-7"},
        {XCVSValue::TypeLONG, XCVSValue::TypeFLOAT, F(3.99f), true, "3"},
        {XCVSValue::TypeLONG, XCVSValue::TypeCHAR, T("12abc"), true, "12"},
        {XCVSValue::TypeINT, XCVSValue::TypeDATE, DT(XCDateTime(2020, 1, 1, 0, 0, 0, 0, 0)), true, "0"},
        {XCVSValue::TypeBYTE, XCVSValue::TypeLONG, L(-1), true, "255"},
        {XCVSValue::TypeFLOAT, XCVSValue::TypeULONG, UL(4294967295u), true, "4294967296.000000"},
        {XCVSValue::TypeDOUBLE, XCVSValue::TypeDATE, DT(XCDateTime(2000, 1, 1, 0, 0, 0, 0, 0)), true,
         "946684800.000000"},
        {XCVSValue::TypeCHAR, XCVSValue::TypeWCHAR, WT(L"\u20ac"), true, "\xe2\x82\xac"},
        {XCVSValue::TypeCHAR, XCVSValue::TypeDOUBLE, D(2.5), true, "2.500000"},
        {XCVSValue::TypeWCHAR, XCVSValue::TypeDOUBLE, D(2.5), true, "2.500000"},
        {XCVSValue::TypeDATE, XCVSValue::TypeINT, I(5), true, ""},
        {XCVSValue::TypeDATE, XCVSValue::TypeDOUBLE, D(946684800.0), true, "01012000000000"},
        {XCVSValue::TypeDATE, XCVSValue::TypeCHAR, T("garbage"), true, ""},
        {XCVSValue::TypeDATE, XCVSValue::TypeWCHAR, WT(L"31122020235959"), true, "31122020235959"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(className(c.code)) + " from " + className(c.otherCode) + " " +
                     describe(c.otherFrom));
        auto other = make(c.otherCode, c.otherFrom);
        // With the source at 0, the 1 expected in the target cannot have been copied from it, and
        // the last check can tell whether either assignment touched the source.
        other->setStatus(0);
        std::unique_ptr<XCVSValue> v(createXCVSValue(c.code));
        EXPECT_EQ(v->assign(*other), c.result);
        EXPECT_EQ(v->getStatus(), 1);
        EXPECT_EQ(textOf(*v), c.stored);
        // The copy operator stores the same and leaves the other alone.
        std::unique_ptr<XCVSValue> w(createXCVSValue(c.code));
        *w = *other;
        EXPECT_EQ(textOf(*w), c.stored);
        EXPECT_EQ(other->getStatus(), 0);
    }
}

// An assignment that cleared the target before reading the source would lose the content here.
// Text before and after is compared, so the test does not depend on how a class reads these
// fourteen digits.
TEST(XCVSValueTest, AValueAssignedToItselfKeepsItsContent) {
    const int32_t codes[] = {0x1001, 0x1002, 0x1003, 0x1004, 0x1005, 0x1006,
                             0x1007, 0x1008, 0x2001, 0x2002, 0x3001};
    for (int32_t code : codes) {
        auto v = make(code, T("31122020235959"));
        const std::string before = textOf(*v);
        // The reference keeps compilers from warning about a plain self-assignment.
        XCVSValue& alias = *v;
        *v = alias;
        EXPECT_TRUE(v->assign(alias));
        EXPECT_EQ(textOf(*v), before) << className(code);
    }
    // Here both sides are declared as XCVSValueCHAR, so its own copy assignment runs instead of
    // the operator of the base class used in the loop.
    XCVSValueCHAR text;
    text = XCString("same");
    XCVSValueCHAR& alias = text;
    text = alias;
    EXPECT_EQ(textOf(text), "same");
}

TEST(XCVSValueTest, AssignmentOperatorsStoreReadings) {
    XCVSValueLONG l;
    l = int32_t(-5);
    EXPECT_EQ(l.asLong(), -5);
    // All 32 bits are set, which a signed 32-bit reading shows as -1.
    l = uint32_t(4294967295u);
    EXPECT_EQ(l.asLong(), -1);
    l = uint8_t(200);
    EXPECT_EQ(l.asLong(), 200);
    l = uint16_t(65535);
    EXPECT_EQ(l.asLong(), 65535);
    l = 2.9f;
    EXPECT_EQ(l.asLong(), 2);
    l = -2.9;
    EXPECT_EQ(l.asLong(), -2);
    l = XCString("17");
    EXPECT_EQ(l.asLong(), 17);
    l = XCWString(L"18");
    EXPECT_EQ(l.asLong(), 18);
    // Reset so that the refusal shows: a bare XCDateTime leaves both the 18 and the status alone.
    // This differs from assigning a DATE value through assign, which stores 0 in an INT and sets
    // the status to 1.
    l.setStatus(0);
    l = XCDateTime(2020, 1, 1, 0, 0, 0, 0, 0);
    EXPECT_EQ(l.asLong(), 18);
    EXPECT_EQ(l.getStatus(), 0);
    XCVSValueDOUBLE d;
    d = l;
    EXPECT_EQ(d.asDouble(), 18.0);
    XCVSValueLONG other;
    other = l;
    EXPECT_EQ(other.asLong(), 18);
}

// The status is a number kept beside the content and does not gate access to it. Storing sets it
// to 1, and setStatus also accepts other numbers, such as 7.
TEST(XCVSValueTest, TheStatusIsStoredButNeverRead) {
    XCVSValueLONG v;
    EXPECT_EQ(v.getStatus(), 0);
    v.setLong(5);
    EXPECT_EQ(v.getStatus(), 1);
    v.setStatus(0);
    EXPECT_EQ(v.asLong(), 5);
    // The addition starts from the stored 5 although the status is 0 at this point, giving 6, and
    // then counts as a store.
    v.addLong(1);
    EXPECT_EQ(v.asLong(), 6);
    EXPECT_EQ(v.getStatus(), 1);
    v.setStatus(7);
    EXPECT_EQ(v.getStatus(), 7);
}

} // namespace
