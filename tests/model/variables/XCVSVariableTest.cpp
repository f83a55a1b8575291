/*
 * Pins the behaviour of a variable and the three informations it may hold: value, use and store.
 * Readings go through the value information, which keeps a current value, a period value and a
 * forced value; flags and the display format involve the use information as well. Tests therefore
 * either complete a variable first or leave an information out on purpose, to fix what callers get
 * without it. The last test covers variables that read a running total, where the configured
 * aggregation gives way to kind 8.
 */
#include "model/variables/XCVSVariable.h"

#include "foundation/time/XCDateTime.h"
#include "model/values/XCVSValue.h"
#include "model/values/XCVSValueDOUBLE.h"
#include "model/values/XCVSValueInfo.h"
#include "model/values/XCValue.h"
#include "model/variables/XCVSStoreInfo.h"
#include "model/variables/XCVSVariableCounter.h"
#include "model/variables/XCVSUseInfo.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace {

// A variable as the variable table makes it: value information, use
// information with no flags, and a store information.
void complete(XCVSVariable& v, int32_t type = XCVSValue::TypeDOUBLE, int32_t aggregation = 0) {
    // Unit 1, units factor 3 and decimals 2; the display tests expect the last two wherever a mark
    // is resolved.
    v.createValueInfo(type, aggregation, 1, 3, 2, XCVSFlagSet());
    // -500 and 500 are marks meaning "as the value information has it", not real formats. Passed
    // here they are stored unresolved; setDisplayFormat is what resolves them.
    v.setUseInfo(nullptr, XCVSFlagSet(), -500, 500);
    v.setStoreInfo(0x1000, 12);
}

TEST(XCVSVariable, Construction) {
    // A writable array, so that changing it after construction shows whether the variable still
    // points into the caller's buffer.
    wchar_t name[] = L"VI1";
    XCVSVariable v(name, 0x1000000, L"Phase voltage");
    name[0] = L'X';
    EXPECT_STREQ(v.getName().data(), L"VI1") << "the name is a copy";
    EXPECT_EQ(v.getCode(), 0x1000000u);
    ASSERT_NE(v.getDescription(), nullptr);
    EXPECT_STREQ(v.getDescription()->data(), L"Phase voltage");
    v.setDescription(nullptr);
    EXPECT_EQ(v.getDescription(), nullptr);
    // An empty description is a description (not none), whichever variable
    // holds it and however often it is replaced.
    {
        // Both variables hold an empty description at once. Replacing the one in v must not alter
        // the other's, and the end of other's life at the closing brace must not harm the empty
        // one v holds by then.
        XCVSVariable other(L"VI2", 0x1000001, L"");
        v.setDescription(L"");
        ASSERT_NE(v.getDescription(), nullptr);
        ASSERT_NE(other.getDescription(), nullptr);
        EXPECT_STREQ(v.getDescription()->data(), L"");
        v.setDescription(L"Line voltage");
        EXPECT_STREQ(v.getDescription()->data(), L"Line voltage");
        EXPECT_STREQ(other.getDescription()->data(), L"");
        v.setDescription(L"");
    }
    ASSERT_NE(v.getDescription(), nullptr);
    EXPECT_STREQ(v.getDescription()->data(), L"");
    v.setDescription(nullptr);
    EXPECT_TRUE(v.isEnabled());
    v.disable();
    EXPECT_FALSE(v.getEnabled());
    v.enable();
    EXPECT_TRUE(v.isEnabled());
    EXPECT_EQ(v.getKind(), 0);
    EXPECT_FALSE(v.isTransparent());
    EXPECT_EQ(v.getValueInfo(), nullptr);
    EXPECT_EQ(v.getUseInfo(), nullptr);
    EXPECT_EQ(v.getStoreInfo(), nullptr);
}

// The informations differ on a second call: the value information ignores it and still answers
// true, while the store information keeps its object but takes the new numbers. Pointers handed
// out earlier remain valid in both cases.
TEST(XCVSVariable, InformationsAreCreatedOnce) {
    XCVSVariable v(L"Tension caf\u00e9", 1, nullptr);
    EXPECT_TRUE(v.createValueInfo(XCVSValue::TypeLONG, 1, 4, 3, 2, XCVSFlagSet()));
    const XCVSValueInfo* first = v.getValueInfoConst();
    // Answers true although nothing is made: aggregation 1, unit 4, factor 3 and decimals 2 from
    // the first call stay.
    EXPECT_TRUE(v.createValueInfo(XCVSValue::TypeDOUBLE, 3, 5, 0, 0, XCVSFlagSet()));
    EXPECT_EQ(v.getValueInfoConst(), first);
    EXPECT_EQ(first->getAggregation(), 1);
    EXPECT_EQ(v.getUnits(), 4);
    EXPECT_EQ(v.getUnitsFactor(), 3);
    EXPECT_EQ(v.getDecimals(), 2);

    // No description: the name, in UTF-8.
    EXPECT_TRUE(v.setUseInfo(nullptr, XCVSFlagSet(), -500, 500));
    EXPECT_STREQ(v.getUseInfoConst()->getText().data(), "<textStr>Tension caf\xc3\xa9</textStr>");
    // Null is refused and the text kept; it does not bring back the default made from the name.
    EXPECT_FALSE(v.setDescriptionText(nullptr));
    EXPECT_STREQ(v.getUseInfoConst()->getText().data(), "<textStr>Tension caf\xc3\xa9</textStr>");
    EXPECT_TRUE(v.setDescriptionText("<textId>IDS_00436</textId>"));
    EXPECT_STREQ(v.getUseInfoConst()->getText().data(), "<textId>IDS_00436</textId>");

    EXPECT_TRUE(v.setStoreInfo(-8, 3903));
    XCVSStoreInfo* store = v.getStoreInfo();
    EXPECT_TRUE(v.setStoreInfo(0x5000, 7));
    EXPECT_EQ(v.getStoreInfo(), store);
    EXPECT_EQ(store->getStoreType(), 0x5000);
    EXPECT_EQ(store->getStoreCode(), 7);

    // Unknown aggregation kinds give the plain value information.
    XCVSVariable w(L"W", 2, nullptr);
    w.createValueInfo(XCVSValue::TypeDOUBLE, 5, 0, 0, 0, XCVSFlagSet());
    EXPECT_EQ(w.getValueInfoConst()->getAggregation(), 0);
}

// Flag 3 is held by the value information and not by the use information, and getFlags joins both
// sides into one mask. Code that reads only one of the two sees only part of the flags.
TEST(XCVSVariable, FlagsAreSplitBetweenTheInformations) {
    XCVSVariable v(L"AE", 1, nullptr);
    complete(v);
    // The argument list is variadic and ends at -1; without that end mark the reading of arguments
    // would not stop.
    v.setFlagBits(2, 4, 5, 6, -1);
    uint64_t flags = 99;
    EXPECT_TRUE(v.getFlags(flags));
    EXPECT_EQ(flags, (1u << 2) | (1u << 4) | (1u << 5) | (1u << 6));
    EXPECT_FALSE(v.hasFlag(3));
    EXPECT_FALSE(v.isForceable());
    v.setFlag(3);
    EXPECT_TRUE(v.isForceable());
    EXPECT_TRUE(v.getValueInfoConst()->hasFlag(3));
    EXPECT_FALSE(v.getUseInfoConst()->hasFlag(3));
    // Flag 33 lies beyond 32 bits, so its mask needs a 64-bit shift (1ull), whereas 1u is enough
    // for the low flags.
    v.setFlag(33);
    v.getFlags(flags);
    EXPECT_EQ(flags, (1ull << 33) | (1u << 2) | (1u << 3) | (1u << 4) | (1u << 5) | (1u << 6));

    // Replaced, not merged.
    XCVSFlagSet only3;
    only3.set(3);
    v.setFlags(only3);
    v.getFlags(flags);
    EXPECT_EQ(flags, 1u << 3);
    v.setFlagBits(-1, 2);
    v.getFlags(flags);
    EXPECT_EQ(flags, 1u << 3) << "a list beginning with -1 does nothing";

    // Valid flags end at 33. Asking about one out of range is just false, but setting one throws.
    EXPECT_FALSE(v.hasFlag(34));
    EXPECT_FALSE(v.hasFlag(-1));
    EXPECT_THROW(v.setFlag(34), std::out_of_range);
    // The list is checked as a whole before anything is stored: flag 2 is valid and comes first,
    // yet it is not set when 34 is refused.
    EXPECT_THROW(v.setFlagBits(2, 34, -1), std::out_of_range);
    v.getFlags(flags);
    EXPECT_EQ(flags, 1u << 3) << "a refused list changes nothing";
}

// With only one of the two informations present, setting flags is silently dropped, even for flag
// 3, which the value information would hold. Callers must create both before they set flags.
TEST(XCVSVariable, FlagsNeedBothInformations) {
    XCVSVariable v(L"V", 1, nullptr);
    v.createValueInfo(XCVSValue::TypeDOUBLE, 0, 0, 0, 0, XCVSFlagSet());
    XCVSFlagSet flags;
    flags.set(2).set(3);
    // No error is reported: getFlags below still answers true, with an empty mask.
    v.setFlags(flags);
    v.setFlag(3);
    uint64_t out = 99;
    EXPECT_TRUE(v.getFlags(out));
    EXPECT_EQ(out, 0u);
    EXPECT_FALSE(v.isForceable());
}

TEST(XCVSVariable, DisplayFormatResolvesTheMarksWhenSet) {
    // Only a factor of -500 and decimals of 500 stand for the value's own format, 3 and 2 here. A
    // factor of 500 gives 0, decimals of -500 are kept as they are, and ordinary numbers such as 6
    // and 1 pass through.
    struct Case {
        int32_t factor, decimals, storedFactor, storedDecimals;
    } cases[] = {{-500, 500, 3, 2}, {500, 500, 0, 2}, {6, 1, 6, 1}, {-500, -500, 3, -500}};
    for (const auto& c : cases) {
        XCVSVariable v(L"V", 1, nullptr);
        complete(v);
        v.setDisplayFormat(c.factor, c.decimals);
        EXPECT_EQ(v.getDisplayUnitsFactor(), c.storedFactor) << c.factor;
        EXPECT_EQ(v.getDisplayDecimals(), c.storedDecimals) << c.decimals;
        // A later change of the value's format does not reach it.
        v.setValueFormat(-3, 4);
        EXPECT_EQ(v.getUnitsFactor(), -3);
        EXPECT_EQ(v.getDisplayUnitsFactor(), c.storedFactor);
        EXPECT_EQ(v.getDisplayDecimals(), c.storedDecimals);
    }
    XCVSVariable v(L"V", 1, nullptr);
    complete(v);
    // Resolves the decimals alone; the factor keeps the mark that complete() stored.
    v.setDisplayDecimals(500);
    EXPECT_EQ(v.getDisplayDecimals(), 2);
    EXPECT_EQ(v.getDisplayUnitsFactor(), -500) << "the units factor stays as it was";

    // Without a value information the marks stay, for readers to resolve.
    XCVSVariable bare(L"B", 1, nullptr);
    // Also creates the use information, which the variable did not have yet.
    bare.setDisplayFormat(-500, 500);
    EXPECT_EQ(bare.getDisplayUnitsFactor(), -500);
    EXPECT_EQ(bare.getDisplayDecimals(), 500);
    ASSERT_NE(bare.getUseInfo(), nullptr);
}

TEST(XCVSVariable, ValuesGoThroughTheAggregation) {
    XCVSVariable v(L"VMAX", 1, nullptr);
    // Kind 1 keeps the maximum. Of 3, 7, 5 and 6 both the current value and the period value are
    // 7, although 6 came last; text and integers take the same path as doubles.
    complete(v, XCVSValue::TypeDOUBLE, 1);
    EXPECT_TRUE(v.setValueDouble(3));
    EXPECT_TRUE(v.setValueInt(7));
    EXPECT_TRUE(v.setValueText(XCString("5")));
    EXPECT_TRUE(v.setValueWChars(L"6"));
    EXPECT_FALSE(v.setValueWChars(nullptr));
    double d = 0;
    EXPECT_EQ(v.getValueDouble(d), 7.0);
    EXPECT_EQ(v.getAggregateDouble(d), 7.0);
    EXPECT_EQ(v.getValueStatus(), 1);
    EXPECT_EQ(v.getAggregateStatus(), 1);
    EXPECT_EQ(v.getDouble(), 7.0);
    EXPECT_EQ(v.valueAsLong(), 7);
    EXPECT_TRUE(v.valueEqualsInt(7));

    XCVSValueDOUBLE sample;
    sample.setDouble(9);
    EXPECT_TRUE(v.setValueFromConst(sample));
    EXPECT_EQ(v.getAggregateDouble(d), 9.0);

    // A variant or a direct assignment bypasses the aggregation.
    XCValue variant;
    variant.setDouble(20);
    EXPECT_TRUE(v.setValueVariant(variant));
    // Overwrites the 20 as well: the current value becomes 30 while the period maximum stays at 9.
    v.assignDouble(30.0);
    EXPECT_EQ(v.getValueDouble(d), 30.0);
    EXPECT_EQ(v.getAggregateDouble(d), 9.0);

    // A device start: the value and the period restart.
    EXPECT_TRUE(v.reset());
    EXPECT_EQ(v.getValueStatus(), 0);
    EXPECT_EQ(v.getAggregateStatus(), 0);
    // 1 is below the old maximum 9 and the old value 30, so it can only show up if reset cleared
    // both.
    EXPECT_TRUE(v.setValueDouble(1));
    EXPECT_EQ(v.getValueDouble(d), 1.0);
    EXPECT_EQ(v.getAggregateDouble(d), 1.0);
    // Clears the current value only, in contrast to reset: the period keeps its status and what it
    // has gathered.
    v.invalidateValue();
    EXPECT_EQ(v.getValueStatus(), 0);
    EXPECT_EQ(v.getAggregateStatus(), 1);
}

// A forced value waits beside the current one until it is applied or cleared. It is converted to
// the variable's type on entry.
TEST(XCVSVariable, ForcedValueThroughTheVariable) {
    XCVSVariable v(L"DO1", 1, nullptr);
    complete(v, XCVSValue::TypeLONG);
    // Refused because flag 3, which makes a variable forceable, is not set yet.
    EXPECT_FALSE(v.setForcedLong(1));
    v.setFlag(3);
    // The type is LONG, so 7.5 is held as 7.
    EXPECT_TRUE(v.setForcedDouble(7.5));
    EXPECT_TRUE(v.hasForcedValue());
    int32_t l = 0;
    EXPECT_EQ(v.getForcedLong(l), 7);
    // Text that is no number is refused and leaves the waiting 7 in place.
    EXPECT_FALSE(v.setForcedText(XCString("abc")));
    EXPECT_EQ(v.getForcedLong(l), 7);
    // Applying uses the forced value up: it moves to the current value and none is waiting
    // afterwards.
    EXPECT_TRUE(v.applyForcedValue(true));
    EXPECT_EQ(v.valueAsLong(), 7);
    EXPECT_FALSE(v.hasForcedValue());
    XCValue variant;
    variant.setDouble(3);
    EXPECT_TRUE(v.setForcedVariant(variant));
    v.clearForcedValue();
    EXPECT_FALSE(v.hasForcedValue());
}

// Without a value information nothing fails loudly: answers are false or 0
// and out-parameters come back unchanged.
TEST(XCVSVariable, WithoutValueInformation) {
    XCVSVariable v(L"V", 1, nullptr);
    // Kept as callables so that one loop can demand false from each. The list mixes setters and
    // queries, since false is the answer of both when there is nothing to work on.
    const std::function<bool()> refusals[] = {
        [&] { return v.setValueLong(1); },
        [&] { return v.setValueDouble(1); },
        [&] { return v.setValueText(XCString("1")); },
        [&] { return v.setValueWChars(L"1"); },
        [&] { return v.setValueDate(XCDateTime()); },
        [&] { return v.invalidateValue(); },
        [&] { return v.resetAggregate(); },
        [&] { return v.isForceable(); },
        [&] { return v.hasForcedValue(); },
        [&] { return v.setForcedDouble(1); },
        [&] { return v.applyForcedValue(true); },
        [&] { return v.valueEqualsDouble(0.0); },
        [&] { return v.hasFlag(3); },
    };
    for (const auto& r : refusals)
        EXPECT_FALSE(r());
    // Readers with an out-parameter hand back what the caller put in, here 4.5, so the caller's
    // default survives. Readers without one, further down, give 0.
    double d = 4.5;
    EXPECT_EQ(v.getValueDouble(d), 4.5);
    EXPECT_EQ(v.getAggregateDouble(d), 4.5);
    EXPECT_EQ(v.getForcedDouble(d), 4.5);
    XCWString w(L"kept");
    EXPECT_STREQ(v.getValueWText(w).data(), L"kept");
    EXPECT_STREQ(v.getAggregateWText(w).data(), L"kept");
    EXPECT_EQ(v.getValueStatus(), 0);
    EXPECT_EQ(v.getAggregateStatus(), 0);
    EXPECT_EQ(v.valueAsDouble(), 0.0);
    EXPECT_EQ(v.getDouble(), 0.0);
    EXPECT_EQ(v.getUnits(), 0);
    // These calls return nothing to check; they only have to come back without effect.
    v.assignDouble(3.0);
    v.setUnits(5);
    v.setValueFormat(3, 3);
    v.clearForcedValue();
    // True even though invalidateValue and resetAggregate, called on their own, are false here.
    // The result of reset does not tell whether there was anything to restart.
    EXPECT_TRUE(v.reset());
    uint64_t flags = 99;
    EXPECT_TRUE(v.getFlags(flags));
    EXPECT_EQ(flags, 0u);
}

} // namespace

// A counter's readings 125012, 125024, 125040 within one period: whatever
// aggregation the configuration names, the period value (what a record
// stores) is the last reading and the kind is DIFFERENTIAL, which every
// answer over a longer period sums. An ordinary variable keeps its kind.
TEST(XCVSVariable, ARunningTotalKeepsItsReadingWhateverTheConfiguredKind) {
    struct Case {
        const char* what;
        int32_t configured;
        bool runningTotal;
        // Whether the running total is declared after the value information exists. That order is
        // the harder one, because an aggregation of another kind has already been made and must
        // give way.
        bool markedAfterCreation;
        int32_t kind;
        double periodValue;
    };
    const Case cases[] = {
        {"counter, LAST", 7, true, false, 8, 125040.0},
        {"counter, AVERAGE", 3, true, false, 8, 125040.0},
        {"counter, no sampleMode (none)", 0, true, false, 8, 125040.0},
        {"counter, MAX", 1, true, false, 8, 125040.0},
        {"counter, DIFFERENTIAL", 8, true, false, 8, 125040.0},
        {"counter marked after its value information, AVERAGE", 3, true, true, 8, 125040.0},
        {"counter marked after its value information, FIRST", 11, true, true, 8, 125040.0},
        {"ordinary, AVERAGE", 3, false, false, 3, (125012.0 + 125024.0 + 125040.0) / 3},
        {"ordinary, FIRST", 11, false, false, 11, 125012.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        XCVSVariable v(L"EA", 1, nullptr);
        if (!c.markedAfterCreation)
            v.setReadsRunningTotal(c.runningTotal);
        // Flag 3 is handed over with the value information itself, so the variable is forceable
        // without a use information; setFlag would need both.
        v.createValueInfo(XCVSValue::TypeDOUBLE, c.configured, 10, 0, 0, XCVSFlagSet().set(3));
        if (c.markedAfterCreation)
            v.setReadsRunningTotal(c.runningTotal);
        ASSERT_NE(v.getValueInfoConst(), nullptr);
        EXPECT_EQ(c.kind, v.getValueInfoConst()->getAggregation());
        EXPECT_EQ(c.runningTotal, v.readsRunningTotal());
        // What was made stays: unit and the forceable flag.
        EXPECT_EQ(10, v.getUnits());
        EXPECT_TRUE(v.isForceable());
        for (double reading : {125012.0, 125024.0, 125040.0})
            v.setValueDouble(reading);
        double out = 0.0;
        EXPECT_DOUBLE_EQ(c.periodValue, v.getAggregateDouble(out));
        if (c.runningTotal) {
            // For a running total the current value and the period value agree on the last
            // reading.
            EXPECT_DOUBLE_EQ(125040.0, v.getValueDouble(out));
        }
    }
    // A counter variable of kind 9 reads a running total from its start.
    XCVSVariableCounter counter(L"C", 2, nullptr);
    // Configured as 3 and never marked by the test, yet it ends as kind 8 like the marked
    // variables above.
    counter.createValueInfo(XCVSValue::TypeDOUBLE, 3, 0, 0, 0, XCVSFlagSet());
    EXPECT_TRUE(counter.readsRunningTotal());
    EXPECT_EQ(8, counter.getValueInfoConst()->getAggregation());
}
