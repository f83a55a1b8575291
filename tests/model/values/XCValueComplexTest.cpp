/*
 * Checks the payload classes derived from XCValueComplex: copying, equality, clearing and starting
 * values. Each sample carries its kind, a way to make the payload, a dump of its fields and a list
 * of changes, so one loop can serve all samples and the expected object is simply made a second
 * time. Two kinds never compare equal, even with the same content, so checks of content go through
 * expectSameContent, which compares dumps for them. The remaining tests fix the behaviour of
 * single kinds, such as the paired vectors of harmonics and the byte buffers with zeros inside.
 */
#include "PayloadSamples.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

using payload_samples::Sample;

// For these two kinds isEqual is false whatever they hold, so a test must ask here before it takes
// false as a sign of different content.
bool neverEqual(int32_t kind) {
    return kind == XCValueComplex::KindRIFUKCLW || kind == XCValueComplex::KindMovements;
}

// Same content: equality for the kinds that have one, the field dump for
// the two kinds that never compare equal.
void expectSameContent(const Sample& s, const XCValueComplex& a, const XCValueComplex& b) {
    if (neverEqual(s.kind))
        EXPECT_EQ(s.dump(a), s.dump(b)) << s.name;
    else
        EXPECT_TRUE(a.isEqual(b)) << s.name;
}

// Makes an empty payload to hold against a cleared one. The result is null for numbers outside 1
// to 19, and the clearing test dereferences it directly, so a new sample kind needs its own case
// here.
std::unique_ptr<XCValueComplex> blank(int32_t kind) {
    switch (kind) {
    case 1:
        return std::make_unique<XCValueComplex>();
    case 2:
        return std::make_unique<XCValueComplexFO>();
    case 3:
        return std::make_unique<XCValueComplexARM>();
    case 4:
        return std::make_unique<XCValueComplexEVQ>();
    case 5:
        return std::make_unique<XCValueComplexInterval>();
    case 6:
        return std::make_unique<XCValueComplexImageBuffer>();
    case 7:
        return std::make_unique<XCValueComplexCLW>();
    case 8:
        return std::make_unique<XCValueComplexXFO>();
    case 9:
        return std::make_unique<XCValueComplexXEVQ>();
    case 10:
        return std::make_unique<XCValueComplexMEKES>();
    case 11:
        return std::make_unique<XCValueComplexHAC>();
    case 12:
        return std::make_unique<XCValueComplexEngineEvent>();
    case 13:
        return std::make_unique<XCValueComplexRIFUKCLW>();
    case 14:
        return std::make_unique<XCValueComplexString>();
    case 15:
        return std::make_unique<XCValueComplexFire>();
    case 16:
        return std::make_unique<XCValueComplexOccupancy>();
    case 17:
        return std::make_unique<XCValueComplexMovements>();
    case 18:
        return std::make_unique<XCValueComplexCPP>();
    case 19:
        return std::make_unique<XCValueComplexDUFURCLW>();
    }
    return nullptr;
}

// The source is changed, cleared and destroyed before the copy is looked at, so a copy that shared
// a buffer with it could not pass unnoticed. The expected content comes from a newly made sample,
// as the source is gone by then.
TEST(XCValueComplexTest, EveryKindHasItsNumberAndAnIndependentCopy) {
    const auto samples = payload_samples::all();
    // The loops can only test kinds that have a sample. This count has to grow together with the
    // list of samples.
    ASSERT_EQ(samples.size(), 19u);
    for (const Sample& s : samples) {
        SCOPED_TRACE(s.name);
        auto source = s.make();
        EXPECT_EQ(source->getKind(), s.kind);
        std::unique_ptr<XCValueComplex> copy(source->clone());
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->getKind(), s.kind);
        // Changing the source afterwards leaves the copy as it was.
        for (const auto& change : s.changes)
            change(*source);
        source->clear();
        source.reset();
        expectSameContent(s, *copy, *s.make());
    }
}

// Each change is applied alone to a newly made payload, so a field that isEqual forgot shows up as
// an unexpected match instead of being hidden by another difference. Both directions are asked
// because equality has to be symmetric.
TEST(XCValueComplexTest, EveryFieldTakesPartInEquality) {
    for (const Sample& s : payload_samples::all()) {
        SCOPED_TRACE(s.name);
        const auto a = s.make();
        const auto b = s.make();
        EXPECT_EQ(a->isEqual(*b), !neverEqual(s.kind));
        for (size_t i = 0; i < s.changes.size(); ++i) {
            auto changed = s.make();
            s.changes[i](*changed);
            EXPECT_FALSE(a->isEqual(*changed)) << "change " << i;
            EXPECT_FALSE(changed->isEqual(*a)) << "change " << i;
        }
    }
}

// The double loop visits ordered pairs, 19 * 18 = 342 with nineteen samples, so each two kinds are
// compared from both sides.
TEST(XCValueComplexTest, PayloadsOfDifferentKindsAreNeverEqual) {
    const auto samples = payload_samples::all();
    for (const Sample& x : samples) {
        for (const Sample& y : samples) {
            if (x.kind != y.kind) {
                EXPECT_FALSE(x.make()->isEqual(*y.make())) << x.name << " vs " << y.name;
            }
        }
    }
    // Empty payloads of two kinds with the same fields are not equal either.
    EXPECT_FALSE(XCValueComplexFO().isEqual(XCValueComplexARM()));
    // The plain class is the base of the others, so comparing only the inherited fields would call
    // these two empty payloads equal. The kind has to count, whichever side the plain one is on.
    EXPECT_FALSE(XCValueComplex().isEqual(XCValueComplexFO()));
    EXPECT_FALSE(XCValueComplexFO().isEqual(XCValueComplex()));
}

// NaN differs from itself, and isEqual takes no shortcut for an object compared with itself. A
// payload holding a NaN is therefore unequal even to its own exact copy.
TEST(XCValueComplexTest, ANaNIsNeverEqual) {
    XCValueComplex plain;
    plain.number = std::nan("");
    EXPECT_FALSE(plain.isEqual(plain));

    XCValueComplexFO fo;
    fo.values = {1.0, std::nan("")};
    // These are ordinary numbers, so only the NaN in the other vector can make the comparison
    // fail.
    fo.abscissae = {1.0, 2.0};
    std::unique_ptr<XCValueComplexFO> copy(fo.clone());
    EXPECT_FALSE(fo.isEqual(*copy));
}

TEST(XCValueComplexTest, ClearingGivesTheStateOfANewPayload) {
    for (const Sample& s : payload_samples::all()) {
        SCOPED_TRACE(s.name);
        auto p = s.make();
        // The inherited fields get non-zero values in each kind, because clear has to reset them
        // along with the fields of the derived class. They are checked directly below and not left
        // to isEqual.
        p->number = 5.0;
        p->flags = 6;
        p->clear();
        EXPECT_EQ(p->number, 0.0);
        EXPECT_EQ(p->flags, 0);
        expectSameContent(s, *p, *blank(s.kind));
        // For the kinds that can be equal, this shows that the sample was not empty to begin with,
        // so the comparison above saw a real change.
        EXPECT_FALSE(p->isEqual(*s.make()));
    }
}

// Empty does not mean zero everywhere: the numbers of a MEKES payload start at -1, so a test for 0
// would not recognise an unset one. The objects are const, which compiles without an initializer
// only if the class sets its own starting values.
TEST(XCValueComplexTest, NewPayloadsHoldTheirEmptyValues) {
    const XCValueComplexMEKES charge;
    EXPECT_EQ(charge.energy, -1.0);
    EXPECT_EQ(charge.tag, -1.0);
    EXPECT_EQ(charge.serial, -1.0);
    EXPECT_EQ(charge.plug, -1);
    EXPECT_TRUE(charge.socket.isEmpty());
    EXPECT_FALSE(charge.begin.isValid());
    EXPECT_FALSE(charge.end.isValid());

    const XCValueComplexInterval interval;
    EXPECT_FALSE(interval.begin.isValid());
    EXPECT_FALSE(interval.end.isValid());
    EXPECT_EQ(interval.beginState, 0);

    const XCValueComplexEngineEvent event;
    EXPECT_TRUE(event.guid.isNull());
    EXPECT_EQ(event.flag, 0);
    EXPECT_TRUE(event.text.isEmpty());

    const XCValueComplexDUFURCLW closing;
    EXPECT_FALSE(closing.date.isValid());
    // An element away from the first row and column, so zeroing that covered only the start of the
    // table would show.
    EXPECT_EQ(closing.registers[6][3], 0.0);
}

// clone of a derived kind carries over the fields of its own class and leaves number and flags at
// their defaults: 2.5 and 9 arrive as 0.0 and 0. Data put in the base fields of such a payload
// does not survive a copy.
TEST(XCValueComplexTest, OnlyThePlainKindCopiesTheBaseFields) {
    for (const Sample& s : payload_samples::all()) {
        SCOPED_TRACE(s.name);
        auto p = s.make();
        p->number = 2.5;
        p->flags = 9;
        std::unique_ptr<XCValueComplex> copy(p->clone());
        const bool plain = s.kind == XCValueComplex::KindPlain;
        EXPECT_EQ(copy->number, plain ? 2.5 : 0.0);
        EXPECT_EQ(copy->flags, plain ? 9 : 0);
    }
}

// addHarmonic appends to two vectors that belong together by index: 1.5 and its order 3 both sit
// at index 1. Any change to one vector has to keep the other in step.
TEST(XCValueComplexTest, HarmonicsKeepTheirOrders) {
    XCValueComplexARM arm;
    arm.addHarmonic(3.5, 2);
    arm.addHarmonic(1.5, 3);
    arm.addHarmonic(0.25, 5);
    std::unique_ptr<XCValueComplexARM> copy(arm.clone());
    // One element is overwritten and both vectors grow after the copy was made, and the copy must
    // still show its three old entries.
    arm.values[0] = 9.0;
    arm.addHarmonic(0.1, 7);
    EXPECT_EQ(copy->values, (std::vector<double>{3.5, 1.5, 0.25}));
    EXPECT_EQ(copy->orders, (std::vector<int32_t>{2, 3, 5}));
}

// Copying and comparing use different lengths. The copy keeps all 7 bytes, while isEqual stops at
// the first zero, so "img\0one" and "img\0two!" match on "img" although one is a byte longer.
TEST(XCValueComplexTest, ByteBuffersKeepTheirZerosButCompareUpToTheFirst) {
    XCValueComplexImageBuffer a;
    XCValueComplexImageBuffer b;
    // The length is passed explicitly because a length taken from the literal as a C string would
    // end at 3.
    a.bytes = payload_samples::bytesOf("img\0one", 7);
    b.bytes = payload_samples::bytesOf("img\0two!", 8);
    EXPECT_TRUE(a.isEqual(b));
    std::unique_ptr<XCValueComplexImageBuffer> copy(a.clone());
    ASSERT_EQ(copy->bytes.length(), 7);
    EXPECT_EQ(std::memcmp(copy->bytes.data(), "img\0one", 7), 0);

    XCValueComplexString x;
    XCValueComplexString y;
    x.text = payload_samples::bytesOf("ab\0c", 4);
    y.text = XCString("ab");
    EXPECT_TRUE(x.isEqual(y));
    // Without a zero inside, the whole text counts, so a common beginning is not enough.
    y.text = XCString("abc");
    EXPECT_FALSE(x.isEqual(y));
}

// Runs only for the two kinds whose assign is called here. The source is the target itself, so
// assign must not drop its old content before it has read it.
TEST(XCValueComplexTest, AssigningAPayloadToItselfKeepsIt) {
    for (const Sample& s : payload_samples::all()) {
        if (s.kind != XCValueComplex::KindHAC && s.kind != XCValueComplex::KindEVQ)
            continue;
        auto p = s.make();
        if (s.kind == XCValueComplex::KindHAC) {
            // The cast is valid because the kind was checked just before and names the class of
            // the sample.
            auto& hac = static_cast<XCValueComplexHAC&>(*p);
            const XCValueComplexHAC& alias = hac;
            hac.assign(alias);
        } else {
            auto& evq = static_cast<XCValueComplexEVQ&>(*p);
            const XCValueComplexEVQ& alias = evq;
            evq.assign(alias);
        }
        EXPECT_TRUE(p->isEqual(*s.make())) << s.name;
    }
}

} // namespace
