/*
 * Checks how readings turn into two numbers per value: the current one, and the one for the period
 * since the last reset. Table-driven sequences feed an information object made by the factory and
 * compare both numbers after a step, so the state left by earlier steps is part of what is tested.
 * Further tests feed the same kinds through other sample forms, read a mean through getters of
 * several types, and pass typed sample objects. The mean kinds are also run with concurrent
 * readings and resets, where sum and count must move as a pair. The last test pins down which kind
 * numbers the factory accepts.
 */
#include "model/values/XCVSValueInfo.h"
#include "model/values/createXCVSValueInfo.h"

#include "foundation/time/XCDateTime.h"
#include "model/values/XCVSValue.h"
#include "model/values/XCVSValueDOUBLE.h"
#include "model/values/XCVSValueInfoAVERAGE.h"
#include "model/values/XCVSValueInfoPFAVERAGE.h"
#include "model/values/XCVSValueWCHAR.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

namespace {

const int32_t DOUBLE = XCVSValue::TypeDOUBLE;
const int32_t INT = XCVSValue::TypeINT;
const int32_t BYTE = XCVSValue::TypeBYTE;

// The raw pointer from the factory is owned by the returned unique_ptr. Units 1, factor 0 and two
// decimals are the same for all kinds here, so kind and type alone make the difference between
// test objects.
std::unique_ptr<XCVSValueInfo> make(int32_t kind, int32_t type) {
    return std::unique_ptr<XCVSValueInfo>(createXCVSValueInfo(kind, type, 1, 0, 2, XCVSFlagSet()));
}

// The returned number is what counts. The odd start value of the output argument makes a getter
// that leaves it alone and hands it back show up as -12345 instead of passing as a plausible 0.
double period(const XCVSValueInfo& info) {
    double out = -12345.0;
    return info.getAggregateDouble(out);
}

double current(const XCVSValueInfo& info) {
    double out = -12345.0;
    return info.getCurrentDouble(out);
}

// One step of a reading sequence: a reading, a store tick (the period
// value is read, then the period reset) or the invalidation of the current
// value; then the current value and the period value are checked.
enum Op { Read, Tick, Invalidate };
struct Step {
    Op op;
    double reading;    // Read only
    double tickPeriod; // Tick only: the period value the tick reads
    double current;    // afterwards
    double period;     // afterwards
};
Step read(double v, double cur, double per) {
    return {Read, v, 0, cur, per};
}
// One argument fills both expectations, because a period that has just been reset reports the
// current value until the next reading arrives.
Step tick(double tickPeriod, double cur) {
    return {Tick, 0, tickPeriod, cur, cur};
}
Step invalidate(double cur, double per) {
    return {Invalidate, 0, 0, cur, per};
}

// The steps run in order on a single object, so an expectation depends on the steps before it;
// inserting or moving a step changes what the later ones must say.
struct Sequence {
    const char* what;
    int32_t kind;
    int32_t type;
    std::vector<Step> steps;
};

// Current value and period are tracked apart. In the maximum row, 7 is current when the tick ends
// the period; the reading 4 then leaves current at 7 but starts the new period at 4. After the
// invalidation, current still reads 7, yet the next reading, 2, replaces it although it is lower,
// while the period keeps its 4.
TEST(XCVSValueInfoAggregation, ReadingSequencesPerKind) {
    // The rows for kinds 132 to 134 fit a scale on which a negative reading x stands at 2 + x,
    // beyond 1. So 0.9 and -0.9 stand at 0.9 and 1.1 and average to 1.0, and -0.8 and -0.9 average
    // to -0.85. On the same scale -0.95 stands at 1.05, which is why it beats 1.0 as the maximum
    // and loses to 0.9 as the minimum.
    const Sequence sequences[] = {
        {"none", 0, DOUBLE, {read(3, 3, 3), read(7, 7, 7), read(5, 5, 5), tick(5, 5), read(4, 4, 4)}},
        {"max",
         1,
         DOUBLE,
         {read(3, 3, 3), read(7, 7, 7), read(5, 7, 7), tick(7, 7), read(4, 7, 4), invalidate(7, 4),
          read(2, 2, 4), tick(4, 2), read(-1, 2, -1)}},
        {"min",
         2,
         DOUBLE,
         {read(5, 5, 5), read(2, 2, 2), read(8, 2, 2), read(2, 2, 2), tick(2, 2), read(9, 2, 9),
          read(3, 2, 3), invalidate(2, 3), read(6, 6, 3)}},
        {"average",
         3,
         DOUBLE,
         {read(1, 1, 1), read(2, 2, 1.5), read(6, 6, 3), tick(3, 6), read(10, 10, 10), invalidate(10, 10),
          tick(10, 10)}},
        {"average of integers", 3, INT, {read(1, 1, 1), read(2, 2, 1.5), tick(1.5, 2), read(4, 4, 4)}},
        {"average of bytes keeps the sum in a double", 3, BYTE, {read(200, 200, 200), read(200, 200, 200)}},
        {"last", 7, DOUBLE, {read(3, 3, 3), read(7, 7, 7), read(5, 5, 5), tick(5, 5), read(1, 1, 1)}},
        {"differential", 8, DOUBLE, {read(3, 3, 3), read(7, 7, 7), read(5, 5, 5), tick(5, 5), read(1, 1, 1)}},
        {"samples", 9, DOUBLE, {read(3, 3, 3), read(7, 7, 7), read(5, 5, 5), tick(5, 5), read(1, 1, 1)}},
        {"discrete", 10, DOUBLE, {read(3, 3, 3), read(7, 7, 7), read(5, 5, 5), tick(5, 5), read(1, 1, 1)}},
        {"first",
         11,
         DOUBLE,
         {read(3, 3, 3), read(7, 3, 3), tick(3, 3), read(9, 3, 9), read(1, 3, 9), invalidate(3, 9),
          read(4, 4, 9)}},
        {"max demand", 12, DOUBLE, {read(3, 3, 3), read(7, 7, 7), read(5, 5, 5), tick(5, 5), read(1, 1, 1)}},
        {"pf average of one sign", 132, DOUBLE, {read(0.5, 0.5, 0.5), read(0.7, 0.7, 0.6), tick(0.6, 0.7)}},
        {"pf average across 1", 132, DOUBLE, {read(0.9, 0.9, 0.9), read(-0.9, -0.9, 1.0), tick(1.0, -0.9)}},
        {"pf average of negatives",
         132,
         DOUBLE,
         {read(-0.8, -0.8, -0.8), read(-0.9, -0.9, -0.85), tick(-0.85, -0.9), read(0.95, 0.95, 0.95)}},
        {"pf max",
         133,
         DOUBLE,
         {read(0.9, 0.9, 0.9), read(-0.95, -0.95, -0.95), read(1.0, -0.95, -0.95), tick(-0.95, -0.95),
          read(0.5, -0.95, 0.5), invalidate(-0.95, 0.5), read(0.2, 0.2, 0.5)}},
        {"pf min",
         134,
         DOUBLE,
         {read(-0.95, -0.95, -0.95), read(0.9, 0.9, 0.9), read(-0.5, 0.9, 0.9), tick(0.9, 0.9),
          read(-0.1, 0.9, -0.1), read(0.0, 0.0, 0.0)}},
    };
    for (const Sequence& s : sequences) {
        // A new object per row keeps one sequence from leaking into the next.
        auto info = make(s.kind, s.type);
        EXPECT_EQ(info->getAggregation(), s.kind) << s.what;
        EXPECT_EQ(info->getCurrentStatus(), 0) << s.what;
        EXPECT_EQ(info->getAggregateStatus(), 0) << s.what;
        EXPECT_EQ(period(*info), 0.0) << s.what << ": a new period reports the current default";
        for (size_t i = 0; i < s.steps.size(); ++i) {
            const Step& step = s.steps[i];
            switch (step.op) {
            case Read:
                EXPECT_TRUE(info->addSampleDouble(step.reading)) << s.what << " step " << i;
                EXPECT_EQ(info->getCurrentStatus(), 1) << s.what << " step " << i;
                break;
            case Tick: {
                // The period must be read before the reset, which discards it. The tolerance
                // absorbs rounding in means such as that of 0.5 and 0.7.
                double read = 0;
                EXPECT_NEAR(info->getAggregateDouble(read), step.tickPeriod, 1e-12)
                    << s.what << " step " << i;
                EXPECT_TRUE(info->resetAggregate());
                EXPECT_EQ(info->getAggregateStatus(), 0) << s.what << " step " << i;
                break;
            }
            case Invalidate:
                // Invalidating drops the status to 0 but not the number, so the checks after the
                // switch still expect the old current value.
                EXPECT_TRUE(info->invalidateCurrent());
                EXPECT_EQ(info->getCurrentStatus(), 0) << s.what << " step " << i;
                break;
            }
            EXPECT_NEAR(current(*info), step.current, 1e-12) << s.what << " step " << i;
            EXPECT_NEAR(period(*info), step.period, 1e-12) << s.what << " step " << i;
        }
    }
}

// Every form of reading reaches the kind's comparison, addition and number:
// a rising sequence in all eleven forms is followed by the maximum, and the
// average is the mean of all of them.
TEST(XCVSValueInfoAggregation, EveryReadingFormAggregates) {
    // As a Unix time this date is far above 10, so it can stand last in the list and the sequence
    // still rises up to the final form.
    const XCDateTime date(2024, 1, 2, 3, 4, 5, 0, 0);
    const double unixDate = date.toUnixTime();
    const double values[] = {1, 2, 3, 4, 5, 6, 7.5, 8, 9, 10, unixDate};
    // The forms carry different numbers, so a form that stored a wrong or stale value would not
    // match its entry in values. Form 10, the date, is reached through the default branch.
    auto feed = [&](XCVSValueInfo& info, int form) {
        switch (form) {
        case 0:
            return info.addSampleLong(1);
        case 1:
            return info.addSampleULong(2);
        case 2:
            return info.addSampleByte(3);
        case 3:
            return info.addSampleWord(4);
        case 4:
            return info.addSampleInt(5);
        case 5:
            return info.addSampleUInt(6);
        case 6:
            return info.addSampleFloat(7.5f);
        case 7:
            return info.addSampleDouble(8);
        case 8:
            return info.addSampleText(XCString("9"));
        case 9:
            return info.addSampleWText(XCWString(L"10"));
        default:
            return info.addSampleDate(date);
        }
    };
    auto max = make(1, DOUBLE);
    auto min = make(2, DOUBLE);
    auto average = make(3, DOUBLE);
    auto pfMax = make(133, DOUBLE);
    auto last = make(7, DOUBLE);
    double sum = 0;
    // Because the readings rise, the maximum must equal the newest one while the minimum stays at
    // the first, 1. The mean is recomputed beside it: after form 2 it is (1 + 2 + 3) / 3 = 2. All
    // readings are positive, so kind 133 orders them like a plain maximum.
    for (int form = 0; form < 11; ++form) {
        EXPECT_TRUE(feed(*max, form)) << form;
        EXPECT_EQ(period(*max), values[form]) << form;
        EXPECT_EQ(current(*max), values[form]) << form;
        EXPECT_TRUE(feed(*min, form)) << form;
        EXPECT_EQ(period(*min), 1.0) << form;
        EXPECT_TRUE(feed(*last, form)) << form;
        EXPECT_EQ(period(*last), values[form]) << form;
        EXPECT_TRUE(feed(*average, form)) << form;
        sum += values[form];
        EXPECT_DOUBLE_EQ(period(*average), sum / (form + 1)) << form;
        EXPECT_TRUE(feed(*pfMax, form)) << form;
        EXPECT_EQ(period(*pfMax), values[form]) << form;
    }
    // Falling sequence for the minimum, in every form.
    auto min2 = make(2, DOUBLE);
    // Going from the date down to 1 makes each reading a new minimum; in the rising loop above
    // only the first reading could set it.
    for (int form = 10; form >= 0; --form) {
        feed(*min2, form);
        EXPECT_EQ(period(*min2), values[form]) << form;
    }
}

TEST(XCVSValueInfoAggregation, AveragePeriodInEveryForm) {
    // The values are integers but their mean is 1.5. Integer getters cut it to 1, while the float
    // and text getters show the fraction, which proves that the mean is not rounded when it is
    // stored.
    auto info = make(3, INT);
    info->addSampleInt(1);
    info->addSampleInt(2);
    int32_t l = 0;
    uint32_t u = 0;
    uint8_t b = 0;
    uint16_t w = 0;
    float f = 0;
    XCString text;
    XCWString wtext;
    EXPECT_EQ(info->getAggregateLong(l), 1);
    EXPECT_EQ(info->getAggregateInt(l), 1);
    EXPECT_EQ(info->getAggregateULong(u), 1u);
    EXPECT_EQ(info->getAggregateUInt(u), 1u);
    EXPECT_EQ(info->getAggregateByte(b), 1);
    EXPECT_EQ(info->getAggregateWord(w), 1);
    EXPECT_EQ(info->getAggregateFloat(f), 1.5f);
    EXPECT_STREQ(info->aggregateToText(text).data(), "1.500000");
    EXPECT_STREQ(info->aggregateToWText(wtext).data(), L"1.500000");
    // This reads the current value, the last reading 2, and not the mean.
    EXPECT_EQ(info->asInt(), 2);

    // A mean of -2.5 truncates toward zero; the mean of Unix times is a
    // date-time.
    auto negative = make(3, DOUBLE);
    negative->addSampleDouble(-2);
    negative->addSampleDouble(-3);
    EXPECT_EQ(negative->getAggregateLong(l), -2);
    EXPECT_STREQ(negative->aggregateToText(text).data(), "-2.500000");
    auto dates = make(3, DOUBLE);
    const XCDateTime a(2024, 1, 1, 0, 0, 0, 0, 0);
    const XCDateTime b2(2024, 1, 1, 0, 0, 10, 0, 0);
    dates->addSampleDate(a);
    dates->addSampleDate(b2);
    XCDateTime mean;
    EXPECT_EQ(dates->getAggregateDate(mean), XCDateTime(2024, 1, 1, 0, 0, 5, 0, 0));

    // A reading without a number still counts, as 0.
    auto pf = make(132, DOUBLE);
    pf->addSampleText(XCString("0.85"));
    EXPECT_DOUBLE_EQ(period(*pf), 0.85);
    // The sum stays at 0.85 while the count rises to 2, which gives 0.425.
    pf->addSampleText(XCString("x"));
    EXPECT_DOUBLE_EQ(period(*pf), 0.425);
}

TEST(XCVSValueInfoAggregation, NewAndResetAveragesReportTheCurrentValue) {
    for (int32_t kind : {3, 132}) {
        auto info = make(kind, DOUBLE);
        EXPECT_EQ(period(*info), 0.0) << kind;
        EXPECT_EQ(info->getAggregateStatus(), 0) << kind;
        // After the reset the 0.5 comes from the current value, not from a sum. The reading 0.25
        // must then stand alone: with the old sum and count still there the mean would be 0.375.
        info->addSampleDouble(0.5);
        info->resetAggregate();
        EXPECT_EQ(period(*info), 0.5) << kind;
        info->addSampleDouble(0.25);
        EXPECT_EQ(period(*info), 0.25) << kind << ": the old sum was cleared by the reset";
    }
}

// Text and date samples passed as typed values only set the current value.
TEST(XCVSValueInfoAggregation, AddSampleByTypeOfTheSample) {
    auto info = make(1, DOUBLE);
    info->addSampleDouble(3);
    XCVSValueWCHAR text;
    // 12.5 lies above the maximum of 3, so a text sample that did reach the aggregation would move
    // the period. The same number sent as a DOUBLE sample below does move it.
    text.setWText(XCWString(L"12.5"));
    EXPECT_TRUE(info->addSample(text));
    EXPECT_EQ(current(*info), 12.5);
    EXPECT_EQ(period(*info), 3.0);
    XCVSValueDOUBLE number;
    number.setDouble(12.5);
    EXPECT_TRUE(info->addSample(number));
    EXPECT_EQ(period(*info), 12.5);

    // A sample of no known type changes nothing.
    struct Odd : XCVSValueDOUBLE {
        int32_t getType() const override { return 0x4001; }
    } odd;
    // 99 would beat both stored numbers, so a sample accepted by mistake would be seen in either
    // of the two checks that follow.
    odd.setDouble(99);
    EXPECT_FALSE(info->addSample(odd));
    EXPECT_EQ(current(*info), 12.5);
    EXPECT_EQ(period(*info), 12.5);
}

TEST(XCVSValueInfoAggregation, AverageOfManyReadingsDoesNotDrift) {
    auto info = make(3, DOUBLE);
    // Odd steps add 1 and even steps add 3, 50000 of each, so the sum is 200000 and the mean 2.
    // The partial sums are whole numbers that a double holds exactly; a mean updated step by step
    // could gather rounding errors instead.
    for (int i = 1; i <= 100000; ++i)
        info->addSampleDouble(i % 2 ? 1.0 : 3.0);
    EXPECT_DOUBLE_EQ(period(*info), 2.0);
}

// Readings of 1 come from two poll threads while a store tick resets the
// period of a mean kind (AVERAGE, PFAVERAGE): a reset never lands between a
// reading's sum and its count, so after every reset the sum and the count
// are the same number (both 0 at the reset, then as many of each as
// readings came since), and readings added at once by both threads all
// count.
template <typename Mean> void checkSumAndCountChangeTogether() {
    // The object is built as its concrete class, not through the factory, because the test needs
    // periodSum() to read sum and count in one call.
    Mean info(DOUBLE, 1, 0, 2, XCVSFlagSet());
    std::atomic<bool> adding{true};
    std::atomic<int> resets{0};
    std::atomic<int> torn{0};
    std::thread resetter([&] {
        // The second condition guarantees at least one reset even if both adding threads finish
        // before this thread gets to run.
        while (adding.load() || resets.load() == 0) {
            info.resetAggregate();
            ++resets;
            double sum = -1.0;
            int32_t count = -1;
            info.periodSum().read(sum, count);
            // With readings of 1.0, a matching pair always has equal numbers; a sum of 5 beside a
            // count of 4 would mean that a reset fell in between. The start values of -1 make a
            // read that fills in nothing count as torn too.
            if (count < 0 || sum != static_cast<double>(count))
                ++torn;
        }
    });
    const int kReadings = 200000;
    auto add = [&info](int readings) {
        for (int i = 0; i < readings; ++i)
            info.addSampleDouble(1.0);
    };
    std::thread first(add, kReadings);
    std::thread second(add, kReadings);
    first.join();
    second.join();
    // Cleared only after both adding threads have ended, so resets go on during the whole time
    // readings come in.
    adding = false;
    resetter.join();
    EXPECT_GT(resets.load(), 0);
    EXPECT_EQ(torn.load(), 0) << "a reset left a sum apart from its count";

    // A reset clears both; readings of both threads at once all count.
    info.resetAggregate();
    // No other thread is running at this point, so the reset must leave exactly 0 and 0.
    double sum = -1.0;
    int32_t count = -1;
    info.periodSum().read(sum, count);
    EXPECT_EQ(sum, 0.0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(info.getAggregateStatus(), 0);
    // This round has no resets, so the totals are known: two threads with 200000 readings give
    // 400000. A lost update would make the count or the sum smaller.
    std::thread third(add, kReadings);
    std::thread fourth(add, kReadings);
    third.join();
    fourth.join();
    info.periodSum().read(sum, count);
    EXPECT_EQ(count, 2 * kReadings);
    EXPECT_EQ(sum, 2.0 * kReadings);
    EXPECT_DOUBLE_EQ(period(info), 1.0);
}

TEST(XCVSValueInfoAggregation, AnAverageSumAndCountChangeTogether) {
    {
        // Both kinds run through the same helper, so the trace tells which of them a failure
        // belongs to.
        SCOPED_TRACE("AVERAGE");
        checkSumAndCountChangeTogether<XCVSValueInfoAVERAGE>();
    }
    {
        SCOPED_TRACE("PFAVERAGE");
        checkSumAndCountChangeTogether<XCVSValueInfoPFAVERAGE>();
    }
}

TEST(XCVSValueInfoAggregation, FactoryGivesTheClassOfEachKind) {
    const int32_t kinds[] = {0, 1, 2, 3, 7, 8, 9, 10, 11, 12, 132, 133, 134};
    for (int32_t kind : kinds)
        EXPECT_EQ(make(kind, DOUBLE)->getAggregation(), kind);
    // These numbers lie in the gaps and just outside the known ranges, such as 13 after 12 and 131
    // before 132. The factory must answer with an object of kind 0, not with null, as the result
    // is used at once.
    const int32_t notKinds[] = {4, 5, 6, 13, 131, -1};
    for (int32_t kind : notKinds)
        EXPECT_EQ(make(kind, DOUBLE)->getAggregation(), 0) << kind;
}

} // namespace
