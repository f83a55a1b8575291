/*
 * Exercises a variable that knows its device and remote name, and one that forwards to a wrapped
 * variable. The forwarding one runs against a real counter: readings, flags, reset and forcing go
 * through it and are checked on the counter, while its enabled flag and display format stay its
 * own. The steps build on one another, because the counter keeps its state through the whole test.
 */
#include "model/variables/XCVSVariableCounter.h"
#include "model/variables/XCVSVariableRemote.h"
#include "model/variables/XCVSVariableTransparent.h"

#include "model/values/XCVSValue.h"
#include "model/values/XCVSValueDOUBLE.h"
#include "model/values/XCVSValueInfo.h"
#include "model/variables/XCVSUseInfo.h"

#include <gtest/gtest.h>

namespace {

TEST(XCVSVariableRemote, DeviceAndRemoteNames) {
    struct Case {
        const wchar_t* name;
        const wchar_t* device;
    } cases[] = {{L"CVM1.VI1", L"CVM1"}, {L"VI1", L""}, {L".VI1", L""}, {L"A.B.C", L"A"}, {L"", L""}};
    // The device is the part before the first dot, so A.B.C gives A; with no dot, or nothing
    // before it, the device is empty. The remote name begins as the variable's full name.
    for (const auto& c : cases) {
        XCVSVariableRemote v(c.name, 1, nullptr);
        EXPECT_EQ(v.getKind(), 3);
        EXPECT_STREQ(v.getDevice().data(), c.device) << c.name;
        EXPECT_STREQ(v.getRemoteName().data(), c.name);
        EXPECT_FALSE(v.differsFromRemoteName());
        EXPECT_EQ(v.getUpdateStamp(), 0);
    }
    XCVSVariableRemote v(L"CVM1.VI1", 1, nullptr);
    // Null leaves both names as they were.
    v.setRemoteName(nullptr);
    v.setDevice(nullptr);
    EXPECT_STREQ(v.getRemoteName().data(), L"CVM1.VI1");
    EXPECT_STREQ(v.getDevice().data(), L"CVM1");
    v.setRemoteName(L"CVM2.VI1");
    v.setDevice(L"CVM2");
    // The comparison is with the variable's own name, which is still CVM1.VI1.
    EXPECT_TRUE(v.differsFromRemoteName());
    EXPECT_STREQ(v.getDevice().data(), L"CVM2");
    v.setUpdateStamp(123456);
    EXPECT_EQ(v.getUpdateStamp(), 123456);
}

TEST(XCVSVariableTransparent, PassesOnToTheWrappedVariable) {
    XCVSVariableCounter counter(L"C", 1, nullptr);
    counter.createValueInfo(XCVSValue::TypeDOUBLE, 1, 10, 3, 2, XCVSFlagSet());
    counter.setUseInfo("Energy", XCVSFlagSet(), -500, 500);
    counter.setFlagBits(2, 3, 4, -1);

    // With nothing wrapped, setters refuse and the out-parameter comes back unchanged, here 7.
    XCVSVariableTransparent t(L"T", 2, nullptr);
    EXPECT_TRUE(t.isTransparent());
    EXPECT_EQ(t.getKind(), -1);
    EXPECT_FALSE(t.hasWrapped());
    EXPECT_FALSE(t.setValueDouble(5));
    double d = 7;
    EXPECT_EQ(t.getValueDouble(d), 7.0);
    EXPECT_EQ(t.getValueInfo(), nullptr);
    EXPECT_FALSE(t.wrappedHasFlag(2));
    uint64_t flags = 9;
    EXPECT_FALSE(t.getFlags(flags));

    t.setWrapped(&counter);
    EXPECT_EQ(t.getWrapped(), &counter);
    EXPECT_EQ(t.getKind(), 9);
    EXPECT_EQ(t.getValueInfo(), counter.getValueInfo());
    // The counter's own reading rules apply.
    EXPECT_TRUE(t.setValueDouble(100));
    EXPECT_TRUE(t.setValueDoubleAlias(110));
    EXPECT_TRUE(t.setValueInt(125));
    // Readings 100, 110 and 125 leave 125 - 100 = 25: the first one serves as the base, and all
    // three setters feed the same counter.
    EXPECT_EQ(counter.getDouble(), 25.0);
    EXPECT_EQ(t.getDouble(), 25.0);
    EXPECT_EQ(t.getValueStatus(), 1);
    EXPECT_EQ(t.getAggregateStatus(), 0) << "always 0 through a transparent variable";
    EXPECT_EQ(counter.getAggregateStatus(), 1);
    EXPECT_EQ(t.getUnits(), 10);

    // Flags: the wrapped ones are passed, but hasFlag reads the transparent
    // variable's own, empty ones.
    EXPECT_TRUE(t.getFlags(flags));
    EXPECT_EQ(flags, (1u << 2) | (1u << 3) | (1u << 4));
    EXPECT_FALSE(t.hasFlag(2));
    EXPECT_TRUE(t.wrappedHasFlag(2));
    // Replaces the counter's flags 2, 3 and 4 by 3 and 5. Flag 3 has to stay, since it makes a
    // variable forceable and the last step forces a value.
    t.setFlagBits(3, 5, -1);
    EXPECT_TRUE(counter.hasFlag(5));
    EXPECT_FALSE(counter.hasFlag(2));

    // Typed values are not taken.
    XCVSValueDOUBLE typed;
    typed.setDouble(200);
    EXPECT_FALSE(t.setValueFromConst(typed));
    EXPECT_FALSE(t.setValueFrom(typed));
    EXPECT_EQ(counter.getDouble(), 25.0);

    // Enabled flag and display format are the transparent variable's own; a
    // mark is resolved against the wrapped value information.
    t.disable();
    EXPECT_FALSE(t.isEnabled());
    EXPECT_TRUE(counter.isEnabled());
    t.setDisplayFormat(-500, 500);
    // The qualified calls pick the base class version, and with it the transparent variable's own
    // use information. The marks -500 and 500 have become 3 and 2, the counter's units factor and
    // decimals.
    ASSERT_NE(t.XCVSVariable::getUseInfo(), nullptr);
    EXPECT_EQ(t.XCVSVariable::getDisplayUnitsFactor(), 3);
    EXPECT_EQ(t.XCVSVariable::getDisplayDecimals(), 2);
    EXPECT_EQ(counter.getDisplayUnitsFactor(), -500) << "the wrapped variable's display format is untouched";

    // Reset passes on invalidation and the period's end.
    EXPECT_TRUE(t.reset());
    EXPECT_EQ(counter.getValueStatus(), 0);
    EXPECT_EQ(counter.getAggregateStatus(), 0);

    // Forcing goes to the wrapped variable.
    EXPECT_TRUE(t.setForcedDouble(4));
    // The forced 4 becomes the value as it stands, with no base subtracted as for readings.
    EXPECT_TRUE(counter.hasForcedValue());
    EXPECT_TRUE(t.applyForcedValue(true));
    EXPECT_EQ(counter.getDouble(), 4.0);
}

} // namespace
