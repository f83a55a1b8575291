#include "model/variables/XCVSVariableCounter.h"
#include "model/variables/XCVSVariableFlow.h"
#include "model/variables/XCVSVariableIncremental.h"

#include "foundation/time/XCDateTime.h"
#include "model/values/XCVSValue.h"
#include "model/values/XCVSValueDOUBLE.h"
#include "model/values/XCValue.h"
#include "platform/XCClock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <vector>

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();

void withValue(XCVSVariable& v, int32_t aggregation = 7) {
    v.createValueInfo(XCVSValue::TypeDOUBLE, aggregation, 0, 0, 3, XCVSFlagSet());
    v.setUseInfo(nullptr, XCVSFlagSet(), -500, 500);
}

double value(const XCVSVariable& v) {
    double d = -1;
    return v.getValueStatus() ? v.getValueDouble(d) : NaN;
}

// A reading and the value afterwards (NaN: no value).
struct Reading {
    double x;
    double value;
};

TEST(XCVSVariableCounter, Sequences) {
    struct Case {
        const char* what;
        double maximum;
        std::vector<Reading> readings;
    } cases[] = {
        {"first reading feeds nothing, growth accumulates",
         1e300,
         {{100, NaN}, {110, 10}, {110, 10}, {125, 25}, {126.5, 26.5}}},
        // The source restarted: nothing is added, the reading is the
        // reference.
        {"a smaller reading adds nothing", 1e300, {{50, NaN}, {60, 10}, {40, 10}, {45, 15}}},
        // The maximum and one unit (the third decimal) make 0, as a reader of
        // its records counts the fall.
        {"wraps once past the maximum",
         100,
         {{10, NaN}, {70, 60}, {110, 100}, {150, 39.999}, {200, 89.999}, {215, 4.998}}},
        // The reading fell from above 98 % of the maximum: it went on past
        // the maximum to 3, 1 + 0.001 + 3 more; from lower down, a restart.
        {"a reading falling from near the maximum wrapped",
         100,
         {{90, NaN}, {99, 9}, {3, 13.001}, {5, 15.001}, {2, 15.001}, {4, 17.001}}},
        {"a NaN reading only becomes the last reading",
         1e300,
         {{10, NaN}, {20, 10}, {NaN, 10}, {30, 10}, {35, 15}}},
    };
    for (const auto& c : cases) {
        XCVSVariableCounter v(L"C", 1, nullptr);
        withValue(v);
        v.setMaximum(c.maximum);
        for (size_t i = 0; i < c.readings.size(); ++i) {
            EXPECT_TRUE(v.setValueDouble(c.readings[i].x)) << c.what << " reading " << i;
            const double got = value(v);
            if (std::isnan(c.readings[i].value))
                EXPECT_TRUE(std::isnan(got)) << c.what << " reading " << i << " gave " << got;
            else
                EXPECT_NEAR(got, c.readings[i].value, 1e-9) << c.what << " reading " << i;
        }
    }
}

TEST(XCVSVariableCounter, WrapsFromTheCurrentValue) {
    XCVSVariableCounter v(L"C", 1, nullptr);
    withValue(v);
    EXPECT_EQ(v.getKind(), 9);
    v.setMaximum(100);
    v.setValueDouble(10);
    v.assignDouble(95.0);
    v.setValueDouble(20);
    EXPECT_DOUBLE_EQ(value(v), 4.999);
}

TEST(XCVSVariableCounter, EveryFormOfReadingCounts) {
    XCVSVariableCounter v(L"C", 1, nullptr);
    withValue(v);
    EXPECT_TRUE(v.setValueLong(1));
    EXPECT_TRUE(v.setValueULong(2));
    EXPECT_TRUE(v.setValueByte(3));
    EXPECT_TRUE(v.setValueWord(4));
    EXPECT_TRUE(v.setValueInt(5));
    EXPECT_TRUE(v.setValueUInt(6));
    EXPECT_TRUE(v.setValueFloat(7.5f));
    EXPECT_TRUE(v.setValueText(XCString("8.5")));
    EXPECT_TRUE(v.setValueWText(XCWString(L"10abc")));
    EXPECT_TRUE(v.setValueDoubleAlias(11));
    EXPECT_EQ(value(v), 10.0);
    XCValue number;
    number.setDouble(12);
    EXPECT_TRUE(v.setValueVariant(number));
    EXPECT_EQ(value(v), 11.0);
    XCValue text;
    text.setWString(L"13");
    EXPECT_FALSE(v.setValueVariant(text));
    XCVSValueDOUBLE typed;
    typed.setDouble(14);
    EXPECT_TRUE(v.setValueFromConst(typed));
    EXPECT_EQ(value(v), 13.0);
    // A date-time counts as its Unix seconds.
    const XCDateTime date(2024, 1, 1, 0, 0, 0, 0, 0);
    EXPECT_TRUE(v.setValueDate(date));
    EXPECT_EQ(value(v), 13.0 + date.toUnixTime() - 14);
}

TEST(XCVSVariableCounter, ForgetAndRestart) {
    XCVSVariableCounter v(L"C", 1, nullptr);
    withValue(v);
    v.setValueDouble(10);
    v.setValueDouble(15);
    EXPECT_EQ(value(v), 5.0);
    v.forgetReading();
    v.setValueDouble(1000);
    EXPECT_EQ(value(v), 5.0) << "the reading after forgetting is only the reference";
    v.setValueDouble(1001);
    EXPECT_EQ(value(v), 6.0);
    v.restart(2000);
    EXPECT_EQ(value(v), 2000.0);
    EXPECT_EQ(v.getLastReading(), XCVSVariable::kNoReading);
    v.setValueDouble(50);
    EXPECT_EQ(value(v), 2000.0);
    v.setValueDouble(60);
    EXPECT_EQ(value(v), 2010.0);
}

// The wall clock of the flow tests, in microseconds since 1970.
std::atomic<int64_t> g_wallUs{0};
int64_t fakeWall() {
    return g_wallUs.load();
}

class FlowTest : public ::testing::Test {
protected:
    // 2024-01-01 00:00:00 UTC plus 0.25 s.
    static constexpr int64_t kStart = 1704067200LL * 1000000 + 250000;

    void SetUp() override {
        g_wallUs = kStart;
        XCClock::setWallSource(fakeWall);
    }
    void TearDown() override { XCClock::setWallSource(nullptr); }

    void at(double seconds) { g_wallUs = kStart + static_cast<int64_t>(seconds * 1e6); }
};

TEST_F(FlowTest, RateOverTheWindow) {
    XCVSVariableFlow v(L"F", 1, nullptr);
    withValue(v);
    EXPECT_EQ(v.getKind(), 1);
    struct Step {
        double second;
        double reading;
        bool accepted;
        double value;
        size_t kept;
    } steps[] = {
        {0, 100, true, NaN, 1},    {10, 102, true, NaN, 2},
        {10.5, 103, true, NaN, 2}, // the same second: dropped
        {30, 106, true, 720, 2},   // 6 over 30 s, per hour; the oldest pair is dropped
        {35, 107, true, 720, 3},   // 25 s since the oldest kept (10 s, 102)
        {40, 112, true, 1200, 3},  // 10 over 30 s since (10 s, 102)
    };
    for (const auto& s : steps) {
        at(s.second);
        EXPECT_EQ(v.setValueDouble(s.reading), s.accepted) << s.second;
        const double got = value(v);
        if (std::isnan(s.value))
            EXPECT_TRUE(std::isnan(got)) << s.second << " gave " << got;
        else
            EXPECT_DOUBLE_EQ(got, s.value) << s.second;
        EXPECT_EQ(v.getKeptCount(), s.kept) << s.second;
    }
}

TEST_F(FlowTest, RolloverResetAndRefusal) {
    XCVSVariableFlow v(L"F", 1, nullptr);
    withValue(v);
    // Rolled over: the newest reading was above the threshold.
    v.setValueDouble(2147483000.0);
    at(31);
    EXPECT_TRUE(v.setValueDouble(10));
    EXPECT_DOUBLE_EQ(value(v), ((2147483647.0 - 2147483000.0) + 1 + 10) / 31 * 3600);

    // Reset: a fall while below the threshold starts over.
    at(40);
    v.setValueDouble(500);
    at(50);
    EXPECT_TRUE(v.setValueDouble(10));
    EXPECT_EQ(v.getValueStatus(), 0);
    EXPECT_EQ(v.getKeptCount(), 1u);

    // Above the counter maximum: refused, nothing kept.
    at(60);
    EXPECT_FALSE(v.setValueDouble(2147483648.0));
    EXPECT_EQ(v.getKeptCount(), 1u);

    // Configured: 99999 rolls over from above 89999.1.
    v.configure(3600, 99999, 89999.1, 30);
    EXPECT_EQ(v.getKeptCount(), 0u);
    at(100);
    v.setValueDouble(99990);
    at(130);
    v.setValueDouble(5);
    EXPECT_DOUBLE_EQ(value(v), 15.0 / 30 * 3600);
    at(140);
    EXPECT_FALSE(v.setValueDouble(100000));
}

TEST_F(FlowTest, TextReadingsAndInvalidation) {
    XCVSVariableFlow v(L"F", 1, nullptr);
    withValue(v);
    v.setValueText(XCString("100"));
    at(60);
    v.setValueWText(XCWString(L"160"));
    EXPECT_DOUBLE_EQ(value(v), 3600.0);
    v.invalidateValue();
    EXPECT_EQ(v.getKeptCount(), 0u);
    EXPECT_EQ(v.getValueStatus(), 0);
}

// A wall clock set back must not make the kept readings grow without end.
TEST_F(FlowTest, ClockSetBackStartsTheWindowAgain) {
    XCVSVariableFlow v(L"F", 1, nullptr);
    withValue(v);
    at(1000);
    v.setValueDouble(100);
    at(1030);
    v.setValueDouble(106);
    EXPECT_DOUBLE_EQ(value(v), 720.0);
    for (int i = 1; i <= 100; ++i) {
        at(500 + i);
        v.setValueDouble(106 + i);
    }
    EXPECT_LE(v.getKeptCount(), 31u);
    EXPECT_GT(v.getKeptCount(), 0u);
    // The window measures again from the step back on: 30 s of 1 per second.
    EXPECT_DOUBLE_EQ(value(v), 3600.0);
}

TEST(XCVSVariableIncremental, Sequences) {
    struct Case {
        const char* what;
        bool showReading;
        std::vector<Reading> readings;
        double period;
    } cases[] = {
        {"growth since the base", false, {{900, 0}, {950, 50}, {990, 90}}, 90},
        {"rollover of the matching entry", false, {{900, 0}, {990, 90}, {5, 105}}, 105},
        {"growth goes on after a rollover", false, {{900, 0}, {990, 90}, {5, 105}, {8, 108}}, 108},
        // A fall from below 98 % of the maximum is a reset: it adds nothing
        // and the growth before it stays.
        {"reset when no entry matches", false, {{900, 0}, {950, 50}, {5, 50}, {7, 52}}, 52},
        {"a reading before above the maximum", false, {{1200, 0}, {1300, 100}, {5, 100}}, 100},
        {"the reading shown", true, {{900, 900}, {990, 990}, {5, 5}}, 105},
    };
    for (const auto& c : cases) {
        XCVSVariableIncremental v(L"I", 1, nullptr);
        withValue(v);
        v.addRollover(999, 0.98, false);
        v.setShowReading(c.showReading);
        for (size_t i = 0; i < c.readings.size(); ++i) {
            EXPECT_TRUE(v.setValueDouble(c.readings[i].x)) << c.what << " " << i;
            EXPECT_DOUBLE_EQ(value(v), c.readings[i].value) << c.what << " " << i;
        }
        double period = 0;
        EXPECT_DOUBLE_EQ(v.getAggregateDouble(period), c.period) << c.what;
    }
}

TEST(XCVSVariableIncremental, PeriodsAndRolloverEntries) {
    XCVSVariableIncremental v(L"I", 1, nullptr);
    withValue(v);
    EXPECT_EQ(v.getKind(), 11);
    v.addRollover(999999999999.0, 0.98, false);
    v.addRollover(999999, 0.98, true);
    v.setValueDouble(999000);
    v.setValueDouble(999990);
    // The first entry does not match (the last reading is far below its
    // maximum); the second does.
    v.setValueDouble(10);
    EXPECT_DOUBLE_EQ(value(v), (999999 - 999000) + 1 + 10);

    // A new period starts at the last reading.
    v.resetAggregate();
    EXPECT_EQ(v.getBaseReading(), 10.0);
    EXPECT_EQ(value(v), 0.0);
    EXPECT_EQ(v.getAggregateStatus(), 0);
    v.setValueDouble(25);
    EXPECT_EQ(value(v), 15.0);

    // Invalidation forgets both readings: the next one is the base.
    v.invalidateValue();
    EXPECT_EQ(v.getValueStatus(), 0);
    v.setValueText(XCString("40"));
    EXPECT_EQ(value(v), 0.0);
    v.setValueWText(XCWString(L"41"));
    EXPECT_EQ(value(v), 1.0);
    XCValue text;
    text.setWString(L"50");
    EXPECT_FALSE(v.setValueVariant(text));
    XCValue number;
    number.setDouble(50);
    EXPECT_TRUE(v.setValueVariant(number));
    EXPECT_EQ(value(v), 10.0);

    XCVSVariableIncremental bare(L"B", 1, nullptr);
    EXPECT_FALSE(bare.setValueDouble(5));
}

} // namespace
