/*
 * Checks XCValue, which holds either nothing, a double, a wide text, a narrow text or a payload,
 * with getType telling which. Values are filled through the setters and then copied, assigned or
 * compared, and equality asks for the same type before it looks at the content. A value owns its
 * text and payload, so the tests destroy or overwrite the source before they read the copy.
 * Samples from payload_samples repeat the copy and equality checks for the payload kinds.
 */
#include "model/values/XCValue.h"

#include "PayloadSamples.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cwchar>

namespace {

using payload_samples::Sample;

// Two values holding one of these kinds are unequal even with the same content, so tests expect
// the opposite of this result from ==.
bool valueNeverEqual(int32_t kind) {
    return kind == XCValueComplex::KindRIFUKCLW || kind == XCValueComplex::KindMovements;
}

// The checks run from type to pointer to kind because each step relies on the one before. A failed
// ASSERT leaves only this helper, and the calling test goes on.
void expectHoldsSample(const Sample& s, const XCValue& v) {
    ASSERT_EQ(v.getType(), XCValue::TypeComplex) << s.name;
    const XCValueComplex* p = v.getComplex();
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->getKind(), s.kind);
    const auto expected = s.make();
    if (valueNeverEqual(s.kind))
        EXPECT_EQ(s.dump(*p), s.dump(*expected)) << s.name;
    else
        EXPECT_TRUE(p->isEqual(*expected)) << s.name;
}

// An empty value is not even equal to itself, so == cannot be used to find out whether a value is
// empty; getType can. The text accessors still return an empty string here, while getComplex
// returns null.
TEST(XCValueTest, AnEmptyValueEqualsNothing) {
    XCValue a;
    XCValue b;
    const XCValue& alias = a;
    EXPECT_EQ(a.getType(), XCValue::TypeEmpty);
    EXPECT_FALSE(a == b);
    EXPECT_FALSE(a == alias);
    EXPECT_STREQ(a.getWString(), L"");
    EXPECT_STREQ(a.getString(), "");
    EXPECT_EQ(a.getComplex(), nullptr);
}

TEST(XCValueTest, SettersChooseTheTypeAndCompareWithinIt) {
    XCValue number;
    number.setDouble(2.5);
    XCValue nullWide;
    // Null is accepted and stored as an empty text. The value then has the setter's type and is
    // not empty in the sense of getType.
    nullWide.setWString(nullptr);
    XCValue emptyWide;
    emptyWide.setEmptyWString();
    XCValue wide;
    wide.setWString(L"ab\u00e9");
    XCValue narrow;
    narrow.setString("ab");
    XCValue wideAb;
    wideAb.setWString(L"ab");
    XCValue nullNarrow;
    nullNarrow.setString(nullptr);

    EXPECT_EQ(number.getType(), XCValue::TypeDouble);
    EXPECT_EQ(number.getDouble(), 2.5);
    EXPECT_EQ(nullWide.getType(), XCValue::TypeWString);
    EXPECT_STREQ(nullWide.getWString(), L"");
    EXPECT_TRUE(nullWide == emptyWide);
    EXPECT_STREQ(wide.getWString(), L"ab\u00e9");
    EXPECT_EQ(narrow.getType(), XCValue::TypeString);
    EXPECT_STREQ(narrow.getString(), "ab");
    EXPECT_EQ(nullNarrow.getType(), XCValue::TypeString);
    EXPECT_STREQ(nullNarrow.getString(), "");

    // Same characters in another type are not equal, and no accessor
    // converts between the widths.
    EXPECT_FALSE(narrow == wideAb);
    EXPECT_FALSE(wideAb == narrow);
    EXPECT_STREQ(narrow.getWString(), L"");
    EXPECT_STREQ(wideAb.getString(), "");
    EXPECT_EQ(narrow.getComplex(), nullptr);
    EXPECT_FALSE(wide == wideAb);

    // A setter replaces whatever the value held.
    wide.setDouble(1.0);
    EXPECT_EQ(wide.getType(), XCValue::TypeDouble);
    EXPECT_STREQ(wide.getWString(), L"");
    wide.clear();
    EXPECT_EQ(wide.getType(), XCValue::TypeEmpty);
}

// The comparison is exact and works on numbers, not bits: 0.0 equals -0.0 although their bits
// differ, and 1.0000000000000002, the next double after 1.0, is already unequal.
TEST(XCValueTest, NumbersCompareAsDoubles) {
    struct Case {
        double a;
        double b;
        bool equal;
    } cases[] = {
        {1.5, 1.5, true},
        {0.0, -0.0, true},
        {1.0, 1.0000000000000002, false},
        {std::nan(""), std::nan(""), false},
        {INFINITY, INFINITY, true},
    };
    for (const Case& c : cases) {
        XCValue a;
        a.setDouble(c.a);
        XCValue b;
        b.setDouble(c.b);
        EXPECT_EQ(a == b, c.equal) << c.a << " " << c.b;
        XCValue copy;
        copy = a;
        EXPECT_EQ(copy.getType(), XCValue::TypeDouble);
        // A copied NaN keeps its type but does not equal its source, so this row expects false.
        EXPECT_EQ(copy == a, !std::isnan(c.a)) << c.a;
    }
}

TEST(XCValueTest, CopiesOfEveryPayloadKindOutliveTheirSource) {
    for (const Sample& s : payload_samples::all()) {
        SCOPED_TRACE(s.name);
        XCValue copyConstructed;
        XCValue assigned;
        // Gives the target old content of another type, which the assignment has to replace by a
        // payload.
        assigned.setString("replaced by the assignment");
        {
            auto driverPayload = s.make();
            XCValue source;
            source.setComplex(*driverPayload);
            // Destroyed before the value is used again, so setComplex must have made its own copy.
            driverPayload.reset();
            // The payload passes through the copy constructor and then through an assignment, so a
            // shallow copy at either step would be left pointing at freed memory after the block.
            XCValue constructed(source);
            copyConstructed = constructed;
            assigned = source;
            // Two values must not share one payload object, since each has to outlive the other.
            EXPECT_NE(assigned.getComplex(), source.getComplex());
        }
        expectHoldsSample(s, copyConstructed);
        expectHoldsSample(s, assigned);
        EXPECT_EQ(assigned == copyConstructed, !valueNeverEqual(s.kind));
    }
}

TEST(XCValueTest, TextCopiesOutliveTheirSource) {
    XCValue wide;
    XCValue narrow;
    {
        XCValue source;
        source.setWString(L"\u00e9t\u00e9");
        wide = source;
        // The source switches to narrow text right after the first assignment, which must not
        // disturb the wide text already copied.
        source.setString("caf\xc3\xa9");
        narrow = source;
    }
    EXPECT_STREQ(wide.getWString(), L"\u00e9t\u00e9");
    EXPECT_STREQ(narrow.getString(), "caf\xc3\xa9");
}

// Index 0 stays empty, 1 to 3 hold a number and the two texts, and the samples follow from 4 on,
// which is why the sample for index i is found at i - 4.
TEST(XCValueTest, AValueAssignedToItselfKeepsItsContent) {
    std::vector<XCValue> values(4);
    values[1].setDouble(-3.25);
    values[2].setWString(L"self");
    values[3].setString("self");
    for (const Sample& s : payload_samples::all()) {
        values.emplace_back();
        values.back().setComplex(*s.make());
    }
    for (size_t i = 0; i < values.size(); ++i) {
        XCValue& v = values[i];
        XCValue before(v);
        const XCValue& alias = v;
        v = alias;
        // The setters may be given this value's own content too.
        if (v.getType() == XCValue::TypeWString)
            v.setWString(v.getWString());
        // The pointer passed in belongs to the text being replaced, so the setter has to copy it
        // before releasing the old one.
        if (v.getType() == XCValue::TypeString)
            v.setString(v.getString());
        // The same holds for a payload: the argument is the very object the setter is about to
        // give up.
        if (v.getType() == XCValue::TypeComplex)
            v.setComplex(*v.getComplex());
        ASSERT_EQ(v.getType(), before.getType()) << i;
        // == would be false for an empty value and for two of the payload kinds even when nothing
        // was lost. For those cases the type check above or the sample comparison decides instead.
        switch (v.getType()) {
        case XCValue::TypeEmpty:
            break;
        case XCValue::TypeComplex:
            expectHoldsSample(payload_samples::all()[i - 4], v);
            break;
        default:
            EXPECT_TRUE(v == before) << i;
        }
    }
}

// A payload class outside the known kinds.
class ForeignPayload : public XCValueComplex {
public:
    int32_t getKind() const override { return 42; }
};

// A class that reports the harmonics kind without being that class.
class MisreportingPayload : public XCValueComplex {
public:
    // The reported kind would lead code that trusts it to cast to XCValueComplexARM and read
    // vectors this object does not have.
    int32_t getKind() const override { return KindARM; }
};

// The value is filled before each attempt, so the test shows that a refused payload also removes
// the old content: neither "before" nor 1.0 remains. The caller can recognise the refusal by
// TypeEmpty.
TEST(XCValueTest, AnUnknownPayloadLeavesTheValueEmpty) {
    XCValue v;
    v.setWString(L"before");
    v.setComplex(ForeignPayload());
    EXPECT_EQ(v.getType(), XCValue::TypeEmpty);
    EXPECT_EQ(v.getComplex(), nullptr);

    v.setDouble(1.0);
    v.setComplex(MisreportingPayload());
    EXPECT_EQ(v.getType(), XCValue::TypeEmpty);
}

// Equality of two values follows that of their payloads, including the kinds that are never equal.
// One change per sample is enough to show that the content is compared at all.
TEST(XCValueTest, PayloadsCompareByTheirKindRules) {
    const auto samples = payload_samples::all();
    for (const Sample& s : samples) {
        XCValue a;
        a.setComplex(*s.make());
        XCValue b;
        b.setComplex(*s.make());
        EXPECT_EQ(a == b, !valueNeverEqual(s.kind)) << s.name;
        if (!s.changes.empty()) {
            auto changed = s.make();
            s.changes.front()(*changed);
            b.setComplex(*changed);
            EXPECT_FALSE(a == b) << s.name;
        }
    }
    XCValue fo;
    // Samples are picked by position here, so the names fo and arm hold only while all() lists
    // those two kinds second and third.
    fo.setComplex(*samples[1].make());
    XCValue arm;
    arm.setComplex(*samples[2].make());
    EXPECT_FALSE(fo == arm);
}

} // namespace
